// The detailed-calculation data file of every version, and the rows and text made from what it
// held.
#include "storage/files/detail_data_file.h"
#include "engine/detail/segment_table.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > kMaxFuzzInput)
        return 0;
    DetailFile file;
    if (ReadDetailedData(FuzzBytes(data, size), file))
        return 0;
    for (const bool byInner : {true, false})
        (void)RefreshSegmentRows(file.segments, byInner);
    // What was read must survive a save and a load unchanged: the program saves every file it
    // opened in the current version.
    const QString text = DetailFileText(file);
    DetailFile again;
    if (ReadDetailedData(text.toUtf8(), again) || DetailFileText(again) != text)
        __builtin_trap();
    return 0;
}
