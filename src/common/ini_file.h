#pragma once

#include "common/text_codec.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

// An ini file read and written the way the Windows profile functions do it, so that files shared
// with the Windows program stay compatible: section and key names match without regard to case,
// values are trimmed and lose one pair of enclosing quotes, Chinese keys stand as they are, and
// writing a key keeps every other line of the file (other sections, comments, blank lines) in
// place. A file is written back in the encoding it was read in; a new file is GBK.
class IniFile {
public:
    // A missing file gives an empty one. A file that exists but cannot be read (or is no regular
    // file, or is larger than a settings file can be) gives an empty one that refuses to be saved
    // over it, so the user's other sections are never lost; error says why it was not read.
    static IniFile Load(const QString& path, QString* error = nullptr);
    bool Unreadable() const { return !unreadable_.isEmpty(); }

    QStringList SectionNames() const;
    // Every section as ReadString sees it, in one pass over the file: the name of its first
    // header in file order, and the value of the first line of each key in that section, keyed
    // by the key's case-folded name. A header repeated later adds nothing.
    struct Section {
        QString name;
        // (case-folded key, value); a section holds a handful of keys, which a list searches
        // faster than a hash table is built.
        QList<std::pair<QString, QString>> values;
        QString Value(const QString& key) const {
            const QString folded = key.toCaseFolded();
            for (const auto& [k, v] : values)
                if (k == folded)
                    return v;
            return QString();
        }
    };
    std::vector<Section> AllSections() const;
    // One section as AllSections sees it, found in one pass that stops at its end; nothing when
    // the file has no such section (letter case aside).
    std::optional<Section> FindSectionValues(const QString& section) const;
    bool HasKey(const QString& section, const QString& key) const;
    QString ReadString(const QString& section, const QString& key, const QString& def) const;
    // The whole trimmed value must be a decimal integer; anything else gives def.
    int ReadInteger(const QString& section, const QString& key, int def) const;
    // Written as 1 and 0; any non-zero integer reads as true.
    bool ReadBool(const QString& section, const QString& key, bool def) const;

    void WriteString(const QString& section, const QString& key, const QString& value);
    void WriteInteger(const QString& section, const QString& key, int value);
    void WriteBool(const QString& section, const QString& key, bool value);
    // Removes a whole section with its keys.
    void EraseSection(const QString& section);

    // Atomic: a crash mid-write leaves the old file whole.
    bool Save(const QString& path, QString* error) const;

    // Saving a change without losing another window's: under the file's lock, the file is read
    // as it is now, `change` edits it and it is saved. `change` answers false (with *error set)
    // when the file changed underneath in a way its edit cannot be merged with; nothing is
    // written then, nor when the file cannot be read. The file as saved, or nullopt.
    static std::optional<IniFile> Update(const QString& path,
                                         const std::function<bool(IniFile&, QString*)>& change,
                                         QString* error);

    // The lines of a section from its header to the next one, as they stand (empty when there
    // is no such section): what tells whether another window changed it.
    QStringList SectionLines(const QString& section) const;

    const QStringList& Lines() const { return lines_; }
    TextEncoding Encoding() const { return encoding_; }

private:
    // Index of the section's header line, or -1.
    int FindSection(const QString& section) const;
    // End of the section starting at header (index of the next header or the line count).
    int SectionEnd(int header) const;
    int FindKey(int header, const QString& key) const;

    QStringList lines_;
    TextEncoding encoding_ = TextEncoding::Gbk;
    QString unreadable_; // why the existing file could not be read
};
