// The custom pipe file: the material list, every material's sizes and a pipe selection on each.
#include "fuzz_support.h"
#include "storage/files/pipe_catalogue.h"
#include "engine/hydraulics/pipe_selection.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > kMaxFuzzInput)
        return 0;
    static const ScratchFile scratch(QStringLiteral("pipe.ini"));
    const PipeSources sources{nullptr, scratch.Write(data, size)};
    const QStringList names = PipeMaterialList(sources);
    // Each lookup reads the file again; a few materials cover every path of a lookup.
    for (const QString& name : names.mid(0, 4)) {
        const PipeDescriptor pipe = ReadPipeDescriptor(sources, name);
        for (qsizetype i = 0; i <= pipe.NominalDiameters.size(); ++i) {
            (void)pipe.NominalAt(i);
            (void)pipe.InnerAt(i);
        }
        (void)PipeTypeOf(sources, name);
        PipeSizeResult result;
        (void)SelectPipeSize(pipe, true, 0.02, 0.6, 5, result);
        (void)PipeSizeCapacity(pipe, false, 110, 0.6, 5, 0.02, result);
        // The catalogue every calculation reads must name what it cannot use, never throw.
        const PipeCatalogue catalogue(sources);
        (void)catalogue.Current()->UsableSeries(name, true);
    }
    return 0;
}
