#pragma once

#include "common/result.h"

#include <QString>
#include <QStringList>

#include <optional>

// One pipe material. The size lists keep their pieces as written (split at "|", no unquoting):
// a hand-edited file may hold an empty piece or one that is not a number, and that makes a
// routine fail only when it reaches that size, so sizes are read through NominalAt and InnerAt.
struct PipeDescriptor {
    QString PipeName;             // empty when the name was found nowhere
    QStringList NominalDiameters; // mm, the sizes reports show, in search order
    QStringList InnerDiameters;   // mm, the i-th belongs to the i-th nominal size
    QString Prefix;               // written before a diameter, e.g. "dn"
    double CrudeRadio = 0;        // Manning's n; 0 when missing or unreadable
    QString PipeType;             // "塑料管", "铸铁管", "钢管" or "混凝土管"

    // The i-th size in mm, or nullopt when it is missing, empty or not a number.
    std::optional<double> NominalAt(qsizetype i) const;
    std::optional<double> InnerAt(qsizetype i) const;
};

// What is wrong with a definition for sizing a pipe, without saying where it is defined: empty
// when it is usable and for a name defined nowhere (which sizes nothing, as it always did).
QString PipeDescriptorFault(const PipeDescriptor& pipe, bool byInner);

// The smallest downpipe found for a flow: its size text (prefix and diameter) and its capacity.
// An empty text and 0 when none suffices.
struct DownpipeChoice {
    QString sizeText;
    double capacity_ls = 0;
};

// Where the calculation finds pipe materials: storage answers from the formula database and the
// user's pipe file. Every answer is read from data loaded before the calculation started, so
// several calculations may ask one source at once.
class PipeSeriesSource {
public:
    virtual ~PipeSeriesSource() = default;

    // The material's definition (an empty one for a name defined nowhere), or the error that
    // keeps it from being read, naming the file.
    [[nodiscard]] virtual Result<PipeDescriptor> Series(const QString& name) const = 0;
    // The material's definition checked for sizing: the error names where it is defined.
    [[nodiscard]] virtual Result<PipeDescriptor> UsableSeries(const QString& name,
                                                              bool byInner) const = 0;
    // The smallest downpipe of a pipe type whose capacity reaches the flow (compared at two
    // decimals).
    [[nodiscard]] virtual DownpipeChoice SmallestDownpipe(const QString& pipeType,
                                                          double flow_ls) const = 0;
    // Whether the downpipe table lists the pipe type at all: concrete pipes never serve as
    // downpipes.
    [[nodiscard]] virtual bool ServesAsDownpipe(const QString& pipeType) const = 0;
    // The materials there are, as a refusal of a name defined nowhere lists them.
    [[nodiscard]] virtual QStringList Materials() const { return {}; }
};

// A source with no materials, for calculations that size nothing.
class NoPipeSeries final : public PipeSeriesSource {
public:
    Result<PipeDescriptor> Series(const QString&) const override { return PipeDescriptor(); }
    Result<PipeDescriptor> UsableSeries(const QString&, bool) const override {
        return PipeDescriptor();
    }
    DownpipeChoice SmallestDownpipe(const QString&, double) const override { return {}; }
    bool ServesAsDownpipe(const QString&) const override { return true; }
};
