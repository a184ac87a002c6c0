#pragma once

#include <QCollator>
#include <QString>
#include <QStringList>

#include <vector>

// The provinces, or the cities of one province, in the order people look for them: pinyin order
// without regard to case, each name once, each paired with its initials for the typed search.
class PlaceCatalogue {
public:
    struct Entry {
        QString initials;
        QString name;
    };

    PlaceCatalogue();

    // Adds a name in its place. A name that the collation finds equal to one already present (the
    // same name in another case, say) is not added again; a blank name is never added. Returns
    // whether it was added.
    bool Add(const QString& name);
    // Adds many names as Add would one after the other (the first of names the collation finds
    // equal stays), in n log n: a catalogue of a hundred thousand names is built at once.
    void AddAll(const QStringList& names);
    void Clear() { entries_.clear(); }

    const std::vector<Entry>& Entries() const { return entries_; }
    QStringList Names() const;
    // Exact comparison, as the selected item is checked against the catalogue.
    bool Contains(const QString& name) const;
    // The names, in catalogue order, whose initials begin with the key of the typed text.
    QStringList Search(const QString& typed) const;

    // What a typed text is compared with: its initials with a–z in upper case, so bj, BJ and 北京
    // all look for BJ, while an initial that is some other character stays as it is.
    static QString SearchKey(const QString& typed);

private:
    QCollator collator_;
    std::vector<Entry> entries_;
};
