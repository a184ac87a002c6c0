#pragma once

#include <QString>
#include <QStringList>

// The ditch kinds that stand beside the pipe materials in a material list, in list order:
// 矩形明沟, 梯形明沟, 矩形暗沟, 梯形暗沟 (rectangular or trapezoidal, open or covered).
QStringList DitchKinds();

// Plain, case-sensitive substring tests on a material name.
bool IsDitch(const QString& material);            // holds one of the four kind names
bool IsTrapezoidDitch(const QString& material);   // IsDitch and holds 梯形
bool IsRectangularDitch(const QString& material); // IsDitch and holds 矩形
bool IsOpenDitch(const QString& material);        // IsDitch and holds 明沟

// Appends the four kinds to a material list, or removes them from its end. The list counts as
// carrying them when its last item is the last kind (letter case ignored), so appending twice
// adds them once and removing from a list without them changes nothing. An empty list is
// appended to.
void ToggleDitchItems(QStringList& items, bool remove);
