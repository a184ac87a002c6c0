#pragma once

#include "models/add_modify_formula_model.h"
#include "models/formula_table_model.h"
#include "models/main_window_model.h"
#include "ui/font_text_metric.h"
#include "ui/widget_prompts.h"

#include <QHash>
#include <QMainWindow>
#include <QPointer>

#include <functional>
#include <optional>

class ControlBindings;
struct FittedFormulaDraft;
class FittingScrollArea;
class HelpWindow;
class FormulaPanel;
class OnlineServices;
class QAction;
class QCheckBox;
class QCompleter;
class QStringListModel;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;
class QSplitter;
class QToolButton;
class QUrl;
class SegmentPanel;
class TFormAbout;
class TFormAddModifyFormula;
class TFormAreaDefine;
class TFormMyHint;
class TFormPipeCalc;
class TFormPipeInfo;

// The web addresses and the help document the help menu and About open; kept in the settings
// file so a deployment can point them elsewhere.
struct WebSettings {
    QString webSite;
    QString cityList;
    QString discussionGroup;
    QString helpDocumentPattern;
};

// TFormStormCalc: the main window. It renders MainWindowControls and forwards every event to
// the models; the models decide, the window only shows.
class TFormStormCalc : public QMainWindow {
    Q_OBJECT
public:
    TFormStormCalc(FileLocations locations, FormulaDbSource dbSource, QWidget* parent = nullptr);
    ~TFormStormCalc() override;

    MainWindowModel& Model() { return model_; }
    WidgetPrompts& Prompts() { return prompts_; }
    SegmentPanel& Segments() { return *Panel_CalcDetail; }
    bool StartUpDone() const { return startUpDone_; }
    const WebSettings& Web() const { return web_; }
    // The update window and formula sharing.
    OnlineServices& Online() { return *online_; }

    // Shows the state of the models.
    void Render();
    // The program's name, and the data file of the detailed calculation with * when it has
    // unsaved changes.
    void ShowTitle();

    // Saves the typeset formula as a picture: 1 BMP, 2 JPG, 3 PNG.
    void SavePicture(int fileType);
    void ShowHint(QToolButton* button);
    void ShowAbout();
    // The manual in the help window, at what it says of `focus` (F1).
    void OpenHelpFor(QWidget* focus);
    HelpWindow* Help() const;
    // A web address in the user's browser; where none can be started, the address in a
    // message the user can copy from.
    void OpenWebAddress(const QString& address);
    void SetUrlOpener(std::function<bool(const QUrl&)> open) { openUrl_ = std::move(open); }

    // The tools menu (1 rain-pipe tool, 2 open-ditch tool) and the pipe parameter editor, each
    // opened modally with the values of this window.
    void SmallToolClick(int tag);
    void menu_PipeInfoClick();
    // The formula editor: 1 adds a formula, 2 modifies the selected one; and 删除公式.
    void buttonAddClick(int tag);
    // The editor opened to add a fitted formula, filled in with it.
    void AddFittedFormula(const FittedFormulaDraft& draft);
    void Menu_DelCurrentFormulaClick();
    AddModifyFormulaModel& FormulaEditor() { return *formulaEditor_; }
    // 导出公式表… and 导入公式表… of the edit menu: each asks for its file; the import shows
    // its preview and writes only on 确定.
    void ExportFormulaTableClick();
    void ImportFormulaTableClick();
    FormulaTableModel& FormulaTables() { return *formulaTables_; }

    // What decides where the inputs of the grid stand.
    struct InputArrangement {
        bool detailed; // the detailed mode: the material takes the place of the area row
        bool ditch;    // a ditch: its width and roughness take the place of k and the hanging slope
        bool trapezoid;  // a trapezoidal ditch also has its side slope
        bool flowK;      // the roof modes have the flow factor k
        bool hanging;    // the roof mode with several outlets has the hanging pipe's slope
        bool inner;      // a pipe may be worked on its inner diameter
        bool listPeriod; // a city with tabulated periods chooses P from a list
        bool operator==(const InputArrangement&) const = default;
    };

Q_SIGNALS:
    // The start-up at the first idle moment is over; false when the program has to end.
    void startUpFinished(bool started);

protected:
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CompleteStartUp();
    void FormDestroy();
    void BuildMenus();
    void BindControls();
    QSize DefaultSize() const;
    void RestorePlacement();
    void SavePlacement();
    QWidget* BuildChoiceGroup();
    QWidget* BuildInputGroup();
    QLineEdit* MakeEdit(const QString& name);
    QToolButton* MakeCaption(const QString& name, int tag);
    void PlaceInputs();
    void SetTabOrder();
    void NameInputsForAccessibility();
    void RenderPlaceBox(QComboBox* box, ComboBoxState& state);
    void ShowAreaPicture(const QString& province, const QString& city);
    void ReadWebSettings();
    QString ManualPath() const;
    void ShowWhetherCityHasPicture();
    // Runs a model handler on an event of the user, then shows the result.
    template <typename F> void Handle(F&& handler);

    FontTextMetric metric_;
    WidgetPrompts prompts_;
    MainWindowModel model_;
    WebSettings web_;
    OnlineServices* online_;
    bool startUpDone_ = false;
    bool destroyed_ = false;
    bool rendering_ = false;

    QComboBox* cbb_Province;
    QCompleter* provinceSearch_;
    QCompleter* citySearch_;
    QComboBox* cbb_City;
    QComboBox* ComboBoxFormulaInCity;
    QCheckBox* chk_ShowMainFOnly;
    FormulaPanel* PanelFormula;
    QLabel* Label_Notice;
    QLabel* Label_DetailFormulaNote;
    QRadioButton* RadioButton[4];
    QGridLayout* grid_;
    std::optional<InputArrangement> arranged_; // what PlaceInputs last laid out
    QHash<QWidget*, QToolButton*> captionOf_;  // the caption of each input the grid shows
    QToolButton *btn_RepeatYear, *btn_StormTime, *btn_FlowArea, *btn_RunoffCoefficient,
        *btn_HengGuanPoDu, *btn_CalcAreaNum, *btn_Pipe, *btn_BianPoXiShu, *btn_FlowK, *btn_GouKuan,
        *btn_XuanDiaoGuanPoDu, *btn_GouCuCaoXiShu;
    QLineEdit *EditRepeatYear, *EditStormTime, *EditFlowArea, *EditRunoffCoefficient,
        *EditHengGuanPoDu, *EditPipeNum, *EditBianPoXiShu, *EditFlowK, *EditGouKuan,
        *EditXuanDiaoGuanPoDu, *EditGouCuCaoXiShu;
    QComboBox* ComboBoxRepeatYear;
    QComboBox* cbb_Pipe;
    QCheckBox* chk_CalcByInner;
    QPlainTextEdit* Memo_Result;
    SegmentPanel* Panel_CalcDetail;
    ControlBindings* bindings_ = nullptr;
    FittingScrollArea* inputsArea_;
    QSplitter* splitter_;
    QList<QAction*> dataFileActions_; // the detailed mode's file entries of the menu
    QAction* menu_ShowAreaDefine;
    QAction* menu_Del;
    QAction* menu_modify;
    QPointer<TFormMyHint> hintWindow_;
    QPointer<TFormAbout> aboutWindow_;
    QPointer<TFormAreaDefine> areaWindow_;
    QPointer<HelpWindow> helpWindow_;
    QString pictureCheckedFor_; // the place whose picture the file menu was last told of
    std::function<bool(const QUrl&)> openUrl_;

    // The tool windows and the formula editor.
    std::unique_ptr<TFormPipeCalc> MakePipeTool();
    TFormPipeInfo* PipeInfoWindow();
    TFormAddModifyFormula* EditorWindow();
    // Handle for the tool and editor events, which live in a file of their own.
    void HandleTool(const std::function<void()>& handler);
    DialogPrompts editorPrompts_{prompts_};
    std::unique_ptr<AddModifyFormulaModel> formulaEditor_;
    std::unique_ptr<FormulaTableModel> formulaTables_;
    QPointer<TFormAddModifyFormula> editorWindow_;
    QPointer<TFormPipeInfo> pipeInfoWindow_;
    QToolButton* buttonAdd;
    QToolButton* ButtonModify;
    QLabel* LabelGoShare;
    QAction* Menu_AddNew;
};
