// The network file (JSON), and what a network read from it may hold.
#include "common/text_codec.h"
#include "engine/network/network_limits.h"
#include "fuzz_support.h"
#include "storage/files/network_file.h"

#include <cmath>

namespace {

// No id or name that reached the program holds a line break or a control character: it would
// start a line of its own in the SWMM file and the drawings.
void CheckPlain(const QString& text) {
    if (FirstControlCharacter(text))
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > kMaxFuzzInput)
        return 0;
    const Result<NetworkFile> read = ParseNetworkFile(FuzzBytes(data, size));
    if (!read)
        return 0;
    const Network& network = read->network;
    CheckPlain(read->province);
    CheckPlain(read->city);
    for (const NetworkNode& n : network.nodes)
        CheckPlain(n.id);
    for (const NetworkPipe& p : network.pipes)
        for (const QString& text : {p.id, p.from, p.to, p.material})
            CheckPlain(text);
    // Every number read lies in its range, so the design is never handed one it cannot take.
    if (NetworkNumberFault(network) || read->formula < 0)
        __builtin_trap();
    // What was read survives a save and a load unchanged: the window saves what it opened.
    const QByteArray json = NetworkFileJson(*read);
    const Result<NetworkFile> again = ParseNetworkFile(json);
    if (!again || NetworkFileJson(*again) != json)
        __builtin_trap();
    return 0;
}
