// The reply of the update-list endpoint and the version comparison made on it.
#include "fuzz_support.h"
#include "online/update_list.h"

using namespace Qt::StringLiterals;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > kMaxFuzzInput)
        return 0;
    const QString reply = FuzzText(data, size);
    QString error;
    if (const std::optional<UpdateList> list = ParseUpdateList(reply, &error)) {
        if (IsDecimalVersion(list->version)) {
            (void)CompareDecimalVersions(list->version, u"2.29"_s);
            (void)CompareDecimalVersions(u"2.3"_s, list->version);
        }
    }
    const QStringList halves = reply.split(u'\n');
    // The comparison is an order: swapping the versions swaps the answer, equal texts are equal.
    if (halves.size() == 2 && IsDecimalVersion(halves[0]) && IsDecimalVersion(halves[1])) {
        const int forward = CompareDecimalVersions(halves[0], halves[1]);
        if (forward != -CompareDecimalVersions(halves[1], halves[0]) ||
            CompareDecimalVersions(halves[0], halves[0]) != 0)
            __builtin_trap();
    }
    return 0;
}
