#pragma once

#include "engine/network/network_design.h"
#include "storage/files/network_file.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class FormulaDatabase;
class FormulaStore;
class PipeCatalogue;
struct UserFormulaEntries;

// What the network window shows and keeps: the network file being edited (its tables as text,
// as the engineer types or pastes them), the file's path, and the last design with the formulas
// it used. The tables become a network only when it is designed or saved, so that a half-typed
// row is never refused while it is being typed.
class NetworkWindowModel {
public:
    // The headers of the two tables, names the table import reads back.
    static QStringList NodeHeaders();
    static QStringList PipeHeaders();
    // A network as the two tables show it.
    static QList<QStringList> NodeTexts(const Network& network);
    static QList<QStringList> PipeTexts(const Network& network);
    // The tables as a network; a bad cell named by its table, row and column.
    static Result<Network> NetworkFromTexts(const QList<QStringList>& nodes,
                                            const QList<QStringList>& pipes,
                                            const NetworkDesignSettings& settings);

    NetworkFile& File() { return file_; }
    const NetworkFile& File() const { return file_; }
    const QString& Path() const { return path_; }
    void SetPath(const QString& path) { path_ = path; }
    // The file as it was last opened or saved (a new window's empty one until then): 丢弃 goes
    // back to it, so that the discarded edits are not there when the window opens again.
    void KeepAsSaved() { saved_ = {file_, path_}; }
    void RevertToSaved();
    // Whether the tables as shown, with the file's place and settings, differ from the file as
    // last opened or saved: a value typed and deleted again is no change. Blank rows and the
    // spaces around a cell count for nothing, as they do in a design.
    bool DiffersFromSaved(const QList<QStringList>& nodes, const QList<QStringList>& pipes) const;

    // Designs the file's network at its city, formula and settings. The design and the formulas
    // used are kept on success; a refusal clears them and comes back.
    Status Design(FormulaDatabase& db, const UserFormulaEntries& user, const FormulaStore& store,
                  const PipeCatalogue& pipes);
    const std::optional<NetworkDesign>& LastDesign() const { return design_; }
    // The hydraulic table of the last design, a row a pipe in the design's order.
    const QList<QStringList>& ResultRows() const { return rows_; }
    const QStringList& FormulasUsed() const { return formulas_; }
    // Lines telling of intensities taken outside a formula's stated range, if any.
    const QStringList& RangeNotices() const { return notices_; }
    // What the formula pick set aside (a pick the automatic choice overrides), if anything.
    const QStringList& PickNotices() const { return pickNotices_; }
    void ForgetDesign() {
        design_.reset();
        rows_.clear();
    }

private:
    Status DesignOnce(FormulaDatabase& db, const UserFormulaEntries& user,
                      const FormulaStore& store, const PipeCatalogue& pipes);

    NetworkFile file_;
    QString path_;
    struct Saved {
        NetworkFile file;
        QString path;
    } saved_;
    std::optional<NetworkDesign> design_;
    QList<QStringList> rows_;
    QStringList formulas_;
    QStringList notices_;
    QStringList pickNotices_;
};
