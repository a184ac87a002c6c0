#pragma once

#include "engine/design/all_data.h"
#include "engine/formula/formula_object.h"

#include <memory>

using namespace Qt::StringLiterals;

// A q formula of the first style, q = a1(1+c·lgP)/(t+b)^n in L/(s·ha), as a user might write it.
inline std::unique_ptr<TFormulaObject> StyleOneFormula(const QString& a1, const QString& c,
                                                       const QString& b, const QString& n) {
    auto f = std::make_unique<TFormulaObject>();
    f->a1 = a1;
    f->c = c;
    f->b = b;
    f->n = n;
    f->Formula_Type = 0x1111;
    return f;
}

// The inputs of a roof in 北京 that the calculation tests and benchmarks start from: P 3 years,
// t 5 min, 500 m², ψ = k = 1, one PVC-U pipe at 10‰, sized by its inner diameter.
inline TAllData BeijingRoofRecord() {
    TAllData d;
    d.Province = u"北京"_s;
    d.City = u"北京"_s;
    d.A_重现期 = 3;
    d.A_降雨历时 = 5;
    d.A_汇水面积 = 500;
    d.A_综合径流系数 = 1;
    d.A_流量校正系数 = 1;
    d.A_管道数量 = 1;
    d.A_横管坡度 = 10;
    d.A_管道材质 = u"PVC-U排水管"_s;
    d.A_按内径计算 = true;
    return d;
}
