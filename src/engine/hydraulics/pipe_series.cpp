#include "engine/hydraulics/pipe_series.h"

#include "common/number_text.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

std::optional<double> SizeAt(const QStringList& sizes, qsizetype i) {
    if (i < 0 || i >= sizes.size())
        return std::nullopt;
    return ParseNumber(sizes[i]);
}

} // namespace

std::optional<double> PipeDescriptor::NominalAt(qsizetype i) const {
    return SizeAt(NominalDiameters, i);
}

std::optional<double> PipeDescriptor::InnerAt(qsizetype i) const {
    return SizeAt(InnerDiameters, i);
}

QString PipeDescriptorFault(const PipeDescriptor& pipe, bool byInner) {
    if (pipe.PipeName.isEmpty())
        return QString();
    const QStringList& sizes = pipe.NominalDiameters;
    if (sizes.isEmpty())
        return u"没有管径（Diamter）"_s;
    for (qsizetype i = 0; i < sizes.size(); ++i) {
        const std::optional<double> nominal = pipe.NominalAt(i);
        if (!nominal || !std::isfinite(*nominal) || *nominal <= 0)
            return u"第%1个管径（Diamter）“%2”不是正数"_s.arg(i + 1).arg(sizes[i]);
        if (!byInner)
            continue;
        if (i >= pipe.InnerDiameters.size())
            return u"第%1个管径没有内径（InnerDiamter）"_s.arg(i + 1);
        const std::optional<double> inner = pipe.InnerAt(i);
        if (!inner || !std::isfinite(*inner) || *inner <= 0)
            return u"第%1个内径（InnerDiamter）“%2”不是正数"_s.arg(i + 1).arg(
                pipe.InnerDiameters[i]);
    }
    if (!std::isfinite(pipe.CrudeRadio) || pipe.CrudeRadio <= 0)
        return u"粗糙系数（CrudeRadio）应为正数"_s;
    static const QStringList kTypes = {u"塑料管"_s, u"铸铁管"_s, u"钢管"_s, u"混凝土管"_s};
    if (!kTypes.contains(pipe.PipeType))
        return u"管道类型（PipeType）“"_s + pipe.PipeType +
               u"”应为塑料管、铸铁管、钢管或混凝土管"_s;
    return QString();
}
