// The reply of the update-list endpoint and the version comparison made on it.
#include "fuzz_support.h"
#include "update/update_list.h"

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
    // Two versions of any text, as a hostile reply could pair them.
    const QStringList halves = reply.split(u'\n');
    if (halves.size() == 2 && IsDecimalVersion(halves[0]) && IsDecimalVersion(halves[1]))
        (void)CompareDecimalVersions(halves[0], halves[1]);
    return 0;
}
