// The settings file: the last inputs read from it and written back into it, every section read,
// and the file encoded again as a save would.
#include "storage/files/last_inputs.h"
#include "common/ini_file.h"
#include "common/text_codec.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > kMaxFuzzInput)
        return 0;
    static const ScratchFile scratch(QStringLiteral("options.ini"));
    IniFile ini = IniFile::Load(scratch.Write(data, size));
    const LastInputs inputs = ReadLastInputs(ini);
    for (const QString& section : ini.SectionNames()) {
        (void)ini.ReadInteger(section, QStringLiteral("PipeNum"), 0);
        (void)ini.ReadBool(section, QStringLiteral("Show"), true);
    }
    WriteLastInputs(ini, inputs);
    // Written inputs read back as they were, whatever else the file holds. Texts with quotes are
    // left out: the profile functions take one pair of enclosing quotes off on every read.
    const LastInputs back = ReadLastInputs(ini);
    const auto same = [](const QString& a, const QString& b) {
        return a.contains(u'"') || a.contains(u'\'') || a == b;
    };
    if (back.calcMode != inputs.calcMode || back.pipeIndex != inputs.pipeIndex ||
        back.formulaIndex != inputs.formulaIndex || back.calcByInner != inputs.calcByInner ||
        back.mainFormulaFirst != inputs.mainFormulaFirst ||
        back.showAreaPicture != inputs.showAreaPicture || !same(inputs.province, back.province) ||
        !same(inputs.city, back.city) || !same(inputs.repeatYear, back.repeatYear) ||
        !same(inputs.pipeName, back.pipeName))
        __builtin_trap();
    ini.WriteString(QStringLiteral("NEW"), QStringLiteral("键"), QStringLiteral(" \"值\" "));
    ini.EraseSection(QStringLiteral("OPTIONS"));
    (void)EncodeText(JoinLinesCrLf(ini.Lines()), ini.Encoding());
    return 0;
}
