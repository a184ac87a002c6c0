#include "formula/place_catalogue.h"

#include "formula/pinyin_initials.h"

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
