#pragma once

#include <QString>

// The position of a formula in its city's list as a Chinese numeral: 一 … 十, 十一 … 十九, 二十,
// 二十一 … 九十九. From 100 on it reads as Chinese writes numbers: 一百, 一百零一, 一百一十,
// 一百一十一, 二百, 一千零一, 一千零一十, 一千一百 … 九千九百九十九 (one 零 stands for a run of
// zeros, and the tens after a hundred or a thousand say 一十). From 10000 on, and for k below 1,
// the number is written in Arabic digits.
QString ChineseNumeral(int k);
