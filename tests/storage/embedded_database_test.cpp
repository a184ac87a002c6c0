#include "common/build_config.h"
#include "common/number_text.h"
#include "common/rain_error.h"
#include "csv_reader.h"
#include "storage/embedded/embedded_database.h"
#include "storage/database/formula_database.h"
#include "engine/formula/formula_texts.h"
#include "engine/formula/intensity_helpers.h"
#include "engine/formula/tformula.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

const QString kDefaultPassPhrase = u"雨水计算K7M2X9PLWQ4天地人R85Tt3377451R"_s;

// The records of a file of data/, header first.
QList<CsvRecord> DataCsv(const QString& table) {
    QFile file(QString::fromUtf8(RAINDESK_DATA_DIR) + u"/"_s + table + u".csv"_s);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + table.toStdString());
    const CsvParseResult csv = ParseCsv(QString::fromUtf8(file.readAll()));
    if (csv.error)
        throw std::runtime_error(csv.error->message.toStdString());
    return csv.records;
}

// The database as the program sees it: the resource opened where it lies.
class EmbeddedDatabase : public testing::Test {
protected:
    void SetUp() override {
        QString error;
        path_ = EmbeddedDatabasePath(&error);
        ASSERT_FALSE(path_.isEmpty()) << error.toStdString();
        const auto openError = db_.Open(path_, FormulaDbPassword());
        ASSERT_FALSE(openError) << openError->message.toStdString();
    }
    void TearDown() override { db_.Close(); }

    QString path_;
    FormulaDatabase db_;
};

// A copy on disk would be left behind by a kill during start-up; the database is read from the
// program's memory instead, with every query and the pass phrase working as on a file.
TEST(EmbeddedDatabaseInMemory, NothingIsWrittenToTheTemporaryFolderOrBesideIt) {
    QTemporaryDir temp;
    const QByteArray oldTemp = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(temp.path()));
    const QString path = EmbeddedDatabasePath(nullptr);
    FormulaDatabase db;
    const auto error = db.Open(path, FormulaDbPassword());
    const QStringList provinces = error ? QStringList() : db.SelectProvinces();
    const QStringList left =
        QDir(temp.path())
            .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    db.Close();
    qputenv("TMPDIR", oldTemp);
    ASSERT_FALSE(error) << error->message.toStdString();
    EXPECT_TRUE(provinces.contains(u"北京"_s));
    EXPECT_EQ(left, QStringList());
    EXPECT_EQ(path, QString::fromUtf16(kEmbeddedDatabaseResource));
}

TEST_F(EmbeddedDatabase, VersionDateAndCountMatchData) {
    const QList<CsvRecord> options = DataCsv(u"options"_s);
    ASSERT_EQ(options.size(), 3);
    EXPECT_EQ(options[1].fields[1], QLatin1String(BuildConfig::kProgramVersion));
    EXPECT_EQ(db_.LastUpdateText(), options[2].fields[1]);
    EXPECT_EQ(db_.FormulaCountText(), QString::number(DataCsv(u"storm"_s).size() - 1));
}

TEST(EmbeddedDatabasePassPhrase, IsTheDefaultUnlessConfigured) {
    if (FormulaDbPassword() != kDefaultPassPhrase)
        GTEST_SKIP() << "built with a pass phrase of its own";
    EXPECT_EQ(FormulaDbPassword().size(), 31); // the CJK characters are one unit each
}

TEST(EmbeddedDatabasePassPhrase, WrongOneFailsWithTheEnginesMessage) {
    const QString path = EmbeddedDatabasePath(nullptr);
    ASSERT_FALSE(path.isEmpty());
    FormulaDatabase db;
    const auto error = db.Open(path, FormulaDbPassword() + u"x"_s);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind, FormulaDbOpenError::Kind::ConnectFailed);
    EXPECT_EQ(error->message, u"数据库文件已加密或不是数据库文件（file is encrypted or is not a database）"_s);
    EXPECT_EQ(error->error.code, ErrorCode::DatabaseNotADatabase);
    EXPECT_FALSE(db.IsOpen());
}

TEST_F(EmbeddedDatabase, ProvincialCapitalsAndMunicipalitiesOfTheDataAreListed) {
    struct Place {
        QString province;
        QStringList cities;
    };
    const QList<Place> places = {
        // Zoned municipalities and cities: one entry per zone.
        {u"北京"_s, {u"北京[I区]"_s, u"北京[II区]"_s}},
        {u"天津"_s, {u"天津[I区]"_s, u"天津[II区]"_s, u"天津[III区]"_s, u"天津[IV区]"_s}},
        {u"江苏"_s, {u"南京[江南]"_s, u"南京[江北]"_s, u"常州"_s}},
        {u"广西"_s, {u"南宁"_s}},
        {u"海南"_s, {u"海口"_s}},
        // One entry per zone of the city's formulas.
        {u"广东"_s,
         {u"广州[中心城区]"_s, u"广州[花都区]"_s, u"广州[番禺区]"_s, u"广州[增城区]"_s,
          u"广州[从化区]"_s, u"广州[黄埔区]"_s}},
        // The municipality's entries are its districts; these are the main city's.
        {u"重庆"_s,
         {u"渝中区"_s, u"沙坪坝区"_s, u"九龙坡区"_s, u"大渡口区"_s, u"北碚区"_s, u"巴南区"_s,
          u"南岸区"_s, u"渝北区"_s, u"江北区"_s}},
    };
    const QStringList provinces = db_.SelectProvinces();
    for (const Place& place : places) {
        EXPECT_TRUE(provinces.contains(place.province)) << place.province.toStdString();
        QStringList cities;
        for (const DbRow& row : db_.SelectCityIds(place.province))
            cities.append(row.Text(u"city"_s));
        for (const QString& city : place.cities) {
            EXPECT_TRUE(cities.contains(city)) << city.toStdString();
            EXPECT_FALSE(db_.SelectCityFormulas(city, place.province).isEmpty())
                << city.toStdString();
        }
    }
}

TEST_F(EmbeddedDatabase, RoofAndOutdoorDefaultPipesAreFourthAndEighth) {
    const DbRows pipes = db_.SelectPipes();
    ASSERT_GE(pipes.size(), 8);
    EXPECT_EQ(pipes[3].Text(u"PipeName"_s), u"PVC-U排水管"_s);
    EXPECT_EQ(pipes[7].Text(u"PipeName"_s), u"HDPE双壁波纹管"_s);
    for (const DbRow& pipe : pipes) {
        const QString name = pipe.Text(u"PipeName"_s);
        const QStringList nominal = pipe.Text(u"Diamter"_s).split(u'|');
        const QStringList inner = pipe.Text(u"InnerDiamter"_s).split(u'|');
        EXPECT_EQ(nominal.size(), inner.size()) << name.toStdString();
        for (const QString& size : nominal + inner)
            EXPECT_TRUE(ParseNumber(size).value_or(0) > 0) << name.toStdString();
        EXPECT_GT(pipe.Real(u"CrudeRadio"_s), 0) << name.toStdString();
    }
}

// Faults the program would only meet at run time, in the middle of a calculation.
TEST_F(EmbeddedDatabase, FormulaRowsAreWellFormed) {
    // One condition item: P or T, a comparison, a number from the third character on.
    const QRegularExpression item(u"^[PT](=|>|≥|<|≤)(.+)$"_s);
    for (const DbRow& row : db_.Query(u"SELECT * FROM storm"_s)) {
        const std::string id = row.Text(u"id"_s).toStdString();
        EXPECT_LT(row.Integer(u"id"_s), 50000) << id; // user formulas start at 50001
        const qint64 type = row.Integer(u"type"_s);
        EXPECT_NE(type & 0x30, 0) << id;
        EXPECT_NE(type & 0x300, 0) << id;
        EXPECT_NE(type & 0x3, 0) << id;

        // Expressions of P are evaluated only when a1, b and n all hold one; a lone one would
        // reach the evaluator with P in it.
        int expressions = 0;
        for (const QString& column : {u"a1"_s, u"b"_s, u"n"_s})
            expressions += row.Text(column).contains(u'(');
        EXPECT_TRUE(expressions == 0 || expressions == 3) << id;
        if (expressions == 0) {
            for (const QString& column : {u"a1"_s, u"c"_s, u"b"_s, u"n"_s})
                EXPECT_TRUE(ParseNumber(row.Text(column))) << id << " " << column.toStdString();
        }

        const QString condition = row.Text(u"condition"_s);
        if (condition.isEmpty())
            continue;
        for (const QString& part : condition.split(u'|')) {
            const auto match = item.match(part.toUpper());
            ASSERT_TRUE(match.hasMatch()) << id << " " << part.toStdString();
            EXPECT_TRUE(ParseNumber(match.captured(2))) << id << " " << part.toStdString();
        }
    }
}

TEST_F(EmbeddedDatabase, AutomaticCitiesHaveWhatTheirProcedureNeeds) {
    const DbRows autoCities = db_.Query(u"SELECT * FROM autocity"_s);
    EXPECT_FALSE(autoCities.isEmpty());
    for (const DbRow& autoCity : autoCities) {
        const QString city = autoCity.Text(u"city"_s);
        const DbRows formulas = db_.SelectCityFormulas(city, autoCity.Text(u"province"_s));
        EXPECT_FALSE(formulas.isEmpty()) << city.toStdString();
        const qint64 calcType = autoCity.Integer(u"calc_type"_s);
        EXPECT_GE(calcType, 1);
        EXPECT_LE(calcType, 6);
        // Interpolation and the return-period list read a bare "P=" and a number.
        if (calcType == 1 || calcType == 4) {
            for (const DbRow& formula : formulas) {
                const QString condition = formula.Text(u"condition"_s);
                EXPECT_TRUE(condition.startsWith(u"P="_s) && ParseNumber(condition.mid(2)))
                    << city.toStdString() << " " << condition.toStdString();
            }
        }
        const DbRows table = db_.Query(u"SELECT * FROM substorm WHERE autocityid = ?1"_s,
                                       {autoCity.Integer(u"autocityid"_s)});
        EXPECT_EQ(calcType == 3, !table.isEmpty()) << city.toStdString();
    }
    // Every tabulated value belongs to a city, is in L/(s·ha) and is plausible.
    EXPECT_EQ(db_.Query(u"SELECT count(*) AS n FROM substorm WHERE autocityid NOT IN "
                        u"(SELECT autocityid FROM autocity) OR type <> 16 OR storm <= 0 "
                        u"OR storm > 1000"_s)[0]
                  .Integer(u"n"_s),
              0);
}

TFormulaObject FormulaOf(const DbRow& row) {
    TFormulaObject formula;
    formula.Formula_Type = qint32(row.Integer(u"type"_s));
    formula.a1 = row.Text(u"a1"_s);
    formula.c = row.Text(u"c"_s);
    formula.a1c = row.Text(u"a1c"_s);
    formula.b = row.Text(u"b"_s);
    formula.n = row.Text(u"n"_s);
    return formula;
}

// The intensity of a database formula as a calculation computes it: the formula compiled once,
// expression parameters evaluated to their five-decimal texts first where it has them, the
// formula built from those and compiled, and the computation evaluated for P and t. The texts of
// the parameters go along, as the report shows them.
double EvaluateLikeTheProgram(const CompiledCityFormula& compiled, const TFormulaObject& formula,
                              double P, double t, QString* parameters = nullptr) {
    if (!HasParameterExpressions(formula))
        return compiled.Intensity().Evaluate(P, t);
    TFormulaObject derived = formula;
    for (size_t i = 0; i < FormulaParameters.size(); ++i) {
        if (const auto& expression = compiled.Parameter(i)) {
            derived.*FormulaParameters[i] = expression->Evaluate(P, t);
            if (parameters)
                *parameters += derived.*FormulaParameters[i] + u" "_s;
        }
    }
    BuildFormulaTexts(derived);
    return CompiledFormula(derived.A_计算公式, CompiledFormula::Variables::TThenP).Evaluate(P, t);
}

// The same by the route before formulas were compiled: P and t written into every text, and every
// text read at every evaluation.
double EvaluateByText(const TFormulaObject& formula, double P, double t, QString* parameters) {
    TFormulaObject derived = formula;
    if (HasParameterExpressions(formula)) {
        for (size_t i = 0; i < FormulaParameters.size(); ++i) {
            if (ParameterIsEvaluated(formula, i)) {
                QString& parameter = derived.*FormulaParameters[i];
                parameter = EvaluateParameterExpressionByText(parameter, P, t);
                *parameters += parameter + u" "_s;
            }
        }
    }
    BuildFormulaTexts(derived);
    return EvaluateComputationByText(derived.A_计算公式, P, t);
}

// The parameter texts and the exact bits of the intensity, or the message.
template <typename Evaluation> std::string Outcome(Evaluation evaluate) {
    QString parameters;
    try {
        const double value = evaluate(&parameters);
        char text[64];
        std::snprintf(text, sizeof text, "%a", value);
        return parameters.toStdString() + text;
    } catch (const RainError& e) {
        return parameters.toStdString() + "error: " + e.message().toStdString();
    }
}

// Every formula of the database over a grid of P and t, the usual values and some that no input
// check lets through: compiling changes no digit of any parameter, no bit of any intensity and no
// error.
TEST_F(EmbeddedDatabase, CompiledFormulasGiveTheDoublesOfTheTextRoute) {
    const double periods[] = {0, 0.1 + 0.2, 0.5, 1, 2, 3, 5, 10, 20, 30, 50, 100, -1};
    const double durations[] = {0, 1, 2.5, 5, 10, 12.7, 15, 20, 30, 45, 60, 90, 120, 180, 1e-5};
    int values = 0;
    int expressions = 0;
    for (const DbRow& row : db_.Query(u"SELECT * FROM storm"_s)) {
        const TFormulaObject formula = FormulaOf(row);
        const CompiledCityFormula compiled(formula);
        expressions += HasParameterExpressions(formula);
        for (const double P : periods) {
            for (const double t : durations) {
                const std::string outcome = Outcome([&](QString* parameters) {
                    return EvaluateLikeTheProgram(compiled, formula, P, t, parameters);
                });
                EXPECT_EQ(outcome, Outcome([&](QString* parameters) {
                              return EvaluateByText(formula, P, t, parameters);
                          }))
                    << "id " << row.Text(u"id"_s).toStdString() << " P=" << P << " t=" << t;
                values += outcome.find("error") == std::string::npos;
            }
        }
    }
    // Most are values, and the formulas with expression parameters were among them.
    EXPECT_GT(values, 30000);
    EXPECT_GT(expressions, 0);
}

// Every formula against the value its source data gives at its check point.
TEST_F(EmbeddedDatabase, EveryFormulaGivesItsCheckValue) {
    QHash<QString, DbRow> formulas;
    for (const DbRow& row : db_.Query(u"SELECT * FROM storm"_s))
        formulas.insert(row.Text(u"id"_s), row);

    const QList<CsvRecord> checks = DataCsv(u"storm_check"_s);
    ASSERT_EQ(checks[0].fields, (QStringList{u"id"_s, u"P"_s, u"t"_s, u"q"_s, u"unit"_s}));
    // A formula in mm/min read as L/(s·ha) would be off by a factor of 167 with the right digits.
    const QHash<QString, qint64> unitCodes = {
        {u"L/(s·ha)"_s, 0x10}, {u"mm/min"_s, 0x20}, {u"mm/h"_s, 0x30}};
    EXPECT_EQ(checks.size() - 1, formulas.size());
    for (qsizetype i = 1; i < checks.size(); ++i) {
        const QStringList& check = checks[i].fields;
        const auto found = formulas.constFind(check[0]);
        ASSERT_NE(found, formulas.constEnd()) << "no formula " << check[0].toStdString();
        const double P = ParseNumberOrThrow(check[1]);
        const double t = ParseNumberOrThrow(check[2]);
        const double expected = ParseNumberOrThrow(check[3]);
        const std::string where = "id " + check[0].toStdString() +
                                  " at P=" + check[1].toStdString() +
                                  " t=" + check[2].toStdString();
        EXPECT_TRUE(FormulaConditionsHold(found->Text(u"condition"_s), P, t)) << where;
        EXPECT_EQ(found->Integer(u"type"_s) & 0x30, unitCodes.value(check[4], -1)) << where;
        // The check value has 3 decimals; 1e-4 leaves room for the program's own rounding of
        // evaluated parameters to 5 decimals and its e of 2.71828.
        const TFormulaObject formula = FormulaOf(*found);
        EXPECT_NEAR(EvaluateLikeTheProgram(CompiledCityFormula(formula), formula, P, t), expected,
                    std::max(1e-4 * expected, 0.0005))
            << where;
    }
}

} // namespace
