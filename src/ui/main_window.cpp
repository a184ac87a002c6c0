#include "ui/main_window.h"
#include "ui/network_window.h"

#include "common/ini_file.h"
#include "common/rain_error.h"
#include "engine/hydraulics/ditch_kinds.h"
#include "storage/files/area_picture.h"
#include "ui/about_window.h"
#include "ui/add_modify_formula_window.h"
#include "ui/area_picture_window.h"
#include "ui/balloon_hint.h"
#include "ui/control_bindings.h"
#include "ui/file_dialogs.h"
#include "ui/formula_panel.h"
#include "ui/formula_picture.h"
#include "ui/help_window.h"
#include "ui/hint_pictures.h"
#include "ui/hint_window.h"
#include "ui/intensity_curves_window.h"
#include "ui/online_services.h"
#include "ui/pipe_calc_window.h"
#include "ui/pipe_info_window.h"
#include "ui/rect_ditch_calc_window.h"
#include "ui/screen_fit.h"
#include "ui/segment_panel.h"
#include "ui/segment_window.h"
#include "ui/self_test_window.h"
#include "ui/ui_fonts.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QCompleter>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScreen>
#include <QSplitter>
#include <QStringListModel>
#include <QStyle>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Province and city boxes: the list is made complete again just before it opens.
class PlaceComboBox : public QComboBox {
public:
    using QComboBox::QComboBox;
    std::function<void()> onDropDown;
    void showPopup() override {
        if (onDropDown)
            onDropDown();
        QComboBox::showPopup();
    }
};

QStringList Items(const QComboBox* box) {
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items.append(box->itemText(i));
    return items;
}

void SetItems(QComboBox* box, const QStringList& items) {
    if (Items(box) != items) {
        box->clear();
        box->addItems(items);
    }
}

QString WithoutLastCharacter(const QString& text) {
    return text.chopped(text.isEmpty() ? 0 : 1);
}

} // namespace

TFormStormCalc::TFormStormCalc(FileLocations locations, FormulaDbSource dbSource, QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      prompts_(this), model_(std::move(locations), std::move(dbSource), prompts_, metric_),
      openUrl_([](const QUrl& url) { return QDesktopServices::openUrl(url); }) {
    setObjectName(u"TFormStormCalc"_s);
    setWindowTitle(u"澜衡雨强通"_s);
    setFont(UiFont(9));
    formulaEditor_ = std::make_unique<AddModifyFormulaModel>(model_.Controls(), model_.Choice(),
                                                             model_.UserFormulas(), editorPrompts_);
    formulaTables_ = std::make_unique<FormulaTableModel>(model_.Controls(), model_.Choice(),
                                                         model_.Database(), model_.UserFormulas());

    // The inputs keep their natural width on the left, scrolled where the screen is too small
    // for them; the answer (the report, or the segment table) takes the rest of the window.
    auto* inputs = new QWidget(this);
    auto* inputsLayout = new QVBoxLayout(inputs);
    inputsLayout->setContentsMargins(4, 4, 0, 4);
    inputsLayout->addWidget(BuildChoiceGroup());
    inputsLayout->addWidget(BuildInputGroup());
    inputsLayout->addStretch(1);
    inputsArea_ = new FittingScrollArea(inputs, this);
    inputsArea_->setObjectName(u"InputsArea"_s);
    inputsArea_->setFocusPolicy(Qt::NoFocus); // a frame around the inputs, not a stop of Tab

    auto* answer = new QWidget(this);
    auto* answerLayout = new QVBoxLayout(answer);
    answerLayout->setContentsMargins(0, 4, 4, 4);
    answerLayout->addWidget(Memo_Result, 1);
    answerLayout->addWidget(Panel_CalcDetail, 1);

    splitter_ = new QSplitter(Qt::Horizontal, this);
    splitter_->setObjectName(u"MainSplitter"_s);
    splitter_->setChildrenCollapsible(false);
    splitter_->addWidget(inputsArea_);
    splitter_->addWidget(answer);
    splitter_->setStretchFactor(0, 0);
    splitter_->setStretchFactor(1, 1);
    setCentralWidget(splitter_);
    BindControls();
    online_ =
        new OnlineServices(this, prompts_, model_.Locations(), MainWindowModel::ProgramVersion());
    connect(online_, &OnlineServices::updateInstalled, this, &QWidget::close);
    BuildMenus();

    metric_.SetFont(Memo_Result->font());
    RestorePlacement();
    ReadWebSettings();
    model_.showAreaPicture = [this](const QString& province, const QString& city) {
        ShowAreaPicture(province, city);
    };
    model_.FormCreate();
    Render();
    QTimer::singleShot(0, this, &TFormStormCalc::CompleteStartUp);
}

TFormStormCalc::~TFormStormCalc() {
    FormDestroy();
}

QWidget* TFormStormCalc::BuildChoiceGroup() {
    auto* group = new QGroupBox(this);
    group->setObjectName(u"GroupBox1"_s);
    auto* grid = new QGridLayout(group);
    grid->setContentsMargins(6, 6, 6, 6);
    grid->setVerticalSpacing(5);

    const auto placeBox = [this](const QString& name, QCompleter*& search) {
        auto* box = new PlaceComboBox(this);
        box->setObjectName(name);
        box->setEditable(true);
        box->setInsertPolicy(QComboBox::NoInsert);
        box->setCompleter(nullptr);
        box->setToolTip(u"输入首字母搜索"_s);
        box->setMaxVisibleItems(20);
        box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        box->setMinimumContentsLength(6);
        // Initials are typed as Latin letters.
        box->lineEdit()->setInputMethodHints(Qt::ImhPreferLatin | Qt::ImhNoPredictiveText);
        search = new QCompleter(new QStringListModel(box), box);
        search->setWidget(box->lineEdit());
        search->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
        search->setMaxVisibleItems(15);
        return box;
    };
    cbb_Province = placeBox(u"cbb_Province"_s, provinceSearch_);
    cbb_City = placeBox(u"cbb_City"_s, citySearch_);

    const auto choose = [this](ComboBoxState MainWindowControls::*state,
                               void (FormulaChoice::*changed)(), const QString& name) {
        Handle([this, state, changed, name] {
            ComboBoxState& box = model_.Controls().*state;
            const int index = int(box.items.indexOf(name));
            box.Select(index);
            if (index < 0)
                box.text = name;
            (model_.Choice().*changed)();
        });
    };
    const auto typed = [this](ComboBoxState MainWindowControls::*state,
                              void (FormulaChoice::*changed)(), const QString& text) {
        Handle([this, state, changed, text] {
            ComboBoxState& box = model_.Controls().*state;
            box.itemIndex = -1;
            box.text = text;
            (model_.Choice().*changed)();
        });
    };
    const struct {
        QComboBox* box;
        QCompleter* search;
        ComboBoxState MainWindowControls::*state;
        void (FormulaChoice::*changed)();
        void (FormulaChoice::*dropDown)();
    } places[] = {
        {cbb_Province, provinceSearch_, &MainWindowControls::cbb_Province,
         &FormulaChoice::cbb_ProvinceChange, &FormulaChoice::cbb_ProvinceDropDown},
        {cbb_City, citySearch_, &MainWindowControls::cbb_City, &FormulaChoice::cbb_CityChange,
         &FormulaChoice::cbb_CityDropDown},
    };
    for (const auto& place : places) {
        connect(place.box, &QComboBox::activated, this, [choose, place](int index) {
            choose(place.state, place.changed, place.box->itemText(index));
        });
        connect(place.search, qOverload<const QString&>(&QCompleter::activated), this,
                [choose, place](const QString& name) { choose(place.state, place.changed, name); });
        connect(place.box->lineEdit(), &QLineEdit::textEdited, this,
                [typed, place](const QString& text) { typed(place.state, place.changed, text); });
        static_cast<PlaceComboBox*>(place.box)->onDropDown = [=, this] {
            Handle([this, place] { (model_.Choice().*place.dropDown)(); });
        };
    }

    ComboBoxFormulaInCity = new QComboBox(this);
    ComboBoxFormulaInCity->setObjectName(u"ComboBoxFormulaInCity"_s);
    ComboBoxFormulaInCity->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    ComboBoxFormulaInCity->setMinimumContentsLength(24);
    chk_ShowMainFOnly = new QCheckBox(u"总公式优先，取消自动选择"_s, this);
    chk_ShowMainFOnly->setObjectName(u"chk_ShowMainFOnly"_s);
    chk_ShowMainFOnly->setToolTip(u"优先显示主公式，取消根据P-t自动选择"_s);

    buttonAdd = new QToolButton(this);
    buttonAdd->setObjectName(u"buttonAdd"_s);
    buttonAdd->setText(u"添加"_s);
    connect(buttonAdd, &QToolButton::clicked, this, [this] { buttonAddClick(1); });
    ButtonModify = new QToolButton(this);
    ButtonModify->setObjectName(u"ButtonModify"_s);
    ButtonModify->setText(u"修改"_s);
    ButtonModify->setEnabled(false);
    connect(ButtonModify, &QToolButton::clicked, this, [this] { buttonAddClick(2); });

    PanelFormula = new FormulaPanel(this);
    connect(PanelFormula, &FormulaPanel::savePictureRequested, this, &TFormStormCalc::SavePicture);
    connect(PanelFormula, &FormulaPanel::modifyRequested, this, [this] { buttonAddClick(2); });
    connect(PanelFormula, &FormulaPanel::deleteRequested, this,
            &TFormStormCalc::Menu_DelCurrentFormulaClick);
    Label_Notice = new QLabel(this);
    Label_Notice->setObjectName(u"Label_Notice"_s);
    Label_Notice->setTextInteractionFlags(Qt::TextSelectableByMouse);
    Label_DetailFormulaNote = new QLabel(this);
    Label_DetailFormulaNote->setObjectName(u"Label_DetailFormulaNote"_s);
    Label_DetailFormulaNote->setWordWrap(true);
    Label_DetailFormulaNote->setTextInteractionFlags(Qt::TextSelectableByMouse);
    Label_DetailFormulaNote->setVisible(false);
    LabelGoShare = new QLabel(u"<a href=\"add\">&nbsp;我有新公式&nbsp;</a>"_s, this);
    LabelGoShare->setObjectName(u"LabelGoShare"_s);
    LabelGoShare->setCursor(Qt::PointingHandCursor);
    connect(LabelGoShare, &QLabel::linkActivated, this, [this] { buttonAddClick(1); });

    auto* places1 = new QHBoxLayout;
    const auto caption = [this](const QString& text, QWidget* input) {
        auto* label = new QLabel(text, this);
        label->setBuddy(input);
        input->setAccessibleName(QString(text).remove(u'：'));
        return label;
    };
    places1->addWidget(caption(u"省/直辖市："_s, cbb_Province));
    places1->addWidget(cbb_Province, 1);
    places1->addSpacing(8);
    places1->addWidget(caption(u"市/地："_s, cbb_City));
    places1->addWidget(cbb_City, 1);
    places1->addSpacing(4);
    places1->addWidget(buttonAdd);
    places1->addWidget(ButtonModify);
    grid->addLayout(places1, 0, 0, 1, 2);
    grid->addWidget(caption(u"暴雨强度："_s, ComboBoxFormulaInCity), 1, 0);
    auto* formulas = new QHBoxLayout;
    formulas->addWidget(ComboBoxFormulaInCity, 1);
    formulas->addWidget(chk_ShowMainFOnly);
    grid->addLayout(formulas, 1, 1);
    grid->addWidget(PanelFormula, 2, 0, 1, 2);
    auto* notice = new QHBoxLayout;
    notice->addWidget(Label_Notice, 1);
    notice->addWidget(LabelGoShare);
    grid->addLayout(notice, 3, 0, 1, 2);
    grid->addWidget(Label_DetailFormulaNote, 4, 0, 1, 2);
    grid->setColumnStretch(1, 1);
    return group;
}

QLineEdit* TFormStormCalc::MakeEdit(const QString& name) {
    auto* edit = new QLineEdit(this);
    edit->setObjectName(name);
    edit->installEventFilter(this);
    edit->setMinimumWidth(70);
    return edit;
}

QToolButton* TFormStormCalc::MakeCaption(const QString& name, int tag) {
    auto* button = new QToolButton(this);
    button->setObjectName(name);
    button->setAutoRaise(true);
    button->setProperty("tag", tag);
    button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // The caption labels its input; the keyboard goes from input to input (Shift+F1 in an input
    // opens what its caption opens).
    button->setFocusPolicy(Qt::NoFocus);
    if (name != u"btn_GouKuan"_s && name != u"btn_GouCuCaoXiShu"_s) {
        button->setCursor(Qt::PointingHandCursor);
        button->setToolTip(u"点击查看说明"_s);
        connect(button, &QToolButton::clicked, this, [this, button] { ShowHint(button); });
    }
    return button;
}

QWidget* TFormStormCalc::BuildInputGroup() {
    auto* group = new QGroupBox(this);
    group->setObjectName(u"GroupBox2"_s);
    auto* layout = new QVBoxLayout(group);
    layout->setContentsMargins(6, 6, 6, 6);

    auto* modes = new QHBoxLayout;
    const QString captions[] = {u"屋面单斗重力流"_s, u"屋面多斗重力流"_s, u"室外估算"_s,
                                u"室外详算"_s};
    for (int i = 0; i < 4; ++i) {
        RadioButton[i] = new QRadioButton(captions[i], this);
        RadioButton[i]->setObjectName(u"RadioButton%1"_s.arg(i + 1));
        RadioButton[i]->setShortcut(QKeySequence(u"Alt+%1"_s.arg(i + 1)));
        RadioButton[i]->setToolTip(u"Alt+%1"_s.arg(i + 1));
        modes->addWidget(RadioButton[i]);
        connect(RadioButton[i], &QRadioButton::clicked, this,
                [this, i] { Handle([this, i] { model_.ModeButtonClick(i + 1); }); });
    }
    modes->addStretch();
    layout->addLayout(modes);

    btn_RepeatYear = MakeCaption(u"btn_RepeatYear"_s, 1);
    btn_StormTime = MakeCaption(u"btn_StormTime"_s, 2);
    btn_FlowK = MakeCaption(u"btn_FlowK"_s, 3);
    btn_FlowArea = MakeCaption(u"btn_FlowArea"_s, 4);
    btn_RunoffCoefficient = MakeCaption(u"btn_RunoffCoefficient"_s, 5);
    btn_CalcAreaNum = MakeCaption(u"btn_CalcAreaNum"_s, 6);
    btn_HengGuanPoDu = MakeCaption(u"btn_HengGuanPoDu"_s, 7);
    btn_XuanDiaoGuanPoDu = MakeCaption(u"btn_XuanDiaoGuanPoDu"_s, 7);
    btn_Pipe = MakeCaption(u"btn_Pipe"_s, 8);
    btn_BianPoXiShu = MakeCaption(u"btn_BianPoXiShu"_s, 9);
    btn_GouKuan = MakeCaption(u"btn_GouKuan"_s, 9);
    btn_GouCuCaoXiShu = MakeCaption(u"btn_GouCuCaoXiShu"_s, 9);
    btn_RepeatYear->setText(u"重现期P(年)："_s);
    btn_FlowArea->setText(u"汇水面积F(m²)："_s);
    btn_RunoffCoefficient->setText(u"综合径流系数ψ："_s);
    btn_BianPoXiShu->setText(u"边坡系数："_s);
    btn_FlowK->setText(u"流量校正系数k："_s);
    btn_GouKuan->setText(u"沟渠底宽(m)："_s);
    btn_XuanDiaoGuanPoDu->setText(u"悬吊管坡度(‰)："_s);
    btn_GouCuCaoXiShu->setText(u"沟渠粗糙系数："_s);

    EditRepeatYear = MakeEdit(u"EditRepeatYear"_s);
    EditStormTime = MakeEdit(u"EditStormTime"_s);
    EditFlowArea = MakeEdit(u"EditFlowArea"_s);
    EditRunoffCoefficient = MakeEdit(u"EditRunoffCoefficient"_s);
    EditPipeNum = MakeEdit(u"EditPipeNum"_s);
    EditFlowK = MakeEdit(u"EditFlowK"_s);
    EditHengGuanPoDu = MakeEdit(u"EditHengGuanPoDu"_s);
    EditXuanDiaoGuanPoDu = MakeEdit(u"EditXuanDiaoGuanPoDu"_s);
    EditGouKuan = MakeEdit(u"EditGouKuan"_s);
    EditGouCuCaoXiShu = MakeEdit(u"EditGouCuCaoXiShu"_s);
    EditBianPoXiShu = MakeEdit(u"EditBianPoXiShu"_s);
    ComboBoxRepeatYear = new QComboBox(this);
    ComboBoxRepeatYear->setObjectName(u"ComboBoxRepeatYear"_s);
    ComboBoxRepeatYear->setVisible(false);
    cbb_Pipe = new QComboBox(this);
    cbb_Pipe->setObjectName(u"cbb_Pipe"_s);
    cbb_Pipe->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    cbb_Pipe->setMinimumContentsLength(8);
    chk_CalcByInner = new QCheckBox(u"按内径计算"_s, this);
    chk_CalcByInner->setObjectName(u"chk_CalcByInner"_s);

    grid_ = new QGridLayout;
    grid_->setHorizontalSpacing(4);
    grid_->setVerticalSpacing(6);
    grid_->setColumnStretch(1, 1);
    grid_->setColumnStretch(3, 1);
    layout->addLayout(grid_);

    Memo_Result = new QPlainTextEdit(this);
    Memo_Result->setObjectName(u"Memo_Result"_s);
    Memo_Result->setReadOnly(true);
    Memo_Result->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo_Result->setFont(UiFont(9));

    // The segment table of the detailed calculation; a loaded data file sets inputs of this
    // window too.
    Panel_CalcDetail = new SegmentPanel(model_, prompts_, this);
    connect(Panel_CalcDetail, &SegmentPanel::mainWindowChanged, this, [this] { Render(); });
    connect(Panel_CalcDetail, &SegmentPanel::tableChanged, this, &TFormStormCalc::ShowTitle);
    Panel_CalcDetail->setVisible(false);
    return group;
}

void TFormStormCalc::BindControls() {
    MainWindowControls& c = model_.Controls();
    bindings_ = new ControlBindings(
        this, prompts_, [this](const std::function<void()>& handler) { Handle(handler); });
    // The grid shows and hides its controls itself, per mode and material.
    const auto shows = ControlBindings::Shows::ContentAndEnabled;
    // Every change of a number recalculates: typing, pasting, cutting, undoing.
    const auto recalculate = [this] { model_.Calculation().MyCalcFuncMain(); };
    const std::pair<QLineEdit*, EditState*> edits[] = {
        {EditRepeatYear, &c.EditRepeatYear},     {EditStormTime, &c.EditStormTime},
        {EditFlowArea, &c.EditFlowArea},         {EditRunoffCoefficient, &c.EditRunoffCoefficient},
        {EditPipeNum, &c.EditPipeNum},           {EditFlowK, &c.EditFlowK},
        {EditHengGuanPoDu, &c.EditHengGuanPoDu}, {EditXuanDiaoGuanPoDu, &c.EditXuanDiaoGuanPoDu},
        {EditGouKuan, &c.EditGouKuan},           {EditGouCuCaoXiShu, &c.EditGouCuCaoXiShu},
        {EditBianPoXiShu, &c.EditBianPoXiShu},
    };
    for (const auto& [edit, state] : edits)
        bindings_->NumberEdit(edit, *state, recalculate, shows);
    const auto pipeChanged = [this] { model_.Calculation().cbb_PipeChange(); };
    bindings_->List(
        ComboBoxFormulaInCity, c.ComboBoxFormulaInCity,
        [this] { model_.Choice().ComboBoxFormulaInCityChange(); }, shows);
    bindings_->List(
        ComboBoxRepeatYear, c.ComboBoxRepeatYear, [this] { model_.ComboBoxRepeatYearChange(); },
        shows);
    bindings_->List(cbb_Pipe, c.cbb_Pipe, pipeChanged, shows);
    bindings_->Check(
        chk_ShowMainFOnly, c.chk_ShowMainFOnly,
        [this] { model_.Choice().chk_ShowMainFOnlyClick(); }, shows);
    bindings_->Check(chk_CalcByInner, c.chk_CalcByInner, pipeChanged, shows);
}

void TFormStormCalc::BuildMenus() {
    QMenu* file = menuBar()->addMenu(u"文件(&F)"_s);
    menu_ShowAreaDefine = file->addAction(u"显示适用范围图示(&A)"_s);
    menu_ShowAreaDefine->setObjectName(u"menu_ShowAreaDefine"_s);
    menu_ShowAreaDefine->setCheckable(true);
    connect(menu_ShowAreaDefine, &QAction::triggered, this, [this](bool checked) {
        Handle([this, checked] {
            model_.Controls().menu_ShowAreaDefineChecked = checked;
            if (!isVisible())
                return;
            if (checked)
                ShowAreaPicture(model_.Choice().SelectedProvince(), model_.Choice().SelectedCity());
            else
                delete areaWindow_;
        });
    });
    file->addSeparator();
    // The data file and the calculation book of the detailed mode, as its buttons do them.
    const struct {
        const char16_t* name;
        const char16_t* caption;
        int tag;
        QKeySequence key;
    } dataFile[] = {
        {u"Menu_OpenData", u"打开数据文件(&O)...", 3, QKeySequence::Open},
        {u"Menu_SaveData", u"保存数据文件(&S)", 2, QKeySequence::Save},
        // Spelt out: the desktop's SaveAs binding is empty on a bare X server.
        {u"Menu_SaveDataAs", u"数据文件另存为(&A)...", 7, QKeySequence(u"Ctrl+Shift+S"_s)},
        {u"Menu_ExportCalcBook", u"导出计算书(&E)...", 5,
         // Ctrl+E moves to the end of an edit's line; the book takes Ctrl+Shift+E.
         QKeySequence(u"Ctrl+Shift+E"_s)}};
    for (const auto& entry : dataFile) {
        QAction* action = file->addAction(QString::fromUtf16(entry.caption));
        action->setObjectName(QString::fromUtf16(entry.name));
        action->setShortcut(entry.key);
        connect(action, &QAction::triggered, this, [this, tag = entry.tag] {
            Handle([this, tag] { Panel_CalcDetail->btn_XiangSuan1Click(tag); });
        });
        dataFileActions_.append(action);
    }
    file->addSeparator();
    QAction* menu_PipeInfo = file->addAction(u"编辑管道参数(&P)..."_s);
    menu_PipeInfo->setObjectName(u"menu_PipeInfo"_s);
    connect(menu_PipeInfo, &QAction::triggered, this, &TFormStormCalc::menu_PipeInfoClick);
    file->addSeparator();
    QAction* exit = file->addAction(u"退出(&X)"_s);
    exit->setObjectName(u"Menu_Exit"_s);
    exit->setShortcut(QKeySequence(u"Ctrl+Q"_s));
    connect(exit, &QAction::triggered, this, &QWidget::close);

    QMenu* edit = menuBar()->addMenu(u"编辑(&E)"_s);
    const QString saveCaptions[] = {u"保存公式图片(BMP格式)(&B)..."_s,
                                    u"保存公式图片(JPG格式)(&J)..."_s,
                                    u"保存公式图片(PNG格式)(&G)..."_s};
    for (int tag = 1; tag <= 3; ++tag)
        connect(edit->addAction(saveCaptions[tag - 1]), &QAction::triggered, this,
                [this, tag] { SavePicture(tag); });
    edit->addSeparator();
    Menu_AddNew = edit->addAction(u"添加新公式(&N)..."_s);
    Menu_AddNew->setObjectName(u"Menu_AddNew"_s);
    Menu_AddNew->setShortcut(QKeySequence::New);
    connect(Menu_AddNew, &QAction::triggered, this, [this] { buttonAddClick(1); });
    menu_modify = edit->addAction(u"修改公式(&M)..."_s);
    menu_modify->setObjectName(u"menu_modify"_s);
    menu_modify->setEnabled(false);
    connect(menu_modify, &QAction::triggered, this, [this] { buttonAddClick(2); });
    edit->addSeparator();
    menu_Del = edit->addAction(u"删除公式(&D)"_s);
    menu_Del->setObjectName(u"menu_Del"_s);
    menu_Del->setEnabled(false);
    connect(menu_Del, &QAction::triggered, this, &TFormStormCalc::Menu_DelCurrentFormulaClick);
    edit->addSeparator();
    QAction* exportTable = edit->addAction(u"导出公式表(&E)..."_s);
    exportTable->setObjectName(u"menu_ExportFormulaTable"_s);
    connect(exportTable, &QAction::triggered, this, &TFormStormCalc::ExportFormulaTableClick);
    QAction* importTable = edit->addAction(u"导入公式表(&I)..."_s);
    importTable->setObjectName(u"menu_ImportFormulaTable"_s);
    connect(importTable, &QAction::triggered, this, &TFormStormCalc::ImportFormulaTableClick);

    QMenu* tools = menuBar()->addMenu(u"工具(&T)"_s);
    const QString toolCaptions[] = {u"雨水管优化计算(&P)..."_s, u"矩形(梯形)明沟计算(&D)..."_s};
    for (int tag = 1; tag <= 2; ++tag) {
        QAction* tool = tools->addAction(toolCaptions[tag - 1]);
        tool->setObjectName(u"SmallTool%1"_s.arg(tag));
        connect(tool, &QAction::triggered, this, [this, tag] { SmallToolClick(tag); });
    }
    QAction* curves = tools->addAction(u"暴雨强度曲线与查算表(&C)..."_s);
    curves->setObjectName(u"Menu_IntensityCurves"_s);
    curves->setShortcut(QKeySequence(u"Ctrl+T"_s));
    connect(curves, &QAction::triggered, this, [this] { ShowIntensityCurves(this); });
    QAction* network = tools->addAction(u"管网设计(&N)..."_s);
    network->setObjectName(u"Menu_NetworkDesign"_s);
    network->setShortcut(QKeySequence(u"Ctrl+Shift+N"_s));
    connect(network, &QAction::triggered, this, [this] { ShowNetworkWindow(this, Model()); });

    QMenu* help = menuBar()->addMenu(u"帮助(&H)"_s);
    QAction* manual = help->addAction(u"帮助(&H)"_s);
    manual->setObjectName(u"Menu_Help"_s);
    manual->setShortcut(QKeySequence::HelpContents);
    connect(manual, &QAction::triggered, this, [this] { OpenHelpFor(focusWidget()); });
    connect(help->addAction(u"公式城市列表(&L)"_s), &QAction::triggered, this,
            [this] { OpenWebAddress(web_.cityList); });
    QAction* update = help->addAction(u"检查更新(&U)..."_s);
    update->setObjectName(u"Menu_Update"_s);
    connect(update, &QAction::triggered, this, [this] { online_->OpenUpdateWindow(); });
    help->addSeparator();
    connect(help->addAction(u"加QQ讨论群(&Q)"_s), &QAction::triggered, this,
            [this] { OpenWebAddress(web_.discussionGroup); });
    help->addSeparator();
    QAction* about = help->addAction(u"关于(&A)..."_s);
    about->setObjectName(u"Menu_About"_s);
    connect(about, &QAction::triggered, this, &TFormStormCalc::ShowAbout);

    // Shift+F1 in an input shows what a click on its caption shows.
    auto* hint = new QAction(u"参数说明"_s, this);
    hint->setObjectName(u"Action_InputHint"_s);
    hint->setShortcut(QKeySequence::WhatsThis);
    addAction(hint);
    connect(hint, &QAction::triggered, this, [this] {
        for (QWidget* w = focusWidget(); w && w != this; w = w->parentWidget())
            if (QToolButton* caption = captionOf_.value(w)) {
                if (caption->isEnabled() && caption->cursor().shape() == Qt::PointingHandCursor)
                    ShowHint(caption);
                return;
            }
    });

    // The developer's diagnostic run: no menu shows it, only the shortcut reaches it.
    auto* selfTest = new QAction(u"全部测试"_s, this);
    selfTest->setObjectName(u"Button1"_s);
    selfTest->setShortcut(QKeySequence(u"Ctrl+Alt+Shift+T"_s));
    addAction(selfTest);
    connect(selfTest, &QAction::triggered, this,
            [this] { RunSelfTestInWindow(this, model_, metric_); });
}

namespace {
// Where the window was and how wide its inputs were, in the settings file: Qt's own encodings
// of both, in base64.
const QString kWindowSection = u"窗口"_s;
const QString kGeometryKey = u"主窗口位置"_s;
const QString kSplitterKey = u"主窗口分隔"_s;
} // namespace

// A whole roof report (about thirty lines of eighty columns) beside the inputs, on a 1366×768
// screen; the screen fit shrinks it on a smaller one.
QSize TFormStormCalc::DefaultSize() const {
    const QFontMetrics report(Memo_Result->font());
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    const int answerWidth = report.horizontalAdvance(QString(84, u'0')) + bar + 16;
    const int answerHeight = report.lineSpacing() * 32 + bar + 16;
    const QSize inputs = inputsArea_->sizeHint();
    const int menu = menuBar()->sizeHint().height();
    return {inputs.width() + splitter_->handleWidth() + answerWidth,
            menu + qMax(inputs.height(), answerHeight)};
}

void TFormStormCalc::RestorePlacement() {
    const IniFile ini = IniFile::Load(model_.Locations().OptionsFile);
    const auto read = [&ini](const QString& key) {
        return QByteArray::fromBase64(ini.ReadString(kWindowSection, key, {}).toLatin1());
    };
    const QByteArray geometry = read(kGeometryKey);
    if (geometry.isEmpty() || !restoreGeometry(geometry)) {
        // At least what a roof report needs; on a larger screen most of it, for the segment
        // table's columns. The screen fit shrinks it where the screen is smaller.
        QSize size = DefaultSize();
        if (const QScreen* screen = this->screen()) {
            const QSize room = screen->availableGeometry().size();
            size = size.expandedTo(QSize(room.width() * 8 / 10, room.height() * 3 / 4))
                       .boundedTo(room);
        }
        resize(size);
    }
    const QByteArray split = read(kSplitterKey);
    if (split.isEmpty() || !splitter_->restoreState(split))
        splitter_->setSizes(
            {inputsArea_->sizeHint().width(), qMax(1, width() - inputsArea_->sizeHint().width())});
}

void TFormStormCalc::SavePlacement() {
    const QString geometry = QString::fromLatin1(saveGeometry().toBase64());
    const QString split = QString::fromLatin1(splitter_->saveState().toBase64());
    // The placement is a convenience: a settings file that cannot be written is already
    // reported by the saving of the inputs.
    (void)IniFile::Update(
        model_.Locations().OptionsFile,
        [&](IniFile& ini, QString*) {
            ini.WriteString(kWindowSection, kGeometryKey, geometry);
            ini.WriteString(kWindowSection, kSplitterKey, split);
            return true;
        },
        nullptr);
}

void TFormStormCalc::ReadWebSettings() {
    const IniFile ini = IniFile::Load(model_.Locations().OptionsFile);
    const QString section = u"OPTIONS"_s;
    web_.webSite = ini.ReadString(section, u"网站地址"_s, u"https://raindesk.tessaly.cn/"_s);
    web_.cityList =
        ini.ReadString(section, u"公式城市列表地址"_s, u"https://raindesk.tessaly.cn/cities"_s);
    web_.discussionGroup =
        ini.ReadString(section, u"讨论群地址"_s, u"https://raindesk.tessaly.cn/group"_s);
    web_.helpDocumentPattern = ini.ReadString(section, u"帮助文档"_s, u"软件说明书*.*"_s);
}

QString TFormStormCalc::ManualPath() const {
    const QDir folder(model_.Locations().ManualFolder);
    const QStringList found = folder.entryList({web_.helpDocumentPattern}, QDir::Files, QDir::Name);
    return found.isEmpty() ? QString() : folder.filePath(found.first());
}

// F1 opens the manual where it speaks of the control that has the keyboard (an input's row of
// the input table, the formula database for the place lists, and so on).
void TFormStormCalc::OpenHelpFor(QWidget* focus) {
    HelpTopic topic;
    for (QWidget* w = focus; w && w != this && topic.section.isEmpty(); w = w->parentWidget())
        topic = HelpTopicFor(w->objectName());
    const QString path = ManualPath();
    if (path.isEmpty()) {
        prompts_.ShowMessage(u"找不到帮助文档：%1 中没有 %2。"_s.arg(
                                 QDir::toNativeSeparators(model_.Locations().ManualFolder),
                                 web_.helpDocumentPattern),
                             u"帮助"_s, MessageIcon::Warning);
        return;
    }
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix != u"html"_s && suffix != u"htm"_s) {
        // A manual in another format (a PDF a deployment put there) goes to its own program.
        OpenWebAddress(QUrl::fromLocalFile(path).toString());
        return;
    }
    if (!helpWindow_) {
        helpWindow_ = new HelpWindow(this);
        if (!helpWindow_->Load(path)) {
            delete helpWindow_;
            prompts_.ShowMessage(u"无法读取帮助文档 %1。"_s.arg(QDir::toNativeSeparators(path)),
                                 u"帮助"_s, MessageIcon::Warning);
            return;
        }
    }
    // Shown first: the manual is laid out at the window's width only then.
    helpWindow_->show();
    helpWindow_->raise();
    helpWindow_->activateWindow();
    helpWindow_->Show(topic);
}

void TFormStormCalc::OpenWebAddress(const QString& address) {
    if (openUrl_(QUrl(address)))
        return;
    // No browser or no launcher for it: the address is given to the user to take elsewhere.
    prompts_.ShowMessage(u"无法打开浏览器。请复制下面的地址，在浏览器中打开：\n\n"_s + address,
                         u"打开网页"_s, MessageIcon::Information);
}

template <typename F> void TFormStormCalc::Handle(F&& handler) {
    if (rendering_ || !startUpDone_)
        return;
    try {
        handler();
    } catch (const RainError& e) {
        prompts_.ShowMessage(e.message(), u"澜衡雨强通"_s, MessageIcon::Error);
    }
    Render();
}

void TFormStormCalc::HandleTool(const std::function<void()>& handler) {
    Handle(handler);
}

void TFormStormCalc::CompleteStartUp() {
    const bool started = model_.CompleteStartUp();
    startUpDone_ = true;
    Render();
    Q_EMIT startUpFinished(started);
    if (!started)
        close();
}

void TFormStormCalc::FormDestroy() {
    if (destroyed_)
        return;
    destroyed_ = true;
    model_.FormDestroy();
}

void TFormStormCalc::closeEvent(QCloseEvent* event) {
    // The segment table lives only in memory until it is saved; so do the network window's
    // tables. Every question is asked while this window is still shown, so that 取消 leaves
    // everything as it was.
    if (!destroyed_) {
        if (!Panel_CalcDetail->Table().SaveChangesFirst(
                u"管段表有未保存的修改，退出之前要保存吗？"_s)) {
            event->ignore();
            return;
        }
        for (NetworkWindow* network :
             findChildren<NetworkWindow*>(QString(), Qt::FindDirectChildrenOnly))
            if (!network->MayClose()) {
                event->ignore();
                return;
            }
    }
    // The tool windows go with this one: Qt ends the program when the last window it counts
    // closes, and a window of this one's is not counted, so one left open would keep the
    // program running without its main window.
    for (QWidget* child : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (child->isWindow() && child->isVisible() && child != areaWindow_)
            child->close();
    online_->CancelAll();
    if (!destroyed_)
        SavePlacement();
    FormDestroy();
    delete areaWindow_;
    event->accept();
}

void TFormStormCalc::moveEvent(QMoveEvent* event) {
    QMainWindow::moveEvent(event);
    if (areaWindow_ && areaWindow_->isVisible())
        areaWindow_->DockTo(this);
}

bool TFormStormCalc::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress && qobject_cast<QLineEdit*>(watched))
        prompts_.HideBalloon();
    return QMainWindow::eventFilter(watched, event);
}

void TFormStormCalc::RenderPlaceBox(QComboBox* box, ComboBoxState& state) {
    SetItems(box, state.items);
    if (box->currentIndex() != state.itemIndex)
        box->setCurrentIndex(state.itemIndex);
    if (state.itemIndex < 0 && box->lineEdit()->text() != state.text)
        box->lineEdit()->setText(state.text);
    box->setEnabled(state.enabled);
    QCompleter* search = box == cbb_Province ? provinceSearch_ : citySearch_;
    if (state.droppedDown) {
        // The search list opens under the edit without taking the keyboard from it.
        state.droppedDown = false;
        if (state.itemIndex < 0) {
            static_cast<QStringListModel*>(search->model())->setStringList(state.items);
            search->complete();
        }
    } else if (state.itemIndex >= 0 && search->popup()->isVisible()) {
        search->popup()->hide();
    }
}

void TFormStormCalc::ShowTitle() {
    if (model_.Caption().isEmpty())
        return;
    const DetailCalcModel& table = Panel_CalcDetail->Table();
    const QString file = table.DataFilePath();
    setWindowTitle(file.isEmpty()
                       ? model_.Caption()
                       : model_.Caption() + u" - "_s + QFileInfo(file).fileName() + u"[*]"_s);
    setWindowModified(!file.isEmpty() && table.HasUnsavedChanges());
}

void TFormStormCalc::Render() {
    if (rendering_)
        return;
    rendering_ = true;
    MainWindowControls& c = model_.Controls();
    ShowTitle();

    RenderPlaceBox(cbb_Province, c.cbb_Province);
    RenderPlaceBox(cbb_City, c.cbb_City);
    bindings_->Show();
    Label_Notice->setText(c.Label_Notice.caption);
    Label_DetailFormulaNote->setText(c.Label_DetailFormulaNote.caption);
    Label_DetailFormulaNote->setVisible(!c.Label_DetailFormulaNote.caption.isEmpty());
    PanelFormula->setVisible(c.PanelFormula.visible);
    PanelFormula->Show(c.panelTexts, c.PanelMidVisible, c.PanelFormula.caption);
    menu_ShowAreaDefine->setChecked(c.menu_ShowAreaDefineChecked);
    ShowWhetherCityHasPicture();
    const bool editable = formulaEditor_->CanModifyOrDelete();
    ButtonModify->setEnabled(editable && c.ButtonModifyEnabled);
    menu_modify->setEnabled(editable && c.menu_modifyEnabled);
    menu_Del->setEnabled(editable && c.menu_DelEnabled);
    PanelFormula->SetFormulaEditing(editable && c.menu_modifyEnabled,
                                    editable && c.Menu_DelCurrentFormulaEnabled);

    for (int i = 0; i < 4; ++i) {
        const bool chosen = c.CalcMode() == i + 1;
        RadioButton[i]->setChecked(chosen);
        // Tab enters the group of modes at the chosen one.
        RadioButton[i]->setFocusPolicy(chosen ? Qt::StrongFocus : Qt::ClickFocus);
    }

    btn_StormTime->setText(c.btn_StormTimeCaption);
    btn_HengGuanPoDu->setText(c.btn_HengGuanPoDuCaption);
    btn_Pipe->setText(c.btn_PipeCaption);
    btn_CalcAreaNum->setText(c.btn_CalcAreaNumCaption);
    ComboBoxFormulaInCity->setToolTip(c.ComboBoxFormulaInCity.hint);
    cbb_Pipe->setToolTip(c.cbb_Pipe.SelectedText());
    PlaceInputs();
    NameInputsForAccessibility();

    QString report = c.Memo_Result;
    report.replace(u"\r\n"_s, u"\n"_s);
    if (Memo_Result->toPlainText() != report)
        Memo_Result->setPlainText(report);
    Memo_Result->setVisible(c.Memo_ResultVisible);
    Panel_CalcDetail->setVisible(c.Panel_CalcDetailVisible);
    // Whatever the event changed (the place, the formula, t1, a material), the segment table's
    // results are greyed once they no longer belong to the inputs.
    Panel_CalcDetail->Table().FollowInputs();
    for (QAction* action : std::as_const(dataFileActions_))
        action->setEnabled(c.mode == CalcMode::OutdoorDetailed);
    FollowIntensityCurves(this);
    rendering_ = false;
}

// The input grid: five rows of two caption/input pairs. Which pairs stand where depends on the
// mode and on the material (a pipe, a rectangular or a trapezoidal ditch); the table below says
// it, one line per place.
namespace {

using Arrangement = TFormStormCalc::InputArrangement;
using When = bool (*)(const Arrangement&);
constexpr When kAlways = [](const Arrangement&) { return true; };

} // namespace

void TFormStormCalc::PlaceInputs() {
    const MainWindowControls& c = model_.Controls();
    const Arrangement now{c.CalcMode() == 4,
                          c.EditGouKuan.visible,
                          c.EditBianPoXiShu.visible && IsTrapezoidDitch(c.cbb_Pipe.SelectedText()),
                          c.EditFlowK.visible,
                          c.EditXuanDiaoGuanPoDu.visible,
                          c.chk_CalcByInner.visible,
                          c.ComboBoxRepeatYear.visible};
    if (arranged_ && *arranged_ == now)
        return;
    arranged_ = now;

    struct Place {
        QToolButton* caption; // nullptr: the input stands alone
        QWidget* input;
        int row, column, span;
        When when;
    };
    using A = const Arrangement&;
    const Place places[] = {
        {btn_RepeatYear, EditRepeatYear, 0, 0, 1, [](A a) { return !a.listPeriod; }},
        {btn_RepeatYear, ComboBoxRepeatYear, 0, 0, 1, [](A a) { return a.listPeriod; }},
        {btn_StormTime, EditStormTime, 0, 2, 1, kAlways},
        // Modes 1 to 3.
        {btn_FlowArea, EditFlowArea, 1, 0, 1, [](A a) { return !a.detailed; }},
        {btn_RunoffCoefficient, EditRunoffCoefficient, 1, 2, 1, [](A a) { return !a.detailed; }},
        {btn_HengGuanPoDu, EditHengGuanPoDu, 2, 0, 1, [](A a) { return !a.detailed; }},
        {btn_CalcAreaNum, EditPipeNum, 2, 2, 1, [](A a) { return !a.detailed; }},
        {btn_Pipe, cbb_Pipe, 3, 0, 2, [](A a) { return !a.detailed && !a.trapezoid; }},
        {btn_Pipe, cbb_Pipe, 3, 0, 1, [](A a) { return !a.detailed && a.trapezoid; }},
        {btn_BianPoXiShu, EditBianPoXiShu, 3, 2, 1, [](A a) { return !a.detailed && a.trapezoid; }},
        {nullptr, chk_CalcByInner, 3, 3, 1,
         [](A a) { return !a.detailed && !a.trapezoid && a.inner; }},
        {btn_GouKuan, EditGouKuan, 4, 0, 1, [](A a) { return !a.detailed && a.ditch; }},
        {btn_FlowK, EditFlowK, 4, 0, 1, [](A a) { return !a.detailed && !a.ditch && a.flowK; }},
        {btn_GouCuCaoXiShu, EditGouCuCaoXiShu, 4, 2, 1, [](A a) { return !a.detailed && a.ditch; }},
        {btn_XuanDiaoGuanPoDu, EditXuanDiaoGuanPoDu, 4, 2, 1,
         [](A a) { return !a.detailed && !a.ditch && a.hanging; }},
        // The detailed mode: the material, then the ditch's inputs, then the slope.
        {btn_Pipe, cbb_Pipe, 1, 0, 2, [](A a) { return a.detailed; }},
        {nullptr, chk_CalcByInner, 1, 3, 1, [](A a) { return a.detailed && a.inner; }},
        {btn_GouKuan, EditGouKuan, 2, 0, 1, [](A a) { return a.detailed && a.ditch; }},
        {btn_GouCuCaoXiShu, EditGouCuCaoXiShu, 2, 2, 1, [](A a) { return a.detailed && a.ditch; }},
        {btn_HengGuanPoDu, EditHengGuanPoDu, 3, 0, 1, [](A a) { return a.detailed && a.ditch; }},
        {btn_BianPoXiShu, EditBianPoXiShu, 3, 2, 1, [](A a) { return a.detailed && a.trapezoid; }},
        {btn_HengGuanPoDu, EditHengGuanPoDu, 2, 0, 1, [](A a) { return a.detailed && !a.ditch; }},
    };

    for (const Place& p : places) {
        if (p.caption) {
            grid_->removeWidget(p.caption);
            p.caption->hide();
        }
        grid_->removeWidget(p.input);
        p.input->hide();
    }
    captionOf_.clear();
    for (const Place& p : places) {
        if (!p.when(now))
            continue;
        if (p.caption) {
            // Captions stand right-aligned against their inputs.
            grid_->addWidget(p.caption, p.row, p.column, Qt::AlignRight | Qt::AlignVCenter);
            p.caption->show();
            captionOf_.insert(p.input, p.caption);
        }
        const int column = p.caption ? p.column + 1 : p.column;
        grid_->addWidget(p.input, p.row, column, 1, p.span);
        p.input->show();
    }
    SetTabOrder();
}

// The Tab key follows the layout: the place and formula rows, the modes, the grid row by row,
// then the answer.
void TFormStormCalc::SetTabOrder() {
    QList<QWidget*> order = {cbb_Province,          cbb_City,         buttonAdd, ButtonModify,
                             ComboBoxFormulaInCity, chk_ShowMainFOnly};
    for (QRadioButton* mode : RadioButton)
        order << mode;
    for (int row = 0; row < grid_->rowCount(); ++row)
        for (int column = 0; column < grid_->columnCount(); ++column) {
            const QLayoutItem* item = grid_->itemAtPosition(row, column);
            QWidget* w = item ? item->widget() : nullptr;
            if (w && w->focusPolicy() != Qt::NoFocus && !order.contains(w))
                order << w;
        }
    order << Memo_Result << Panel_CalcDetail->TabOrder();
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
}

// What a screen reader says of an input is its caption without the colon.
void TFormStormCalc::NameInputsForAccessibility() {
    for (auto it = captionOf_.cbegin(); it != captionOf_.cend(); ++it) {
        QString name = it.value()->text();
        while (name.endsWith(u'：') || name.endsWith(u':'))
            name.chop(1);
        it.key()->setAccessibleName(name);
    }
}

// Most cities have no picture of their formulas' areas: the entry says so instead of promising
// one.
void TFormStormCalc::ShowWhetherCityHasPicture() {
    const QString province = model_.Choice().SelectedProvince();
    const QString city = model_.Choice().SelectedCity();
    const QString place = province + u'|' + city;
    if (place == pictureCheckedFor_)
        return;
    pictureCheckedFor_ = place;
    const bool has = !FindAreaPicture(model_.Locations().PictureFolder, province, city).isEmpty();
    menu_ShowAreaDefine->setEnabled(has);
    menu_ShowAreaDefine->setText(has ? u"显示适用范围图示(&A)"_s
                                     : u"显示适用范围图示(&A)（本城市没有图示）"_s);
}

void TFormStormCalc::ShowAreaPicture(const QString& province, const QString& city) {
    if (!isVisible())
        return;
    const QString path = FindAreaPicture(model_.Locations().PictureFolder, province, city);
    if (path.isEmpty()) {
        if (areaWindow_)
            areaWindow_->hide();
        return;
    }
    if (!areaWindow_)
        areaWindow_ = new TFormAreaDefine(this);
    if (!areaWindow_->LoadPicture(path)) {
        areaWindow_->hide();
        return;
    }
    areaWindow_->DockTo(this);
    areaWindow_->show();
}

void TFormStormCalc::SavePicture(int fileType) {
    const QStringList filters = FormulaPictureFilters();
    const TAllData& d = model_.Calculation().AllData;
    const QString proposed = ForcePictureExtension(
        u"暴雨强度公式(%1-%2-%3)"_s.arg(d.Province, d.City, ComboBoxFormulaInCity->currentText()) +
            u".x"_s,
        fileType);
    QString chosen = filters.value(fileType - 1);
    QString path = AskSaveFile(this, model_.Folders(), u"保存公式图片"_s, proposed, filters,
                               Panel_CalcDetail->Table().DataFilePath(), &chosen)
                       .trimmed();
    if (path.isEmpty())
        return;
    path = ForcePictureExtension(path, int(filters.indexOf(chosen)) + 1);
    QString error;
    if (!SaveFormulaPicture(RenderFormulaImage(model_.Controls().panelTexts), path, &error)) {
        prompts_.ShowMessage(error, u"错误"_s, MessageIcon::Error);
        return;
    }
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void TFormStormCalc::ShowHint(QToolButton* button) {
    if (!hintWindow_)
        hintWindow_ = new TFormMyHint(this);
    hintWindow_->Prepare(WithoutLastCharacter(button->text()), button->property("tag").toInt(),
                         HintPlaceOf(IsRoofMode(model_.Controls().mode)));
    hintWindow_->exec();
}

void TFormStormCalc::ShowAbout() {
    if (!aboutWindow_)
        aboutWindow_ = new TFormAbout(this);
    aboutWindow_->ShowAbout(MainWindowModel::ProgramVersion(), model_.Database().FormulaCountText(),
                            model_.Database().LastUpdateText(), web_.webSite);
}

HelpWindow* TFormStormCalc::Help() const {
    return helpWindow_;
}
