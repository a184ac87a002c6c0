#pragma once

#include "common/text_codec.h"

#include <QString>

// A custom pipe file of `count` plastic series named 管材0, 管材1, …, each 110|160; false when it
// could not be written.
inline bool WriteManyPipeSections(const QString& file, int count) {
    using namespace Qt::StringLiterals;
    QString text;
    for (int i = 0; i < count; ++i)
        text += u"[管材%1]\r\nDiamter=110|160\r\nInnerDiamter=100|150\r\nCrudeRadio=0.01\r\n"
                u"PipeType=塑料管\r\n"_s.arg(i);
    QString error;
    return WriteFileAtomically(file, ToGbk(text), &error);
}
