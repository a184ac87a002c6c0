/*
 * The file is kept in memory as its list of lines, and lookups parse those lines on demand instead
 * of building a tree, which is how an edit leaves its neighbours untouched. A single read goes
 * from the section's header line to the key's line and then splits and unquotes that line; the
 * bulk readers follow the same first-one-wins rules in one pass. Writers change only the lines in
 * memory, and nothing reaches the disk until Save. Line indexes hold only until the next insertion
 * or removal, so they are looked up afresh in each call.
 */
#include "common/ini_file.h"

#include "common/user_file_lock.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// The name of a section header line "[name]", or a null string for any other line.
QString HeaderName(const QString& line) {
    // Callers tell a header from other lines by isNull(), so the early return must stay a null
    // string.
    const QString t = line.trimmed();
    if (!t.startsWith(u'['))
        return QString();
    // A missing "]" is tolerated and text after the first one is ignored: "[abc" gives "abc", and
    // "[a]=1" is the header "a", not a key line.
    const qsizetype close = t.indexOf(u']');
    return (close < 0 ? t.mid(1) : t.mid(1, close - 1)).trimmed();
}

bool SplitKeyLine(const QString& line, QString* key, QString* value) {
    // The first "=" divides the line, so "a=b=c" gives key "a" and value "b=c". Comment lines are
    // not recognised here; callers test for ";" first.
    const qsizetype eq = line.indexOf(u'=');
    if (eq < 0)
        return false;
    *key = line.left(eq).trimmed();
    *value = line.mid(eq + 1).trimmed();
    return true;
}

// Both ends must be the same quote character, and the size test stops a lone quote from counting
// as both. Trimming comes earlier, so spaces inside the quotes survive.
QString Unquote(const QString& value) {
    if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') &&
        value.back() == value.front())
        return value.mid(1, value.size() - 2);
    return value;
}

} // namespace

IniFile IniFile::Load(const QString& path, QString* error) {
    IniFile ini;
    // A missing file is no error: *error stays untouched and the empty object can be saved as a
    // new file.
    if (path.isEmpty() || !QFileInfo(path).exists())
        return ini;
    QString why;
    if (const std::optional<QByteArray> bytes = ReadTextFileBytes(path, &why)) {
        DecodedText decoded = DecodeText(*bytes);
        ini.lines_ = SplitLines(decoded.text);
        ini.encoding_ = decoded.encoding;
    } else {
        // Unreadable() and Save go by this text being non-empty; it is the only mark of a failed
        // read.
        ini.unreadable_ = why;
        if (error)
            *error = why;
    }
    return ini;
}

QStringList IniFile::SectionNames() const {
    // A set of folded names keeps a file of many thousand sections linear.
    QStringList names;
    QSet<QString> seen;
    for (const QString& line : lines_) {
        const QString name = HeaderName(line);
        // The first spelling is kept: "[Rain]" followed by "[RAIN]" lists "Rain" once.
        if (!name.isNull() && !seen.contains(name.toCaseFolded())) {
            seen.insert(name.toCaseFolded());
            names.append(name);
        }
    }
    return names;
}

std::vector<IniFile::Section> IniFile::AllSections() const {
    std::vector<Section> sections;
    QHash<QString, qsizetype> index; // folded name -> position in sections
    Section* current = nullptr;      // null before the first header and in a repeated section
    for (const QString& line : lines_) {
        const QString name = HeaderName(line);
        if (!name.isNull()) {
            const QString folded = name.toCaseFolded();
            if (index.contains(folded)) {
                // Keys under a repeated header are skipped, because FindSection also stops at the
                // first one.
                current = nullptr;
            } else {
                index.insert(folded, qsizetype(sections.size()));
                sections.push_back(Section{name, {}});
                // A push_back may move the sections, so the pointer is taken again after each one.
                current = &sections.back();
            }
            continue;
        }
        QString k, v;
        if (current && !line.trimmed().startsWith(u';') && SplitKeyLine(line, &k, &v)) {
            const QString key = k.toCaseFolded();
            const bool known = std::any_of(current->values.cbegin(), current->values.cend(),
                                           [&](const auto& kv) { return kv.first == key; });
            if (!known)
                current->values.append({key, Unquote(v)});
        }
    }
    return sections;
}

std::optional<IniFile::Section> IniFile::FindSectionValues(const QString& section) const {
    const int header = FindSection(section);
    if (header < 0)
        return std::nullopt;
    // The name is spelled as in the file, not as the caller asked for it.
    Section found{HeaderName(lines_[header]), {}};
    const int end = SectionEnd(header);
    for (int i = header + 1; i < end; ++i) {
        QString k, v;
        if (lines_[i].trimmed().startsWith(u';') || !SplitKeyLine(lines_[i], &k, &v))
            continue;
        const QString key = k.toCaseFolded();
        const bool known = std::any_of(found.values.cbegin(), found.values.cend(),
                                       [&](const auto& kv) { return kv.first == key; });
        if (!known)
            found.values.append({key, Unquote(v)});
    }
    return found;
}

int IniFile::FindSection(const QString& section) const {
    for (int i = 0; i < lines_.size(); ++i) {
        const QString name = HeaderName(lines_[i]);
        if (!name.isNull() && name.compare(section, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// The end is exclusive, and header must be a found index, not -1.
int IniFile::SectionEnd(int header) const {
    int i = header + 1;
    while (i < lines_.size() && HeaderName(lines_[i]).isNull())
        ++i;
    return i;
}

int IniFile::FindKey(int header, const QString& key) const {
    const int end = SectionEnd(header);
    for (int i = header + 1; i < end; ++i) {
        QString k, v;
        // A commented-out "; a=1" never matches, so writing "a" adds a line and leaves the comment
        // alone.
        if (!lines_[i].trimmed().startsWith(u';') && SplitKeyLine(lines_[i], &k, &v) &&
            k.compare(key, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

bool IniFile::HasKey(const QString& section, const QString& key) const {
    const int header = FindSection(section);
    return header >= 0 && FindKey(header, key) >= 0;
}

QString IniFile::ReadString(const QString& section, const QString& key, const QString& def) const {
    const int header = FindSection(section);
    if (header < 0)
        return def;
    const int line = FindKey(header, key);
    if (line < 0)
        return def;
    QString k, v;
    // The result needs no check: FindKey returns only lines that split. A key with nothing after
    // "=" gives an empty string, not def.
    SplitKeyLine(lines_[line], &k, &v);
    return Unquote(v);
}

int IniFile::ReadInteger(const QString& section, const QString& key, int def) const {
    bool ok = false;
    // A missing key reads as a null string, which fails to convert and so gives def, as do "12abc"
    // and a number too large for int. The second trim handles spaces inside quotes.
    const int value = ReadString(section, key, QString()).trimmed().toInt(&ok, 10);
    return ok ? value : def;
}

bool IniFile::ReadBool(const QString& section, const QString& key, bool def) const {
    // Text such as "true" is no integer, so it gives def.
    return ReadInteger(section, key, def ? 1 : 0) != 0;
}

void IniFile::WriteString(const QString& section, const QString& key, const QString& value) {
    // The value is written without added quotes; a caller that needs outer spaces kept must quote
    // it itself.
    const QString line = key + u"="_s + value;
    int header = FindSection(section);
    if (header < 0) {
        lines_.append(u"["_s + section + u"]"_s);
        lines_.append(line);
        return;
    }
    const int existing = FindKey(header, key);
    if (existing >= 0) {
        lines_[existing] = line;
        return;
    }
    // After the last non-blank line of the section, so a blank line before the next section stays.
    int insertAt = SectionEnd(header);
    // With the header at 4, a key at 5, a blank at 6 and the next header at 7, the new line goes
    // in at 6. The bound keeps it below the header when the section is empty.
    while (insertAt > header + 1 && lines_[insertAt - 1].trimmed().isEmpty())
        --insertAt;
    lines_.insert(insertAt, line);
}

void IniFile::WriteInteger(const QString& section, const QString& key, int value) {
    WriteString(section, key, QString::number(value));
}

void IniFile::WriteBool(const QString& section, const QString& key, bool value) {
    WriteString(section, key, value ? u"1"_s : u"0"_s);
}

void IniFile::EraseSection(const QString& section) {
    const int header = FindSection(section);
    // Comments and blank lines up to the next header go too.
    if (header >= 0)
        lines_.remove(header, SectionEnd(header) - header);
}

bool IniFile::Save(const QString& path, QString* error) const {
    // The refusal belongs to the object, so it holds for any path.
    if (!unreadable_.isEmpty()) {
        if (error)
            *error = u"文件无法读取（"_s + unreadable_ + u"），为免覆盖其中的内容，不写入"_s;
        return false;
    }
    return WriteFileAtomically(path, EncodeText(JoinLinesCrLf(lines_), encoding_), error);
}

std::optional<IniFile> IniFile::Update(const QString& path,
                                       const std::function<bool(IniFile&, QString*)>& change,
                                       QString* error) {
    // The lock comes before Load and stays in scope through Save, so the lines being edited are
    // the current ones.
    UserFileLock lock(path);
    if (!lock.Acquire(error))
        return std::nullopt;
    QString why;
    IniFile ini = Load(path, &why);
    if (ini.Unreadable()) {
        if (error)
            *error = u"文件无法读取（"_s + why + u"），为免覆盖其中的内容，不写入"_s;
        return std::nullopt;
    }
    // A refused change short-circuits, so Save is not reached.
    if (!change(ini, error) || !ini.Save(path, error))
        return std::nullopt;
    return ini;
}

QStringList IniFile::SectionLines(const QString& section) const {
    const int header = FindSection(section);
    if (header < 0)
        return {};
    // Blank lines at its end belong to the layout of the file, not to the section.
    int end = SectionEnd(header);
    while (end > header + 1 && lines_[end - 1].trimmed().isEmpty())
        --end;
    // The header line is included, so a section without keys still differs from a missing one.
    return lines_.mid(header, end - header);
}
