#include "engine/hydraulics/ditch_kinds.h"

#include <algorithm>

using namespace Qt::StringLiterals;

QStringList DitchKinds() {
    return {u"矩形明沟"_s, u"梯形明沟"_s, u"矩形暗沟"_s, u"梯形暗沟"_s};
}

bool IsDitch(const QString& material) {
    for (const QString& kind : DitchKinds()) {
        if (material.contains(kind))
            return true;
    }
    return false;
}

bool IsTrapezoidDitch(const QString& material) {
    return IsDitch(material) && material.contains(u"梯形"_s);
}

bool IsRectangularDitch(const QString& material) {
    return IsDitch(material) && material.contains(u"矩形"_s);
}

bool IsOpenDitch(const QString& material) {
    return IsDitch(material) && material.contains(u"明沟"_s);
}

void ToggleDitchItems(QStringList& items, bool remove) {
    const QStringList kinds = DitchKinds();
    const bool carriesKinds =
        !items.isEmpty() && items.last().compare(kinds.last(), Qt::CaseInsensitive) == 0;
    if (remove && carriesKinds)
        items.remove(std::max<qsizetype>(items.size() - kinds.size(), 0),
                     std::min(kinds.size(), items.size()));
    else if (!remove && !carriesKinds)
        items.append(kinds);
}
