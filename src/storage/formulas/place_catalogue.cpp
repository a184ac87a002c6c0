#include "storage/formulas/place_catalogue.h"

#include "storage/formulas/pinyin_initials.h"

#include <QLocale>

#include <algorithm>

PlaceCatalogue::PlaceCatalogue() : collator_(QLocale(QLocale::Chinese, QLocale::China)) {
    collator_.setCaseSensitivity(Qt::CaseInsensitive);
}

bool PlaceCatalogue::Add(const QString& name) {
    if (name.trimmed().isEmpty())
        return false;
    const auto place = std::lower_bound(
        entries_.begin(), entries_.end(), name,
        [this](const Entry& e, const QString& n) { return collator_.compare(e.name, n) < 0; });
    if (place != entries_.end() && collator_.compare(place->name, name) == 0)
        return false;
    entries_.insert(place, Entry{PinyinInitials(name), name});
    return true;
}

void PlaceCatalogue::AddAll(const QStringList& names) {
    struct Candidate {
        QCollatorSortKey key;
        qsizetype order; // entries present come first, then names in the order given
        QString name;
        bool present;
    };
    std::vector<Candidate> all;
    all.reserve(entries_.size() + size_t(names.size()));
    for (const Entry& e : entries_)
        all.push_back(Candidate{collator_.sortKey(e.name), qsizetype(all.size()), e.name, true});
    for (const QString& name : names)
        if (!name.trimmed().isEmpty())
            all.push_back(Candidate{collator_.sortKey(name), qsizetype(all.size()), name, false});
    std::stable_sort(all.begin(), all.end(), [](const Candidate& a, const Candidate& b) {
        return a.key.compare(b.key) < 0;
    });
    std::vector<Entry> merged;
    merged.reserve(all.size());
    std::vector<Entry> old = std::move(entries_);
    // The entries present are unique and sorted, so each group holds at most one, it wins (it was
    // added first), and they are met in their own order.
    size_t nextOld = 0;
    for (size_t i = 0; i < all.size();) {
        size_t j = i + 1;
        while (j < all.size() && all[j].key.compare(all[i].key) == 0)
            ++j;
        // Among equal names the one added first stays.
        const Candidate& first = *std::min_element(
            all.begin() + qsizetype(i), all.begin() + qsizetype(j),
            [](const Candidate& a, const Candidate& b) { return a.order < b.order; });
        if (first.present)
            merged.push_back(std::move(old[nextOld++]));
        else
            merged.push_back(Entry{PinyinInitials(first.name), first.name});
        i = j;
    }
    entries_ = std::move(merged);
}

QStringList PlaceCatalogue::Names() const {
    QStringList names;
    names.reserve(qsizetype(entries_.size()));
    for (const Entry& e : entries_)
        names.append(e.name);
    return names;
}

bool PlaceCatalogue::Contains(const QString& name) const {
    return std::any_of(entries_.begin(), entries_.end(),
                       [&](const Entry& e) { return e.name == name; });
}

QStringList PlaceCatalogue::Search(const QString& typed) const {
    const QString key = SearchKey(typed);
    QStringList names;
    for (const Entry& e : entries_)
        if (e.initials.startsWith(key))
            names.append(e.name);
    return names;
}

QString PlaceCatalogue::SearchKey(const QString& typed) {
    QString key = PinyinInitials(typed.trimmed());
    for (QChar& c : key)
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - u'a' + u'A');
    return key;
}
