/*
 * Looks up pipe materials in a custom ini file and in a formula database, where a custom section
 * takes precedence over a database row of the same name. The free functions read the sources on
 * each call. PipeCatalogue answers from a cache instead: custom sections are read again when the
 * file's stamp changes, while database answers stay as first fetched. Descriptor and MaterialList
 * call Refresh before they touch the cached sections; DefinitionFault uses the sections as last
 * refreshed.
 */
#include "hydraulics/pipe_catalogue.h"

#include "common/ini_file.h"
#include "common/number_text.h"
#include "common/rain_error.h"
#include "formula/formula_database.h"

#include "common/decimal_rounding.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <cmath>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

using namespace Qt::StringLiterals;

namespace {

// A missing entry and one that does not parse both give nullopt; a caller that must tell them
// apart compares the index with the list size first, as DefinitionFault does.
std::optional<double> SizeAt(const QStringList& sizes, qsizetype i) {
    if (i < 0 || i >= sizes.size())
        return std::nullopt;
    return ParseNumber(sizes[i]);
}

QStringList SplitSizes(const QString& text) {
    // Splitting an empty text would give one empty entry, which would count as a size.
    return text.isEmpty() ? QStringList() : text.split(u'|');
}

// The custom pipe file's section that holds `name` exactly, if there is one: the first header of
// that name (letter case aside) decides, and it must be spelled as asked.
std::optional<IniFile::Section> FindCustomSection(const PipeSources& sources, const QString& name) {
    if (sources.customPipeFile.isEmpty() || !QFileInfo::exists(sources.customPipeFile))
        return std::nullopt;
    std::optional<IniFile::Section> section =
        IniFile::Load(sources.customPipeFile).FindSectionValues(name);
    if (!section || section->name != name)
        return std::nullopt;
    return section;
}

PipeDescriptor DescriptorOfSection(const IniFile::Section& section) {
    PipeDescriptor pipe;
    pipe.PipeName = section.name;
    // The spellings Diamter, InnerDiamter and CrudeRadio are shared with the database columns and
    // the fault messages, so they must stay as they are.
    pipe.NominalDiameters = SplitSizes(section.Value(u"Diamter"_s));
    pipe.InnerDiameters = SplitSizes(section.Value(u"InnerDiamter"_s));
    pipe.Prefix = section.Value(u"Prefix"_s);
    // A coefficient that does not parse becomes 0, which DefinitionFault then refuses.
    pipe.CrudeRadio = ParseNumber(section.Value(u"CrudeRadio"_s)).value_or(0);
    pipe.PipeType = section.Value(u"PipeType"_s);
    return pipe;
}

} // namespace

std::optional<double> PipeDescriptor::NominalAt(qsizetype i) const {
    return SizeAt(NominalDiameters, i);
}

std::optional<double> PipeDescriptor::InnerAt(qsizetype i) const {
    return SizeAt(InnerDiameters, i);
}

// When neither source has the name, the descriptor comes back with an empty PipeName, which
// DefinitionFault takes as the sign of an unknown material.
PipeDescriptor ReadPipeDescriptor(const PipeSources& sources, const QString& name) {
    PipeDescriptor pipe;
    if (const auto custom = FindCustomSection(sources, name))
        return DescriptorOfSection(*custom);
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

// A custom section decides even if its type is empty; the database is not asked then.
QString PipeTypeOf(const PipeSources& sources, const QString& name) {
    if (const auto custom = FindCustomSection(sources, name))
        return custom->Value(u"PipeType"_s);
    if (!sources.db)
        return QString();
    const DbRows rows = sources.db->SelectPipe(name);
    return rows.isEmpty() ? QString() : rows.first().Text(u"PipeType"_s);
}

// Database names come first in query order, then custom names from the last section to the first,
// without those that differ from a listed name only by letter case. Database PVC with sections
// [A], [pvc], [B] gives PVC, B, A.
QStringList PipeMaterialList(const PipeSources& sources) {
    QStringList names;
    if (sources.db) {
        for (const DbRow& row : sources.db->SelectPipes())
            names.append(row.Text(u"PipeName"_s));
    }
    if (!sources.customPipeFile.isEmpty() && QFileInfo::exists(sources.customPipeFile)) {
        // A set of folded names keeps a file of many sections linear.
        QSet<QString> seen;
        for (const QString& name : names)
            seen.insert(name.toCaseFolded());
        const QStringList sections = IniFile::Load(sources.customPipeFile).SectionNames();
        for (auto it = sections.crbegin(); it != sections.crend(); ++it) {
            // "[]" names no material.
            if (!it->trimmed().isEmpty() && !seen.contains(it->toCaseFolded())) {
                seen.insert(it->toCaseFolded());
                names.append(*it);
            }
        }
    }
    return names;
}

// The first row is the answer, so this relies on the query to put the fitting downpipe first. No
// row gives an empty text and a capacity of 0.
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

// The stamp of the custom pipe file: a change of any part means it was edited or replaced.
struct FileStamp {
    bool exists = false;
    qint64 size = 0;
    qint64 modified_ns = 0;
    quint64 identity = 0; // the inode where the platform has one: a save renames a new file in

    bool operator==(const FileStamp&) const = default;
};

namespace {

// An empty path and a file that cannot be queried both give the default stamp, so they compare
// equal and count as no file.
FileStamp StampOf(const QString& path) {
    FileStamp stamp;
    if (path.isEmpty())
        return stamp;
#ifdef Q_OS_UNIX
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return stamp;
    stamp.exists = true;
    stamp.size = qint64(st.st_size);
    // Nanoseconds tell apart two saves within the same second where the file system records them.
    stamp.modified_ns = qint64(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
    stamp.identity = quint64(st.st_ino);
#else
    const QFileInfo info(path);
    if (!info.exists())
        return stamp;
    stamp.exists = true;
    stamp.size = info.size();
    // Milliseconds are scaled so that the field keeps its unit. identity stays 0 here, so a change
    // shows in existence, size or time.
    stamp.modified_ns = info.lastModified().toMSecsSinceEpoch() * 1'000'000;
#endif
    return stamp;
}

} // namespace

struct PipeCatalogue::Downpipe {
    QString sizeText;
    double flow_ls = 0;
    bool alwaysFits = false; // a text in the flow column compares above every number
};

struct PipeCatalogue::Cache {
    // False makes the next Refresh read the file whatever its stamp says.
    bool customRead = false;
    FileStamp stamp;
    QHash<QString, PipeDescriptor> custom; // by exact section name
    QStringList customNames;               // in file order
    // Also holds empty descriptors for names the database lacks, so a miss is not queried twice.
    QHash<QString, PipeDescriptor> database;
    // Unset until MaterialList first asks; an empty list counts as fetched.
    std::optional<QStringList> databaseNames;
    QHash<QString, std::vector<Downpipe>> downpipes; // by pipe type, smallest flow first
};

PipeCatalogue::PipeCatalogue(PipeSources sources)
    : sources_(std::move(sources)), cache_(std::make_unique<Cache>()) {}

// Defined after Cache because unique_ptr needs the complete type to delete it.
PipeCatalogue::~PipeCatalogue() = default;

// Affects the custom sections only: descriptors, names and downpipes from the database stay
// cached.
void PipeCatalogue::Reload() const {
    cache_->customRead = false;
}

void PipeCatalogue::Refresh() const {
    Cache& c = *cache_;
    // The stamp is taken before the read. If the file changes in between, the older stamp is
    // stored and the next call reads again.
    const FileStamp stamp = StampOf(sources_.customPipeFile);
    if (c.customRead && stamp == c.stamp)
        return;
    c.custom.clear();
    c.customNames.clear();
    // A missing file leaves the custom sections empty and still counts as read.
    if (stamp.exists) {
        QString error;
        const IniFile ini = IniFile::Load(sources_.customPipeFile, &error);
        // The new stamp is not stored on a throw, so a later call that meets it tries the file
        // again.
        if (ini.Unreadable())
            throw RainError(u"无法读取自定义管道文件 "_s + sources_.customPipeFile + u"："_s +
                            error);
        for (const IniFile::Section& section : ini.AllSections()) {
            c.customNames.append(section.name);
            c.custom.insert(section.name, DescriptorOfSection(section));
        }
    }
    c.stamp = stamp;
    c.customRead = true;
}

PipeDescriptor PipeCatalogue::Descriptor(const QString& name) const {
    Refresh();
    if (const auto it = cache_->custom.constFind(name); it != cache_->custom.cend())
        return *it;
    if (!sources_.db)
        return PipeDescriptor();
    if (const auto it = cache_->database.constFind(name); it != cache_->database.cend())
        return *it;
    // The empty custom path makes ReadPipeDescriptor ask the database alone, so what is cached
    // here cannot go stale when the custom file is edited.
    const PipeDescriptor pipe = ReadPipeDescriptor(PipeSources{sources_.db, QString()}, name);
    cache_->database.insert(name, pipe);
    return pipe;
}

QStringList PipeCatalogue::MaterialList() const {
    Refresh();
    Cache& c = *cache_;
    // Only the database names are kept; the custom names are merged in on each call because
    // Refresh may have replaced them.
    if (!c.databaseNames)
        c.databaseNames = PipeMaterialList(PipeSources{sources_.db, QString()});
    QStringList names = *c.databaseNames;
    QSet<QString> seen;
    for (const QString& name : names)
        seen.insert(name.toCaseFolded());
    for (auto it = c.customNames.crbegin(); it != c.customNames.crend(); ++it) {
        if (!it->trimmed().isEmpty() && !seen.contains(it->toCaseFolded())) {
            seen.insert(it->toCaseFolded());
            names.append(*it);
        }
    }
    return names;
}

// Returns the first fault found as text for the user, or an empty string if there is none. byInner
// also demands an inner diameter for each nominal one.
QString PipeCatalogue::DefinitionFault(const QString& name, const PipeDescriptor& pipe,
                                       bool byInner) const {
    QString where;
    if (cache_->custom.contains(name))
        where = u"自定义管道文件 "_s + sources_.customPipeFile + u" 的 ["_s + name + u"]："_s;
    else
        where = u"管材“"_s + name + u"”："_s;
    // A name found nowhere has no definition to blame: it sizes nothing, as it always did.
    if (pipe.PipeName.isEmpty())
        return QString();
    const QStringList& sizes = pipe.NominalDiameters;
    if (sizes.isEmpty())
        return where + u"没有管径（Diamter）"_s;
    for (qsizetype i = 0; i < sizes.size(); ++i) {
        const std::optional<double> nominal = pipe.NominalAt(i);
        // NaN compares false with 0, so without isfinite it would pass as a positive size.
        if (!nominal || !std::isfinite(*nominal) || *nominal <= 0)
            return where + u"第%1个管径（Diamter）“%2”不是正数"_s.arg(i + 1).arg(sizes[i]);
        if (!byInner)
            continue;
        // Too few inner sizes must be caught here, because the message below indexes
        // InnerDiameters with i. Surplus inner sizes are ignored.
        if (i >= pipe.InnerDiameters.size())
            return where + u"第%1个管径没有内径（InnerDiamter）"_s.arg(i + 1);
        const std::optional<double> inner = pipe.InnerAt(i);
        if (!inner || !std::isfinite(*inner) || *inner <= 0)
            return where + u"第%1个内径（InnerDiamter）“%2”不是正数"_s.arg(i + 1).arg(
                               pipe.InnerDiameters[i]);
    }
    if (!std::isfinite(pipe.CrudeRadio) || pipe.CrudeRadio <= 0)
        return where + u"粗糙系数（CrudeRadio）应为正数"_s;
    static const QStringList kTypes = {u"塑料管"_s, u"铸铁管"_s, u"钢管"_s, u"混凝土管"_s};
    if (!kTypes.contains(pipe.PipeType))
        return where + u"管道类型（PipeType）“"_s + pipe.PipeType +
               u"”应为塑料管、铸铁管、钢管或混凝土管"_s;
    return QString();
}

// Queries once per pipe type and keeps an empty result too. The reference points into the hash,
// where a later insert may move it, so callers finish with it before asking for another type.
const std::vector<PipeCatalogue::Downpipe>&
PipeCatalogue::DownpipesOf(const QString& pipeType) const {
    auto it = cache_->downpipes.find(pipeType);
    if (it == cache_->downpipes.end()) {
        std::vector<Downpipe> rows;
        if (sources_.db) {
            // SQLite sorts numbers before texts, so rows marked alwaysFits come after the numeric
            // ones and are reached only when no number is large enough. NULL is left out because
            // it satisfies no comparison.
            for (const DbRow& row : sources_.db->Query(
                     u"SELECT pre, diameter, flow, typeof(flow) AS flowtype FROM Table_G "
                     u"WHERE pipename = ?1 AND flow IS NOT NULL ORDER BY flow ASC"_s,
                     {pipeType})) {
                const QString type = row.Text(u"flowtype"_s);
                rows.push_back(Downpipe{row.Text(u"pre"_s) + row.Text(u"diameter"_s),
                                        row.Real(u"flow"_s),
                                        type != u"integer"_s && type != u"real"_s});
            }
        }
        it = cache_->downpipes.insert(pipeType, std::move(rows));
    }
    return *it;
}

// Without a database there is no table to rule a type out, so the answer is true.
bool PipeCatalogue::ServesAsDownpipe(const QString& pipeType) const {
    return !sources_.db || !DownpipesOf(pipeType).empty();
}

void PipeCatalogue::SelectVerticalPipe(const QString& pipeType, double flow_ls, QString& sizeText,
                                       double& capacity_ls) const {
    sizeText.clear();
    capacity_ls = 0;
    // The table answers by the flow rounded to two decimals; a flow that is not finite needs a
    // downpipe no table lists.
    if (!sources_.db || !std::isfinite(flow_ls))
        return;
    // With flows 3.8 and 6.0 listed, 3.804 rounds to 3.80 and takes the first, while 3.806 rounds
    // to 3.81 and takes the second. The rows ascend, so the first that fits is the smallest; if
    // none fits, the outputs stay empty and 0.
    const double rounded = RoundDecimals(2, flow_ls);
    for (const Downpipe& downpipe : DownpipesOf(pipeType)) {
        if (downpipe.alwaysFits || downpipe.flow_ls >= rounded) {
            sizeText = downpipe.sizeText;
            capacity_ls = downpipe.flow_ls;
            return;
        }
    }
}
