#pragma once

#include "models/calculation_model.h"
#include "models/file_folders.h"
#include "models/formula_choice.h"
#include "models/main_window_controls.h"
#include "storage/database/formula_database.h"
#include "storage/files/file_locations.h"
#include "storage/files/pipe_catalogue.h"
#include "storage/formulas/user_formula_file.h"

#include <QString>

#include <functional>
#include <memory>

class TextMetric;
class UserPrompts;

// Where the formula database comes from: a function that gives the path to open (empty and an
// error text on failure), and the pass phrase that opens it. The program passes the embedded
// database, which is read in place from the program's resources; tests write a small one of their
// own to a new file, which the model removes when it no longer needs it (removing the resource
// path does nothing).
struct FormulaDbSource {
    std::function<QString(QString* error)> writeToFile;
    QString passPhrase;
};

// The main window without the window: its life from creation to destruction. It owns the state of
// the whole run (controls, formula database connection, province/city/formula choice,
// calculation) and carries out the start-up in two phases, the restoring and saving of the last
// inputs and the clean-up at the end.
class MainWindowModel {
public:
    MainWindowModel(FileLocations locations, FormulaDbSource dbSource, UserPrompts& prompts,
                    const TextMetric& metric);
    ~MainWindowModel();
    MainWindowModel(const MainWindowModel&) = delete;
    MainWindowModel& operator=(const MainWindowModel&) = delete;

    // Window creation: moves pictures left by an update and writes the formula database to its
    // temporary file. Nothing is queried yet.
    void FormCreate();

    // The first idle moment: opens the database, builds the lists, applies mode 1, calculates,
    // then restores the last inputs and calculates again. False when the program must end (no
    // usable formula database); the reason has been shown, except for a database of another
    // version, which ends the program quietly.
    bool CompleteStartUp(bool restoreLastInputs = true);

    void LoadPipeMaterials();
    // After the pipe editor saved a series: the list takes up a new name, keeps the ditch kinds
    // of an outdoor mode and the chosen material, and the calculation uses the saved series.
    void ReloadPipeMaterials();
    void RestoreLastInputs();
    // Writes the controls into the settings file, but only once the last inputs have been
    // restored: a start-up that failed before that would write half-built lists over the user's
    // settings.
    void SaveLastInputs();
    bool LastInputsRestored() const { return lastInputsRestored_; }

    // A click on a mode button. The return-period list of a city whose formulas each hold for one
    // return period stays in step with EditRepeatYear, so the report never uses a P the list
    // does not show.
    void ModeButtonClick(int mode);
    // The return-period list: the chosen period goes into EditRepeatYear, then a calculation.
    void ComboBoxRepeatYearChange();

    // Shows the picture of the area a city's formulas apply to; set by the window.
    std::function<void(const QString& province, const QString& city)> showAreaPicture;

    // Window destruction: closes the database, saves the last inputs, deletes the database copy.
    void FormDestroy();

    MainWindowControls& Controls() { return controls_; }
    FormulaChoice& Choice() { return *choice_; }
    CalculationModel& Calculation() { return *calculation_; }
    FormulaDatabase& Database() { return database_; }
    // The user formula file, which remembers the encoding it was read in for writing back.
    UserFormulaFile& UserFormulas() { return userFormulaFile_; }
    const FileLocations& Locations() const { return locations_; }
    // Where the file dialogs of every window start, the last folder kept in the settings file.
    FileFolders& Folders() { return folders_; }
    // The pipe materials every calculation and tool of the window reads.
    const PipeCatalogue& Pipes() const;
    // Where they come from, for the pipe editor and the tools that make their own catalogue.
    const PipeSources& PipeFiles() const { return pipes_; }
    QString Caption() const { return caption_; }
    QString FormulaDbFile() const { return formulaDbFile_; }

    // The version of the program; the formula database must carry the same.
    static QString ProgramVersion() { return QString::fromLatin1(FormulaDatabase::ProgramVersion); }

private:
    void ShowError(const QString& text);
    void ReportUserFileProblems();
    // Sets a check box as a program does: its click handler runs only when the tick changes.
    void SetChecked(CheckBoxState& box, bool checked, const std::function<void()>& onClick);
    void ApplyMode(int mode);
    void KeepReturnPeriodListInStep();

    FileLocations locations_;
    FileFolders folders_;
    FormulaDbSource dbSource_;
    UserPrompts& prompts_;
    MainWindowControls controls_;
    FormulaDatabase database_;
    UserFormulaFile userFormulaFile_;
    PipeSources pipes_;
    std::unique_ptr<FormulaChoice> choice_;
    std::unique_ptr<CalculationModel> calculation_;
    QString formulaDbFile_;
    QString formulaDbWriteError_;
    QString caption_;
    QStringList reportedProblems_;
    QString reportedDecodeWarning_;
    bool lastInputsRestored_ = false;
};
