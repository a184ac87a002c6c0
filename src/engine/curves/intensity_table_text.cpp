#include "engine/curves/intensity_table_text.h"

#include "common/decimal_rounding.h"
#include "common/number_text.h"

#include <QJsonArray>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Columns of a terminal: a CJK character takes two.
qsizetype DisplayWidth(const QString& text) {
    qsizetype width = 0;
    for (const QChar ch : text)
        width += ch.unicode() >= 0x1100 ? 2 : 1;
    return width;
}

QString PadLeft(const QString& text, qsizetype width) {
    return QString(std::max<qsizetype>(0, width - DisplayWidth(text)), u' ') + text;
}

QString CsvField(const QString& text) {
    if (!text.contains(u',') && !text.contains(u'"') && !text.contains(u'\n'))
        return text;
    QString quoted = text;
    quoted.replace(u"\""_s, u"\"\""_s);
    return u'"' + quoted + u'"';
}

} // namespace

QString UnitText(IntensityUnit unit) {
    switch (unit) {
    case IntensityUnit::LSha:
        return u"L/s.ha"_s;
    case IntensityUnit::MmMin:
        return u"mm/min"_s;
    case IntensityUnit::MmH:
        return u"mm/h"_s;
    }
    return {};
}

std::optional<IntensityUnit> UnitFromText(const QString& text) {
    for (IntensityUnit unit : {IntensityUnit::LSha, IntensityUnit::MmMin, IntensityUnit::MmH})
        if (text.trimmed().compare(UnitText(unit), Qt::CaseInsensitive) == 0)
            return unit;
    return std::nullopt;
}

int UnitDecimals(IntensityUnit unit) {
    return unit == IntensityUnit::MmH ? 2 : 3;
}

QString CellText(const IntensityCell& cell, IntensityUnit unit) {
    if (!cell.HasValue())
        return {};
    return FormatDecimals(UnitDecimals(unit), cell.Value(unit));
}

QString SourceText(CellSource source) {
    switch (source) {
    case CellSource::None:
        return {};
    case CellSource::Formula:
        return u"formula"_s;
    case CellSource::Interval:
        return u"interval"_s;
    case CellSource::Interpolated:
        return u"interpolated"_s;
    case CellSource::Table:
        return u"table"_s;
    }
    return {};
}

QString IntensityTableText(const IntensityTable& table, IntensityUnit unit) {
    const QString corner = u"P(年)\\t(min)"_s;
    QList<QStringList> rows;
    QStringList header{corner};
    for (double t : table.durations_min)
        header.append(FormatG(t));
    rows.append(header);
    for (qsizetype r = 0; r < table.periods_y.size(); ++r) {
        QStringList row{FormatG(table.periods_y[r])};
        for (const IntensityCell& cell : table.cells[r]) {
            const QString text = CellText(cell, unit);
            row.append(text.isEmpty() ? u"-"_s : text);
        }
        rows.append(row);
    }
    QList<qsizetype> widths(header.size(), 0);
    for (const QStringList& row : rows)
        for (qsizetype c = 0; c < row.size(); ++c)
            widths[c] = std::max(widths[c], DisplayWidth(row[c]));

    QString out =
        table.province + u'-' + table.city + u" 暴雨强度查算表 q ("_s + UnitText(unit) + u")\n"_s;
    for (const QStringList& row : rows) {
        QString line = PadLeft(row[0], widths[0]);
        for (qsizetype c = 1; c < row.size(); ++c)
            line += PadLeft(row[c], widths[c] + 2);
        out += line + u'\n';
    }
    return out;
}

QString IntensityTableCsv(const IntensityTable& table, IntensityUnit unit, bool transposed) {
    const QString unitLabel = u"q("_s + UnitText(unit) + u") "_s;
    QString out;
    const auto line = [&out](const QStringList& fields) {
        QStringList quoted;
        for (const QString& f : fields)
            quoted.append(CsvField(f));
        out += quoted.join(u',') + u"\r\n"_s;
    };
    QStringList header;
    if (!transposed) {
        header.append(unitLabel + u"P(年)\\t(min)"_s);
        for (double t : table.durations_min)
            header.append(FormatG(t));
        line(header);
        for (qsizetype r = 0; r < table.periods_y.size(); ++r) {
            QStringList row{FormatG(table.periods_y[r])};
            for (const IntensityCell& cell : table.cells[r])
                row.append(CellText(cell, unit));
            line(row);
        }
        return out;
    }
    header.append(unitLabel + u"t(min)\\P(年)"_s);
    for (double p : table.periods_y)
        header.append(FormatG(p));
    line(header);
    for (qsizetype c = 0; c < table.durations_min.size(); ++c) {
        QStringList row{FormatG(table.durations_min[c])};
        for (const QList<IntensityCell>& cells : table.cells)
            row.append(CellText(cells[c], unit));
        line(row);
    }
    return out;
}

QJsonObject IntensityTableJson(const IntensityTable& table, IntensityUnit unit) {
    QJsonObject json;
    json[u"province"_s] = table.province;
    json[u"city"_s] = table.city;
    json[u"unit"_s] = UnitText(unit);
    QJsonArray durations;
    for (double t : table.durations_min)
        durations.append(t);
    json[u"durations_min"_s] = durations;
    QJsonArray rows;
    for (qsizetype r = 0; r < table.periods_y.size(); ++r) {
        QJsonArray q;
        QJsonArray how;
        for (const IntensityCell& cell : table.cells[r]) {
            q.append(cell.HasValue() ? QJsonValue(cell.Value(unit)) : QJsonValue());
            how.append(cell.HasValue() ? QJsonValue(SourceText(cell.source)) : QJsonValue());
        }
        QJsonObject row;
        row[u"P"_s] = table.periods_y[r];
        row[u"q"_s] = q;
        row[u"how"_s] = how;
        rows.append(row);
    }
    json[u"rows"_s] = rows;
    return json;
}
