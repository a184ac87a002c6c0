#include "storage/files/pipe_catalogue.h"

#include "common/ini_file.h"
#include "common/number_text.h"
#include "common/rain_error.h"
#include "storage/database/formula_database.h"

#include "common/decimal_rounding.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <cmath>
#include <mutex>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

using namespace Qt::StringLiterals;

namespace {

QStringList SplitSizes(const QString& text) {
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
    pipe.NominalDiameters = SplitSizes(section.Value(u"Diamter"_s));
    pipe.InnerDiameters = SplitSizes(section.Value(u"InnerDiamter"_s));
    pipe.Prefix = section.Value(u"Prefix"_s);
    pipe.CrudeRadio = ParseNumber(section.Value(u"CrudeRadio"_s)).value_or(0);
    pipe.PipeType = section.Value(u"PipeType"_s);
    return pipe;
}

} // namespace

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

QString PipeTypeOf(const PipeSources& sources, const QString& name) {
    if (const auto custom = FindCustomSection(sources, name))
        return custom->Value(u"PipeType"_s);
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
    stamp.modified_ns = qint64(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
    stamp.identity = quint64(st.st_ino);
#else
    const QFileInfo info(path);
    if (!info.exists())
        return stamp;
    stamp.exists = true;
    stamp.size = info.size();
    stamp.modified_ns = info.lastModified().toMSecsSinceEpoch() * 1'000'000;
#endif
    return stamp;
}

} // namespace

namespace {

struct Downpipe {
    QString sizeText;
    double flow_ls = 0;
    bool alwaysFits = false; // a text in the flow column compares above every number
};

// What the database holds about pipes, read once: it never changes while the program runs.
struct DatabasePipes {
    bool present = false;
    QString fault;                         // why the tables could not be read; empty when they were
    QHash<QString, PipeDescriptor> byName; // the first row of each exact name
    QStringList names;                     // in table order, as the list shows them
    QHash<QString, std::vector<Downpipe>> downpipes; // by pipe type, smallest flow first
};

void ReadDatabaseRows(FormulaDatabase& db, DatabasePipes& into);

std::shared_ptr<const DatabasePipes> ReadDatabasePipes(FormulaDatabase* db) {
    auto pipes = std::make_shared<DatabasePipes>();
    if (!db)
        return pipes;
    pipes->present = true;
    try {
        ReadDatabaseRows(*db, *pipes);
    } catch (const RainError& e) {
        pipes->fault = e.message();
    }
    return pipes;
}

void ReadDatabaseRows(FormulaDatabase& db, DatabasePipes& into) {
    DatabasePipes* pipes = &into;
    for (const DbRow& row : db.SelectPipes()) {
        const QString name = row.Text(u"PipeName"_s);
        pipes->names.append(name);
        if (pipes->byName.contains(name))
            continue;
        PipeDescriptor pipe;
        pipe.PipeName = name;
        pipe.NominalDiameters = SplitSizes(row.Text(u"Diamter"_s));
        pipe.InnerDiameters = SplitSizes(row.Text(u"InnerDiamter"_s));
        pipe.Prefix = row.Text(u"Prefix"_s);
        pipe.CrudeRadio = row.Real(u"CrudeRadio"_s);
        pipe.PipeType = row.Text(u"PipeType"_s);
        pipes->byName.insert(name, pipe);
    }
    for (const DbRow& row :
         db.Query(u"SELECT pipename, pre, diameter, flow, typeof(flow) AS flowtype FROM Table_G "
                  u"WHERE flow IS NOT NULL ORDER BY flow ASC"_s)) {
        const QString type = row.Text(u"flowtype"_s);
        pipes->downpipes[row.Text(u"pipename"_s)].push_back(
            Downpipe{row.Text(u"pre"_s) + row.Text(u"diameter"_s), row.Real(u"flow"_s),
                     type != u"integer"_s && type != u"real"_s});
    }
}

// The user's pipe file as it was read at one stamp.
struct CustomPipes {
    FileStamp stamp;
    QString unreadable;                    // why the file could not be read; empty when it was
    QHash<QString, PipeDescriptor> byName; // by exact section name
    QStringList names;                     // in file order
};

std::shared_ptr<const CustomPipes> ReadCustomPipes(const QString& path, const FileStamp& stamp) {
    auto pipes = std::make_shared<CustomPipes>();
    pipes->stamp = stamp;
    if (!stamp.exists)
        return pipes;
    QString error;
    const IniFile ini = IniFile::Load(path, &error);
    if (ini.Unreadable()) {
        pipes->unreadable = error;
        return pipes;
    }
    for (const IniFile::Section& section : ini.AllSections()) {
        pipes->names.append(section.name);
        pipes->byName.insert(section.name, DescriptorOfSection(section));
    }
    return pipes;
}

// The materials of one moment: the database's and the pipe file's as read at one stamp. Nothing
// in it changes after it is made, so calculations on several threads may share it.
class PipeSeriesSnapshot final : public PipeSeriesSource {
public:
    PipeSeriesSnapshot(QString customPipeFile, std::shared_ptr<const DatabasePipes> database,
                       std::shared_ptr<const CustomPipes> custom)
        : customPipeFile_(std::move(customPipeFile)), database_(std::move(database)),
          custom_(std::move(custom)) {}

    Result<PipeDescriptor> Series(const QString& name) const override {
        if (!database_->fault.isEmpty())
            return Error::Message(database_->fault);
        if (!custom_->unreadable.isEmpty())
            return Error::Of(ErrorCode::PipeFileUnreadable, QString(),
                             {customPipeFile_, custom_->unreadable});
        if (const auto it = custom_->byName.constFind(name); it != custom_->byName.cend())
            return *it;
        if (const auto it = database_->byName.constFind(name); it != database_->byName.cend())
            return *it;
        return PipeDescriptor();
    }

    Result<PipeDescriptor> UsableSeries(const QString& name, bool byInner) const override {
        Result<PipeDescriptor> pipe = Series(name);
        if (!pipe)
            return pipe;
        const QString fault = DefinitionFault(name, *pipe, byInner);
        if (!fault.isEmpty())
            return Error::Of(ErrorCode::PipeDefinitionFault, name, {fault});
        return pipe;
    }

    DownpipeChoice SmallestDownpipe(const QString& pipeType, double flow_ls) const override {
        // The table answers by the flow rounded to two decimals; a flow that is not finite needs
        // a downpipe no table lists.
        if (!database_->present || !std::isfinite(flow_ls))
            return {};
        const double rounded = RoundDecimals(2, flow_ls);
        for (const Downpipe& downpipe : DownpipesOf(pipeType)) {
            if (downpipe.alwaysFits || downpipe.flow_ls >= rounded)
                return DownpipeChoice{downpipe.sizeText, downpipe.flow_ls};
        }
        return {};
    }

    bool ServesAsDownpipe(const QString& pipeType) const override {
        return !database_->present || !DownpipesOf(pipeType).empty();
    }

    QString DefinitionFault(const QString& name, const PipeDescriptor& pipe, bool byInner) const {
        const QString fault = PipeDescriptorFault(pipe, byInner);
        if (fault.isEmpty())
            return fault;
        if (custom_->byName.contains(name))
            return u"自定义管道文件 "_s + customPipeFile_ + u" 的 ["_s + name + u"]："_s + fault;
        return u"管材“"_s + name + u"”："_s + fault;
    }

    QStringList Materials() const override { return MaterialList(); }

    QStringList MaterialList() const {
        QStringList names = database_->names;
        QSet<QString> seen;
        for (const QString& name : names)
            seen.insert(name.toCaseFolded());
        for (auto it = custom_->names.crbegin(); it != custom_->names.crend(); ++it) {
            if (!it->trimmed().isEmpty() && !seen.contains(it->toCaseFolded())) {
                seen.insert(it->toCaseFolded());
                names.append(*it);
            }
        }
        return names;
    }

    const CustomPipes& Custom() const { return *custom_; }
    const DatabasePipes& Database() const { return *database_; }
    const QString& CustomPipeFile() const { return customPipeFile_; }

private:
    const std::vector<Downpipe>& DownpipesOf(const QString& pipeType) const {
        static const std::vector<Downpipe> kNone;
        const auto it = database_->downpipes.constFind(pipeType);
        return it == database_->downpipes.cend() ? kNone : *it;
    }

    QString customPipeFile_;
    std::shared_ptr<const DatabasePipes> database_;
    std::shared_ptr<const CustomPipes> custom_;
};

// The snapshot's own lookups throw where the catalogue's methods always did.
const PipeSeriesSnapshot& Checked(const PipeSeriesSnapshot& snapshot) {
    if (!snapshot.Database().fault.isEmpty())
        throw RainError(snapshot.Database().fault);
    if (!snapshot.Custom().unreadable.isEmpty())
        throw RainError(Error::Of(ErrorCode::PipeFileUnreadable, QString(),
                                  {snapshot.CustomPipeFile(), snapshot.Custom().unreadable}));
    return snapshot;
}

} // namespace

struct PipeCatalogue::State {
    std::mutex mutex;
    std::shared_ptr<const DatabasePipes> database;
    std::shared_ptr<const PipeSeriesSnapshot> current;
    bool forget = false;
};

PipeCatalogue::PipeCatalogue(PipeSources sources)
    : sources_(std::move(sources)), state_(std::make_unique<State>()) {}

PipeCatalogue::~PipeCatalogue() = default;

void PipeCatalogue::Reload() const {
    const std::lock_guard lock(state_->mutex);
    state_->forget = true;
}

std::shared_ptr<const PipeSeriesSource> PipeCatalogue::Current() const {
    State& s = *state_;
    const FileStamp stamp = StampOf(sources_.customPipeFile);
    const std::lock_guard lock(s.mutex);
    if (!s.database)
        s.database = ReadDatabasePipes(sources_.db);
    if (!s.current || s.forget || !(s.current->Custom().stamp == stamp)) {
        s.current = std::make_shared<const PipeSeriesSnapshot>(
            sources_.customPipeFile, s.database, ReadCustomPipes(sources_.customPipeFile, stamp));
        s.forget = false;
    }
    return s.current;
}

namespace {
const PipeSeriesSnapshot& SnapshotOf(const std::shared_ptr<const PipeSeriesSource>& source) {
    return static_cast<const PipeSeriesSnapshot&>(*source);
}
} // namespace

PipeDescriptor PipeCatalogue::Descriptor(const QString& name) const {
    return SnapshotOf(Current()).Series(name).ValueOrThrow();
}

QStringList PipeCatalogue::MaterialList() const {
    const auto current = Current();
    return Checked(SnapshotOf(current)).MaterialList();
}

QString PipeCatalogue::DefinitionFault(const QString& name, const PipeDescriptor& pipe,
                                       bool byInner) const {
    return SnapshotOf(Current()).DefinitionFault(name, pipe, byInner);
}

bool PipeCatalogue::ServesAsDownpipe(const QString& pipeType) const {
    return Current()->ServesAsDownpipe(pipeType);
}

void PipeCatalogue::SelectVerticalPipe(const QString& pipeType, double flow_ls, QString& sizeText,
                                       double& capacity_ls) const {
    const DownpipeChoice choice = Current()->SmallestDownpipe(pipeType, flow_ls);
    sizeText = choice.sizeText;
    capacity_ls = choice.capacity_ls;
}
