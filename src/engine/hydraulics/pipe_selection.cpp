#include "engine/hydraulics/pipe_selection.h"

#include "common/rain_error.h"

using namespace Qt::StringLiterals;

namespace {

constexpr double kFirstSlope_permille = 2;
constexpr int kSlopeCount = 10'000;

// Metal pipes take 10 m/s; plastic, concrete and anything not known to be metal 5 m/s.
double VelocityLimit_ms(const QString& pipeType) {
    return pipeType == u"铸铁管"_s || pipeType == u"钢管"_s ? 10 : 5;
}

// The computation diameter of size i; nullopt when the piece it needs is not readable.
std::optional<double> ComputationDiameter(const PipeDescriptor& pipe, qsizetype i, bool byInner) {
    return byInner ? pipe.InnerAt(i) : pipe.NominalAt(i);
}

// Flow at one size into `out`; velocity and capacity 0 when it cannot be computed.
bool ComputeSize(const PipeDescriptor& pipe, double fill, double slope_permille,
                 PipeSizeResult& out) {
    SectionFlow flow;
    const bool ok =
        CircularSectionFlow(out.computation_mm, fill, slope_permille, pipe.CrudeRadio, flow);
    out.slope_permille = slope_permille;
    out.velocity_ms = flow.velocity_ms;
    out.capacity_m3s = flow.flow_m3s;
    return ok;
}

enum class SlopeStep { Short, Carries, Stop };

// One slope of the search. The order of the checks decides which slope stops it: the computation,
// the velocity limit, then the capacity.
SlopeStep TrySlope(double diameter_mm, double fill, double roughness, double velocityLimit_ms,
                   double flow_m3s, int index, SectionFlow& flow) {
    flow = {};
    if (!CircularSectionFlow(diameter_mm, fill, kFirstSlope_permille + index, roughness, flow))
        return SlopeStep::Stop;
    if (flow.velocity_ms > velocityLimit_ms)
        return SlopeStep::Stop;
    return flow.flow_m3s >= flow_m3s ? SlopeStep::Carries : SlopeStep::Short;
}

} // namespace

bool LeastSlopeForFlow(double diameter_mm, double fill, double roughness, double velocityLimit_ms,
                       double flow_m3s, double& slope_permille, SectionFlow& flow) {
    auto step = [&](int index) {
        return TrySlope(diameter_mm, fill, roughness, velocityLimit_ms, flow_m3s, index, flow);
    };
    auto finish = [&](int index) {
        const SlopeStep result = step(index);
        slope_permille = kFirstSlope_permille + index;
        return result == SlopeStep::Carries;
    };

    if (step(0) != SlopeStep::Short)
        return finish(0);

    // Area and roughness do not change with the slope, and with n > 0 and A >= 0 every step of
    // v = R^(2/3)·√(S/1000)/n and Q = A·v is a rounding-monotone operation on √(S/1000), so the
    // computed velocity and flow never drop as the slope rises. Whether a slope stops the search
    // then flips once, from no to yes, and halving finds the first one the walk would meet.
    if (!(roughness > 0 && flow.area_m2 >= 0)) {
        for (int index = 1; index < kSlopeCount; ++index) {
            if (step(index) != SlopeStep::Short)
                return finish(index);
        }
        return finish(kSlopeCount - 1);
    }
    if (step(kSlopeCount - 1) == SlopeStep::Short)
        return finish(kSlopeCount - 1);
    int short_ = 0;
    int stops = kSlopeCount - 1;
    while (stops - short_ > 1) {
        const int mid = (short_ + stops) / 2;
        (step(mid) == SlopeStep::Short ? short_ : stops) = mid;
    }
    return finish(stops);
}

bool SelectPipeSize(const PipeDescriptor& pipe, bool byInner, double flow_m3s, double fill,
                    double slope_permille, PipeSizeResult& out) {
    for (qsizetype i = 0; i < pipe.NominalDiameters.size(); ++i) {
        const auto nominal = pipe.NominalAt(i);
        const auto computation = ComputationDiameter(pipe, i, byInner);
        if (!nominal || !computation)
            return false;
        out.nominal_mm = *nominal;
        out.computation_mm = *computation;
        out.prefix = pipe.Prefix;
        if (ComputeSize(pipe, fill, slope_permille, out) && out.capacity_m3s >= flow_m3s)
            return true;
    }
    return false;
}

bool PipeSizeCapacity(const PipeDescriptor& pipe, bool byInner, double nominal_mm, double fill,
                      double slope_permille, [[maybe_unused]] double flow_m3s,
                      PipeSizeResult& out) {
    {
        for (qsizetype i = 0; i < pipe.NominalDiameters.size(); ++i) {
            const auto nominal = pipe.NominalAt(i);
            if (!nominal)
                return false;
            if (*nominal != nominal_mm)
                continue;
            const auto computation = ComputationDiameter(pipe, i, byInner);
            if (!computation)
                return false;
            out.nominal_mm = *nominal;
            out.computation_mm = *computation;
            out.prefix = pipe.Prefix;
            return ComputeSize(pipe, fill, slope_permille, out);
        }
        return false;
    }
}

bool FindPipeSlope(const PipeDescriptor& pipe, bool byInner, double nominal_mm, double flow_m3s,
                   double fill, PipeSizeResult& out) {
    {
        const qsizetype count = pipe.NominalDiameters.size();
        if (count == 0)
            return false;
        qsizetype size = count - 1; // an unlisted size takes the last one
        for (qsizetype i = 0; i < count; ++i) {
            const auto nominal = pipe.NominalAt(i);
            if (!nominal)
                return false;
            if (*nominal == nominal_mm) {
                size = i;
                break;
            }
        }
        const auto computation = ComputationDiameter(pipe, size, byInner);
        if (!computation)
            return false;
        out.nominal_mm = *pipe.NominalAt(size);
        out.computation_mm = *computation;
        out.prefix = pipe.Prefix;

        SectionFlow flow;
        const bool found =
            LeastSlopeForFlow(out.computation_mm, fill, pipe.CrudeRadio,
                              VelocityLimit_ms(pipe.PipeType), flow_m3s, out.slope_permille, flow);
        out.velocity_ms = flow.velocity_ms;
        out.capacity_m3s = flow.flow_m3s;
        return found;
    }
}
