#pragma once

#include "common/build_config.h"
#include "common/rain_error.h"
#include "storage/database/formula_database.h"
#include "storage/database/formula_database_writer.h"

#include <QTemporaryDir>

#include <memory>

// A small formula database of a test's own, in a temporary folder, opened read-only like the
// embedded one. Fill it through writer(), then call Open().
class TestFormulaDb {
public:
    // A raw 256-bit key ("x'" and 64 hex digits) rather than a pass phrase: the cipher takes it as
    // the key itself and skips the key derivation, which would cost a fifth of a second for every
    // database a test makes and opens. The program's own database keeps its pass phrase.
    static inline const QString kPassPhrase =
        QStringLiteral("x'2DD29CA851E7B56E4697B0E1F08507293D761A05CE4D1B628663F411A8086D99'");

    TestFormulaDb() : path_(dir_.filePath(QStringLiteral("storm.db"))) {
        writer_ = std::make_unique<FormulaDatabaseWriter>(path_, kPassPhrase);
        writer_->Insert(
            QStringLiteral("options"), {QStringLiteral("name"), QStringLiteral("value")},
            {QStringLiteral("version"), QString::fromLatin1(BuildConfig::kProgramVersion)});
        writer_->Insert(QStringLiteral("options"),
                        {QStringLiteral("name"), QStringLiteral("value")},
                        {QStringLiteral("updated"), QStringLiteral("2026-12-01")});
    }

    FormulaDatabaseWriter& writer() { return *writer_; }

    // A formula row: id, province, city, type, a1, c, a1c, b, n, title, condition, prior.
    void AddStorm(int id, const QString& province, const QString& city, int type, const QString& a1,
                  const QString& c, const QString& a1c, const QString& b, const QString& n,
                  const QString& title = QString(), const QString& condition = QString(),
                  double prior = 0, const QString& hide = QString(),
                  const QString& area = QString(), const QString& source = QString()) {
        writer_->Insert(QStringLiteral("storm"),
                        {QStringLiteral("id"), QStringLiteral("province"), QStringLiteral("city"),
                         QStringLiteral("type"), QStringLiteral("a1"), QStringLiteral("c"),
                         QStringLiteral("a1c"), QStringLiteral("b"), QStringLiteral("n"),
                         QStringLiteral("title"), QStringLiteral("condition"),
                         QStringLiteral("prior"), QStringLiteral("hide"), QStringLiteral("area"),
                         QStringLiteral("source")},
                        {id, province, city, type, a1, c, a1c, b, n, title, condition, prior,
                         hide.isNull() ? QVariant() : QVariant(hide), area, source});
    }

    void AddAutoCity(int autocityid, const QString& province, const QString& city, int calcType,
                     const QString& deleted = QString()) {
        writer_->Insert(QStringLiteral("autocity"),
                        {QStringLiteral("autocityid"), QStringLiteral("province"),
                         QStringLiteral("city"), QStringLiteral("calc_type"),
                         QStringLiteral("deleted")},
                        {autocityid, province, city, calcType,
                         deleted.isNull() ? QVariant() : QVariant(deleted)});
    }

    void AddSubStorm(int autocityid, int repeatYear, int stormTime, int type, double storm) {
        writer_->Insert(QStringLiteral("substorm"),
                        {QStringLiteral("autocityid"), QStringLiteral("repeatyear"),
                         QStringLiteral("stormtime"), QStringLiteral("type"),
                         QStringLiteral("storm")},
                        {autocityid, repeatYear, stormTime, type, storm});
    }

    void AddPipe(const QString& name, const QString& type, const QString& nominal,
                 const QString& inner, const QString& prefix, double roughness) {
        writer_->Insert(QStringLiteral("pipe"),
                        {QStringLiteral("PipeName"), QStringLiteral("PipeType"),
                         QStringLiteral("Diamter"), QStringLiteral("InnerDiamter"),
                         QStringLiteral("Prefix"), QStringLiteral("CrudeRadio")},
                        {name, type, nominal, inner, prefix, roughness});
    }

    void AddVerticalPipe(const QString& pipeType, const QString& diameter, const QString& prefix,
                         double flow_ls) {
        writer_->Insert(QStringLiteral("Table_G"),
                        {QStringLiteral("pipename"), QStringLiteral("diameter"),
                         QStringLiteral("pre"), QStringLiteral("flow")},
                        {pipeType, diameter, prefix, flow_ls});
    }

    // Finishes writing and opens the database; the connection lives as long as this object.
    FormulaDatabase& Open() {
        if (writer_) {
            writer_->Finish();
            writer_.reset();
        }
        if (!db_.IsOpen()) {
            if (auto error = db_.Open(path_, kPassPhrase))
                throw RainError(QStringLiteral("test database: ") + error->message);
        }
        return db_;
    }

    QString path() const { return path_; }

private:
    QTemporaryDir dir_;
    QString path_;
    std::unique_ptr<FormulaDatabaseWriter> writer_;
    FormulaDatabase db_;
};
