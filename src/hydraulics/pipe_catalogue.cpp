#include "hydraulics/pipe_catalogue.h"

#include "common/ini_file.h"
#include "common/number_text.h"
#include "formula/formula_database.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

std::optional<double> SizeAt(const QStringList& sizes, qsizetype i) {
    if (i < 0 || i >= sizes.size())
        return std::nullopt;
    return ParseNumber(sizes[i]);
}

QStringList SplitSizes(const QString& text) {
    return text.isEmpty() ? QStringList() : text.split(u'|');
}

// The custom pipe file, if there is one, and the section that holds `name` exactly.
struct CustomSection {
    IniFile ini;
    QString section;
};

std::optional<CustomSection> FindCustomSection(const PipeSources& sources, const QString& name) {
    if (sources.customPipeFile.isEmpty() || !QFileInfo::exists(sources.customPipeFile))
        return std::nullopt;
    IniFile ini = IniFile::Load(sources.customPipeFile);
    for (const QString& section : ini.SectionNames()) {
        if (section == name)
            return CustomSection{std::move(ini), section};
    }
    return std::nullopt;
}

} // namespace

std::optional<double> PipeDescriptor::NominalAt(qsizetype i) const {
    return SizeAt(NominalDiameters, i);
}

std::optional<double> PipeDescriptor::InnerAt(qsizetype i) const {
    return SizeAt(InnerDiameters, i);
}

PipeDescriptor ReadPipeDescriptor(const PipeSources& sources, const QString& name) {
    PipeDescriptor pipe;
    if (const auto custom = FindCustomSection(sources, name)) {
        const IniFile& ini = custom->ini;
        const QString& section = custom->section;
        pipe.PipeName = section;
        pipe.NominalDiameters = SplitSizes(ini.ReadString(section, u"Diamter"_s, QString()));
        pipe.InnerDiameters = SplitSizes(ini.ReadString(section, u"InnerDiamter"_s, QString()));
        pipe.Prefix = ini.ReadString(section, u"Prefix"_s, QString());
        pipe.CrudeRadio =
            ParseNumber(ini.ReadString(section, u"CrudeRadio"_s, QString())).value_or(0);
        pipe.PipeType = ini.ReadString(section, u"PipeType"_s, QString());
        return pipe;
    }
    if (!sources.db)
        return pipe;
    const DbRows rows = sources.db->SelectPipe(name);
    if (rows.isEmpty())
        return pipe;
    const DbRow& row = rows.first();
    pipe.PipeName = row.Text(u"PipeName"_s);
    pipe.NominalDiameters = SplitSizes(row.Text(u"Diamter"_s));
    pipe.InnerDiameters = SplitSizes(row.Text(u"InnerDiamter"_s));
    pipe.Prefix = row.Text(u"Prefix"_s);
    pipe.CrudeRadio = row.Real(u"CrudeRadio"_s);
    pipe.PipeType = row.Text(u"PipeType"_s);
    return pipe;
}

QString PipeTypeOf(const PipeSources& sources, const QString& name) {
    if (const auto custom = FindCustomSection(sources, name))
        return custom->ini.ReadString(custom->section, u"PipeType"_s, QString());
    if (!sources.db)
        return QString();
    const DbRows rows = sources.db->SelectPipe(name);
    return rows.isEmpty() ? QString() : rows.first().Text(u"PipeType"_s);
}

QStringList PipeMaterialList(const PipeSources& sources) {
    QStringList names;
    if (sources.db) {
        for (const DbRow& row : sources.db->SelectPipes())
            names.append(row.Text(u"PipeName"_s));
    }
    if (!sources.customPipeFile.isEmpty() && QFileInfo::exists(sources.customPipeFile)) {
        const QStringList sections = IniFile::Load(sources.customPipeFile).SectionNames();
        for (auto it = sections.crbegin(); it != sections.crend(); ++it) {
            if (!names.contains(*it, Qt::CaseInsensitive))
                names.append(*it);
        }
    }
    return names;
}

void SelectVerticalPipe(FormulaDatabase& db, const QString& pipeType, double flow_ls,
                        QString& sizeText, double& capacity_ls) {
    const DbRows rows = db.SelectVerticalPipes(pipeType, flow_ls);
    if (rows.isEmpty()) {
        sizeText.clear();
        capacity_ls = 0;
        return;
    }
    sizeText = rows.first().Text(u"pre"_s) + rows.first().Text(u"diameter"_s);
    capacity_ls = rows.first().Real(u"flow"_s);
}

void PipeCatalogue::SelectVerticalPipe(const QString& pipeType, double flow_ls, QString& sizeText,
                                       double& capacity_ls) const {
    if (!sources_.db) {
        sizeText.clear();
        capacity_ls = 0;
        return;
    }
    ::SelectVerticalPipe(*sources_.db, pipeType, flow_ls, sizeText, capacity_ls);
}
