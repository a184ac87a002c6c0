#include "models/network_window_model.h"

#include "common/number_text.h"
#include "common/rain_error.h"
#include "common/text_codec.h"
#include "engine/hydraulics/ditch_kinds.h"
#include "engine/network/network_limits.h"
#include "engine/network/network_table.h"
#include "models/design_intensity.h"
#include "storage/files/pipe_catalogue.h"

using namespace Qt::StringLiterals;
using namespace network_limits;

namespace {

QString Number(const std::optional<double>& value) {
    return value ? FormatG(*value) : QString();
}

QString Number(double value, bool blankIfZero = false) {
    return blankIfZero && value == 0 ? QString() : FormatG(value);
}

// Reads one row's cells by column, naming the first fault by table, row and column.
class RowReader {
public:
    RowReader(const QString& table, int row, const QStringList& headers, const QStringList& cells)
        : table_(table), row_(row), headers_(headers), cells_(cells) {}

    // An id or a name goes into files where a line break or another control character would
    // start a line of its own (a pasted cell may hold one), so neither is taken.
    QString Text(int column, bool required) {
        const QString text = cells_.value(column).trimmed();
        if (required && text.isEmpty())
            Fail(column, u"不能为空"_s);
        if (const std::optional<QChar> c = FirstControlCharacter(text))
            Refuse(Error::Of(
                ErrorCode::NetworkCellControlCharacter, headers_.value(column),
                {table_, QString::number(row_), headers_.value(column), CharacterCode(*c)}));
        return text;
    }
    std::optional<double> Optional(int column, const QuantityRange& range) {
        const QString text = cells_.value(column).trimmed();
        if (text.isEmpty())
            return std::nullopt;
        const std::optional<double> value = ParseNumber(text);
        if (!value)
            Fail(column, u"“%1” 不是数"_s.arg(text));
        else if (!range.Holds(*value))
            Refuse(Error::Of(
                ErrorCode::NetworkCellOutOfRange, headers_.value(column),
                {table_, QString::number(row_), headers_.value(column), text, RangeText(range)}));
        return value;
    }
    double Required(int column, const QuantityRange& range) {
        const std::optional<double> value = Optional(column, range);
        if (!value && cells_.value(column).trimmed().isEmpty())
            Fail(column, u"不能为空"_s);
        return value.value_or(0);
    }
    const std::optional<Error>& Fault() const { return fault_; }

private:
    void Fail(int column, const QString& why) {
        Refuse(Error::Message(
            u"%1第 %2 行「%3」%4"_s.arg(table_).arg(row_).arg(headers_.value(column), why)));
    }
    void Refuse(const Error& error) {
        if (!fault_)
            fault_ = error;
    }
    QString table_;
    int row_;
    const QStringList& headers_;
    const QStringList& cells_;
    std::optional<Error> fault_;
};

bool IsBlank(const QStringList& row) {
    for (const QString& cell : row)
        if (!cell.trimmed().isEmpty())
            return false;
    return true;
}

// The rows a design reads: blank ones left out, each cell trimmed, every row as wide as the
// table.
QList<QStringList> Filled(const QList<QStringList>& rows, qsizetype columns) {
    QList<QStringList> filled;
    for (const QStringList& row : rows) {
        if (IsBlank(row))
            continue;
        QStringList cells;
        for (qsizetype c = 0; c < columns; ++c)
            cells << row.value(c).trimmed();
        filled << cells;
    }
    return filled;
}

bool IsOutfallMark(const QString& text) {
    static const QStringList yes{u"是"_s, u"出水口"_s, u"outfall"_s, u"yes"_s,
                                 u"y"_s,  u"true"_s,   u"1"_s};
    return yes.contains(text.trimmed().toLower());
}

} // namespace

QStringList NetworkWindowModel::NodeHeaders() {
    return {u"井号"_s,   u"地面标高(m)"_s,      u"X(m)"_s, u"Y(m)"_s, u"固定管内底标高(m)"_s,
            u"出水口"_s, u"最低管内底标高(m)"_s};
}

QStringList NetworkWindowModel::PipeHeaders() {
    return {u"管段编号"_s,  u"起点"_s,     u"终点"_s,          u"管长(m)"_s,      u"汇水面积(ha)"_s,
            u"径流系数"_s,  u"材质"_s,     u"附加流量(L/s)"_s, u"固定管径(mm)"_s, u"固定坡度(‰)"_s,
            u"沟底宽(m)"_s, u"边坡系数"_s, u"粗糙系数"_s};
}

QList<QStringList> NetworkWindowModel::NodeTexts(const Network& network) {
    QList<QStringList> rows;
    for (const NetworkNode& n : network.nodes)
        rows.append({n.id, Number(n.ground_m), Number(n.x_m), Number(n.y_m),
                     Number(n.fixedInvert_m), n.outfall ? u"是"_s : QString(),
                     Number(n.lowestInvert_m)});
    return rows;
}

QList<QStringList> NetworkWindowModel::PipeTexts(const Network& network) {
    QList<QStringList> rows;
    for (const NetworkPipe& p : network.pipes) {
        const bool ditch = IsDitch(p.material);
        rows.append({p.id, p.from, p.to, Number(p.length_m), Number(p.area_ha), Number(p.runoff),
                     p.material, Number(p.addedFlow_ls, true), Number(p.fixedDiameter_mm),
                     Number(p.fixedSlope_permille), ditch ? Number(p.ditchWidth_m) : QString(),
                     ditch ? Number(p.ditchSideSlope) : QString(),
                     ditch ? Number(p.ditchRoughness) : QString()});
    }
    return rows;
}

Result<Network> NetworkWindowModel::NetworkFromTexts(const QList<QStringList>& nodes,
                                                     const QList<QStringList>& pipes,
                                                     const NetworkDesignSettings& settings) {
    Network network;
    network.settings = settings;
    const QStringList nodeHeaders = NodeHeaders(), pipeHeaders = PipeHeaders();
    for (qsizetype i = 0; i < nodes.size(); ++i) {
        if (IsBlank(nodes[i]))
            continue;
        RowReader r(u"检查井表"_s, int(i + 1), nodeHeaders, nodes[i]);
        NetworkNode n;
        n.id = r.Text(0, true);
        n.ground_m = r.Required(1, kGround);
        n.x_m = r.Optional(2, kCoordinate);
        n.y_m = r.Optional(3, kCoordinate);
        n.fixedInvert_m = r.Optional(4, kInvert);
        n.outfall = IsOutfallMark(r.Text(5, false));
        n.lowestInvert_m = r.Optional(6, kInvert);
        if (r.Fault())
            return *r.Fault();
        network.nodes << n;
    }
    for (qsizetype i = 0; i < pipes.size(); ++i) {
        if (IsBlank(pipes[i]))
            continue;
        RowReader r(u"管段表"_s, int(i + 1), pipeHeaders, pipes[i]);
        NetworkPipe p;
        p.id = r.Text(0, true);
        p.from = r.Text(1, true);
        p.to = r.Text(2, true);
        p.length_m = r.Optional(3, kLength);
        p.area_ha = r.Required(4, kArea);
        p.runoff = r.Required(5, kRunoff);
        p.material = r.Text(6, true);
        p.addedFlow_ls = r.Optional(7, kAddedFlow).value_or(0);
        p.fixedDiameter_mm = r.Optional(8, kDiameter);
        p.fixedSlope_permille = r.Optional(9, kSlope);
        p.ditchWidth_m = r.Optional(10, kDitchWidth).value_or(0);
        p.ditchSideSlope = r.Optional(11, kDitchSideSlope).value_or(0);
        p.ditchRoughness = r.Optional(12, kRoughness).value_or(0);
        if (r.Fault())
            return *r.Fault();
        network.pipes << p;
    }
    return network;
}

void NetworkWindowModel::RevertToSaved() {
    file_ = saved_.file;
    path_ = saved_.path;
    ForgetDesign();
}

bool NetworkWindowModel::DiffersFromSaved(const QList<QStringList>& nodes,
                                          const QList<QStringList>& pipes) const {
    const NetworkFile& saved = saved_.file;
    if (path_ != saved_.path || file_.province != saved.province || file_.city != saved.city ||
        file_.formula != saved.formula || file_.mainFormulaFirst != saved.mainFormulaFirst ||
        !(file_.network.settings == saved.network.settings))
        return true;
    const qsizetype nodeColumns = NodeHeaders().size(), pipeColumns = PipeHeaders().size();
    return Filled(nodes, nodeColumns) != Filled(NodeTexts(saved.network), nodeColumns) ||
           Filled(pipes, pipeColumns) != Filled(PipeTexts(saved.network), pipeColumns);
}

Status NetworkWindowModel::Design(FormulaDatabase& db, const UserFormulaEntries& user,
                                  const FormulaStore& store, const PipeCatalogue& pipes) {
    // Whatever the calculation or the table's formatting throws is this design's refusal: left
    // to the window's event loop it would end the program.
    try {
        return DesignOnce(db, user, store, pipes);
    } catch (const RainError& e) {
        ForgetDesign();
        return Error::Of(ErrorCode::NetworkCalculationFault, QString(), {e.message()});
    }
}

Status NetworkWindowModel::DesignOnce(FormulaDatabase& db, const UserFormulaEntries& user,
                                      const FormulaStore& store, const PipeCatalogue& pipes) {
    ForgetDesign();
    formulas_.clear();
    notices_.clear();
    pickNotices_.clear();
    if (file_.province.isEmpty() || file_.city.isEmpty())
        return Error::Message(u"还没有选择省和城市"_s);
    const NetworkDesignSettings& s = file_.network.settings;
    if (auto refused = ReturnPeriodFault(file_.city, s.returnPeriod_y))
        return *refused;
    Result<std::unique_ptr<DesignIntensity>> intensity =
        DesignIntensity::For(db, user, store, pipes, file_.province, file_.city, file_.formula,
                             file_.mainFormulaFirst, s.returnPeriod_y, s.t1_min);
    if (!intensity)
        return intensity.error();
    Result<NetworkDesign> design =
        DesignNetwork(file_.network, (*intensity)->Function(), *pipes.Current());
    if (!design)
        return design.error();
    rows_ = NetworkTableRows(file_.network, *design);
    design_ = std::move(*design);
    formulas_ = (*intensity)->FormulasUsed();
    notices_ = (*intensity)->RangeNotices();
    pickNotices_ = (*intensity)->PickNotices();
    return {};
}
