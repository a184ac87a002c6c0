#include "ui/main_window.h"

#include "storage/files/area_picture.h"
#include "common/ini_file.h"
#include "common/rain_error.h"
#include "engine/hydraulics/ditch_kinds.h"
#include "ui/about_window.h"
#include "ui/add_modify_formula_window.h"
#include "ui/area_picture_window.h"
#include "ui/balloon_hint.h"
#include "ui/formula_panel.h"
#include "ui/formula_picture.h"
#include "ui/hint_pictures.h"
#include "ui/hint_window.h"
#include "ui/intensity_curves_window.h"
#include "ui/number_input_filter.h"
#include "ui/online_services.h"
#include "ui/pipe_calc_window.h"
#include "ui/pipe_info_window.h"
#include "ui/rect_ditch_calc_window.h"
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
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QStringListModel>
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

// The edits of the input grid with the controls they show.
struct EditBinding {
    QLineEdit* TFormStormCalc::*widget;
    EditState MainWindowControls::*state;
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
      prompts_(this), model_(std::move(locations), std::move(dbSource), prompts_, metric_) {
    setObjectName(u"TFormStormCalc"_s);
    setWindowTitle(u"澜衡雨强通"_s);
    setFont(UiFont(9));
    formulaEditor_ = std::make_unique<AddModifyFormulaModel>(model_.Controls(), model_.Choice(),
                                                             model_.UserFormulas(), editorPrompts_);

    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(BuildChoiceGroup());
    layout->addWidget(BuildInputGroup(), 1);
    setCentralWidget(central);
    online_ = new OnlineServices(this, prompts_, model_.Locations(),
                                 MainWindowModel::ProgramVersion());
    connect(online_, &OnlineServices::updateInstalled, this, &QWidget::close);
    BuildMenus();
    resize(520, 700);

    metric_.SetFont(Memo_Result->font());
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
    connect(ComboBoxFormulaInCity, &QComboBox::activated, this, [this](int index) {
        Handle([this, index] {
            model_.Controls().ComboBoxFormulaInCity.Select(index);
            model_.Choice().ComboBoxFormulaInCityChange();
        });
    });
    chk_ShowMainFOnly = new QCheckBox(u"总公式优先，取消自动选择"_s, this);
    chk_ShowMainFOnly->setObjectName(u"chk_ShowMainFOnly"_s);
    chk_ShowMainFOnly->setToolTip(u"优先显示主公式，取消根据P-t自动选择"_s);
    connect(chk_ShowMainFOnly, &QCheckBox::clicked, this, [this](bool checked) {
        Handle([this, checked] {
            model_.Controls().chk_ShowMainFOnly.checked = checked;
            model_.Choice().chk_ShowMainFOnlyClick();
        });
    });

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
    places1->addWidget(new QLabel(u"省/直辖市："_s, this));
    places1->addWidget(cbb_Province, 1);
    places1->addSpacing(8);
    places1->addWidget(new QLabel(u"市/地："_s, this));
    places1->addWidget(cbb_City, 1);
    places1->addSpacing(4);
    places1->addWidget(buttonAdd);
    places1->addWidget(ButtonModify);
    grid->addLayout(places1, 0, 0, 1, 2);
    grid->addWidget(new QLabel(u"暴雨强度："_s, this), 1, 0);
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
    FilterNumberInput(edit, prompts_);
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
    static const EditBinding bindings[] = {
        {&TFormStormCalc::EditRepeatYear, &MainWindowControls::EditRepeatYear},
        {&TFormStormCalc::EditStormTime, &MainWindowControls::EditStormTime},
        {&TFormStormCalc::EditFlowArea, &MainWindowControls::EditFlowArea},
        {&TFormStormCalc::EditRunoffCoefficient, &MainWindowControls::EditRunoffCoefficient},
        {&TFormStormCalc::EditPipeNum, &MainWindowControls::EditPipeNum},
        {&TFormStormCalc::EditFlowK, &MainWindowControls::EditFlowK},
        {&TFormStormCalc::EditHengGuanPoDu, &MainWindowControls::EditHengGuanPoDu},
        {&TFormStormCalc::EditXuanDiaoGuanPoDu, &MainWindowControls::EditXuanDiaoGuanPoDu},
        {&TFormStormCalc::EditGouKuan, &MainWindowControls::EditGouKuan},
        {&TFormStormCalc::EditGouCuCaoXiShu, &MainWindowControls::EditGouCuCaoXiShu},
        {&TFormStormCalc::EditBianPoXiShu, &MainWindowControls::EditBianPoXiShu},
    };
    for (const EditBinding& binding : bindings) {
        // Every change of the text recalculates: typing, pasting, cutting, undoing.
        connect(this->*binding.widget, &QLineEdit::textEdited, this,
                [this, state = binding.state](const QString& text) {
                    Handle([this, state, text] {
                        (model_.Controls().*state).text = text;
                        model_.Calculation().MyCalcFuncMain();
                    });
                });
    }

    ComboBoxRepeatYear = new QComboBox(this);
    ComboBoxRepeatYear->setObjectName(u"ComboBoxRepeatYear"_s);
    ComboBoxRepeatYear->setVisible(false);
    connect(ComboBoxRepeatYear, &QComboBox::activated, this, [this](int index) {
        Handle([this, index] {
            model_.Controls().ComboBoxRepeatYear.Select(index);
            model_.ComboBoxRepeatYearChange();
        });
    });
    cbb_Pipe = new QComboBox(this);
    cbb_Pipe->setObjectName(u"cbb_Pipe"_s);
    cbb_Pipe->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    cbb_Pipe->setMinimumContentsLength(8);
    connect(cbb_Pipe, &QComboBox::activated, this, [this](int index) {
        Handle([this, index] {
            model_.Controls().cbb_Pipe.Select(index);
            model_.Calculation().cbb_PipeChange();
        });
    });
    chk_CalcByInner = new QCheckBox(u"按内径计算"_s, this);
    chk_CalcByInner->setObjectName(u"chk_CalcByInner"_s);
    connect(chk_CalcByInner, &QCheckBox::clicked, this, [this](bool checked) {
        Handle([this, checked] {
            model_.Controls().chk_CalcByInner.checked = checked;
            model_.Calculation().cbb_PipeChange();
        });
    });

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
    layout->addWidget(Memo_Result, 1);

    // The segment table of the detailed calculation; a loaded data file sets inputs of this
    // window too.
    Panel_CalcDetail = new SegmentPanel(model_, prompts_, this);
    connect(Panel_CalcDetail, &SegmentPanel::mainWindowChanged, this, [this] { Render(); });
    Panel_CalcDetail->setVisible(false);
    layout->addWidget(Panel_CalcDetail, 1);
    return group;
}

void TFormStormCalc::BuildMenus() {
    QMenu* file = menuBar()->addMenu(u"文件(&F)"_s);
    menu_ShowAreaDefine = file->addAction(u"显示适用范围图示"_s);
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
    } dataFile[] = {{u"Menu_OpenData", u"打开数据文件...", 3},
                    {u"Menu_SaveData", u"保存数据文件...", 2},
                    {u"Menu_ExportCalcBook", u"导出计算书...", 5}};
    for (const auto& entry : dataFile) {
        QAction* action = file->addAction(QString::fromUtf16(entry.caption));
        action->setObjectName(QString::fromUtf16(entry.name));
        connect(action, &QAction::triggered, this, [this, tag = entry.tag] {
            Handle([this, tag] { Panel_CalcDetail->btn_XiangSuan1Click(tag); });
        });
        dataFileActions_.append(action);
    }
    file->addSeparator();
    QAction* menu_PipeInfo = file->addAction(u"编辑管道参数"_s);
    menu_PipeInfo->setObjectName(u"menu_PipeInfo"_s);
    connect(menu_PipeInfo, &QAction::triggered, this, &TFormStormCalc::menu_PipeInfoClick);
    file->addSeparator();
    QAction* exit = file->addAction(u"退出"_s);
    exit->setObjectName(u"Menu_Exit"_s);
    connect(exit, &QAction::triggered, this, &QWidget::close);

    QMenu* edit = menuBar()->addMenu(u"编辑(&E)"_s);
    const QString saveCaptions[] = {u"保存公式图片(BMP格式)"_s, u"保存公式图片(JPG格式)"_s,
                                    u"保存公式图片(PNG格式)"_s};
    for (int tag = 1; tag <= 3; ++tag)
        connect(edit->addAction(saveCaptions[tag - 1]), &QAction::triggered, this,
                [this, tag] { SavePicture(tag); });
    edit->addSeparator();
    Menu_AddNew = edit->addAction(u"添加新公式"_s);
    Menu_AddNew->setObjectName(u"Menu_AddNew"_s);
    connect(Menu_AddNew, &QAction::triggered, this, [this] { buttonAddClick(1); });
    menu_modify = edit->addAction(u"修改公式"_s);
    menu_modify->setObjectName(u"menu_modify"_s);
    menu_modify->setEnabled(false);
    connect(menu_modify, &QAction::triggered, this, [this] { buttonAddClick(2); });
    edit->addSeparator();
    menu_Del = edit->addAction(u"删除公式"_s);
    menu_Del->setObjectName(u"menu_Del"_s);
    menu_Del->setEnabled(false);
    connect(menu_Del, &QAction::triggered, this, &TFormStormCalc::Menu_DelCurrentFormulaClick);

    QMenu* tools = menuBar()->addMenu(u"工具(&T)"_s);
    const QString toolCaptions[] = {u"雨水管优化计算"_s, u"矩形(梯形)明沟计算"_s};
    for (int tag = 1; tag <= 2; ++tag) {
        QAction* tool = tools->addAction(toolCaptions[tag - 1]);
        tool->setObjectName(u"SmallTool%1"_s.arg(tag));
        connect(tool, &QAction::triggered, this, [this, tag] { SmallToolClick(tag); });
    }
    connect(tools->addAction(u"暴雨强度曲线与查算表"_s), &QAction::triggered, this,
            [this] { ShowIntensityCurves(this); });

    QMenu* help = menuBar()->addMenu(u"帮助(&H)"_s);
    connect(help->addAction(u"帮助"_s), &QAction::triggered, this, &TFormStormCalc::OpenHelp);
    connect(help->addAction(u"公式城市列表"_s), &QAction::triggered, this,
            [this] { QDesktopServices::openUrl(QUrl(web_.cityList)); });
    QAction* update = help->addAction(u"检查更新..."_s);
    update->setObjectName(u"Menu_Update"_s);
    connect(update, &QAction::triggered, this, [this] { online_->OpenUpdateWindow(); });
    help->addSeparator();
    connect(help->addAction(u"加QQ讨论群"_s), &QAction::triggered, this,
            [this] { QDesktopServices::openUrl(QUrl(web_.discussionGroup)); });
    help->addSeparator();
    QAction* about = help->addAction(u"关于"_s);
    about->setObjectName(u"Menu_About"_s);
    connect(about, &QAction::triggered, this, &TFormStormCalc::ShowAbout);

    // The developer's diagnostic run: no menu shows it, only the shortcut reaches it.
    auto* selfTest = new QAction(u"全部测试"_s, this);
    selfTest->setObjectName(u"Button1"_s);
    selfTest->setShortcut(QKeySequence(u"Ctrl+Alt+Shift+T"_s));
    addAction(selfTest);
    connect(selfTest, &QAction::triggered, this,
            [this] { RunSelfTestInWindow(this, model_, metric_); });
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

void TFormStormCalc::OpenHelp() {
    const QDir folder(model_.Locations().ManualFolder);
    const QStringList found = folder.entryList({web_.helpDocumentPattern}, QDir::Files, QDir::Name);
    if (!found.isEmpty())
        QDesktopServices::openUrl(QUrl::fromLocalFile(folder.filePath(found.first())));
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
    // The segment table lives only in memory until it is saved.
    if (!destroyed_ && !Panel_CalcDetail->Table().SaveChangesFirst(
                           u"管段表有未保存的修改，退出之前要保存吗？"_s)) {
        event->ignore();
        return;
    }
    online_->CancelAll();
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

void TFormStormCalc::Render() {
    if (rendering_)
        return;
    rendering_ = true;
    MainWindowControls& c = model_.Controls();
    if (!model_.Caption().isEmpty())
        setWindowTitle(model_.Caption());

    RenderPlaceBox(cbb_Province, c.cbb_Province);
    RenderPlaceBox(cbb_City, c.cbb_City);
    SetItems(ComboBoxFormulaInCity, c.ComboBoxFormulaInCity.items);
    ComboBoxFormulaInCity->setCurrentIndex(c.ComboBoxFormulaInCity.itemIndex);
    ComboBoxFormulaInCity->setEnabled(c.ComboBoxFormulaInCity.enabled);
    ComboBoxFormulaInCity->setToolTip(c.ComboBoxFormulaInCity.hint);
    chk_ShowMainFOnly->setChecked(c.chk_ShowMainFOnly.checked);
    Label_Notice->setText(c.Label_Notice.caption);
    Label_DetailFormulaNote->setText(c.Label_DetailFormulaNote.caption);
    Label_DetailFormulaNote->setVisible(!c.Label_DetailFormulaNote.caption.isEmpty());
    PanelFormula->setVisible(c.PanelFormula.visible);
    PanelFormula->Show(c.panelTexts, c.PanelMidVisible, c.PanelFormula.caption);
    menu_ShowAreaDefine->setChecked(c.menu_ShowAreaDefineChecked);
    const bool editable = formulaEditor_->CanModifyOrDelete();
    ButtonModify->setEnabled(editable && c.ButtonModifyEnabled);
    menu_modify->setEnabled(editable && c.menu_modifyEnabled);
    menu_Del->setEnabled(editable && c.menu_DelEnabled);
    PanelFormula->SetFormulaEditing(editable && c.menu_modifyEnabled,
                                    editable && c.Menu_DelCurrentFormulaEnabled);

    for (int i = 0; i < 4; ++i)
        RadioButton[i]->setChecked(c.CalcMode() == i + 1);

    btn_StormTime->setText(c.btn_StormTimeCaption);
    btn_HengGuanPoDu->setText(c.btn_HengGuanPoDuCaption);
    btn_Pipe->setText(c.btn_PipeCaption);
    btn_CalcAreaNum->setText(c.btn_CalcAreaNumCaption);
    const std::pair<QLineEdit*, const EditState*> edits[] = {
        {EditRepeatYear, &c.EditRepeatYear},     {EditStormTime, &c.EditStormTime},
        {EditFlowArea, &c.EditFlowArea},         {EditRunoffCoefficient, &c.EditRunoffCoefficient},
        {EditPipeNum, &c.EditPipeNum},           {EditFlowK, &c.EditFlowK},
        {EditHengGuanPoDu, &c.EditHengGuanPoDu}, {EditXuanDiaoGuanPoDu, &c.EditXuanDiaoGuanPoDu},
        {EditGouKuan, &c.EditGouKuan},           {EditGouCuCaoXiShu, &c.EditGouCuCaoXiShu},
        {EditBianPoXiShu, &c.EditBianPoXiShu},
    };
    for (const auto& [edit, state] : edits)
        if (edit->text() != state->text)
            edit->setText(state->text); // untouched edits keep the user's cursor
    SetItems(ComboBoxRepeatYear, c.ComboBoxRepeatYear.items);
    ComboBoxRepeatYear->setCurrentIndex(c.ComboBoxRepeatYear.itemIndex);
    SetItems(cbb_Pipe, c.cbb_Pipe.items);
    cbb_Pipe->setCurrentIndex(c.cbb_Pipe.itemIndex);
    cbb_Pipe->setToolTip(c.cbb_Pipe.SelectedText());
    chk_CalcByInner->setChecked(c.chk_CalcByInner.checked);
    PlaceInputs();

    QString report = c.Memo_Result;
    report.replace(u"\r\n"_s, u"\n"_s);
    if (Memo_Result->toPlainText() != report)
        Memo_Result->setPlainText(report);
    Memo_Result->setVisible(c.Memo_ResultVisible);
    Panel_CalcDetail->setVisible(c.Panel_CalcDetailVisible);
    for (QAction* action : std::as_const(dataFileActions_))
        action->setEnabled(c.mode == CalcMode::OutdoorDetailed);
    FollowIntensityCurves(this);
    rendering_ = false;
}

// The input grid: five rows of two caption/input pairs. Which pairs stand where depends on the
// mode and on the material (a pipe, a rectangular or a trapezoidal ditch).
void TFormStormCalc::PlaceInputs() {
    const MainWindowControls& c = model_.Controls();
    const int mode = c.CalcMode();
    const QString material = c.cbb_Pipe.SelectedText();
    const bool trapezoid = c.EditBianPoXiShu.visible && IsTrapezoidDitch(material);
    const bool ditchRows = c.EditGouKuan.visible;
    const QString key = u"%1|%2|%3|%4|%5|%6|%7|%8"_s.arg(mode)
                            .arg(trapezoid)
                            .arg(ditchRows)
                            .arg(c.EditFlowK.visible)
                            .arg(c.EditXuanDiaoGuanPoDu.visible)
                            .arg(c.chk_CalcByInner.visible)
                            .arg(c.ComboBoxRepeatYear.visible)
                            .arg(c.EditFlowArea.visible);
    if (key == arrangement_)
        return;
    arrangement_ = key;

    QWidget* all[] = {btn_RepeatYear,
                      EditRepeatYear,
                      ComboBoxRepeatYear,
                      btn_StormTime,
                      EditStormTime,
                      btn_FlowArea,
                      EditFlowArea,
                      btn_RunoffCoefficient,
                      EditRunoffCoefficient,
                      btn_HengGuanPoDu,
                      EditHengGuanPoDu,
                      btn_CalcAreaNum,
                      EditPipeNum,
                      btn_Pipe,
                      cbb_Pipe,
                      btn_BianPoXiShu,
                      EditBianPoXiShu,
                      chk_CalcByInner,
                      btn_FlowK,
                      EditFlowK,
                      btn_GouKuan,
                      EditGouKuan,
                      btn_XuanDiaoGuanPoDu,
                      EditXuanDiaoGuanPoDu,
                      btn_GouCuCaoXiShu,
                      EditGouCuCaoXiShu};
    for (QWidget* w : all) {
        grid_->removeWidget(w);
        w->hide();
    }
    const auto put = [this](QWidget* w, int row, int column, int span = 1) {
        grid_->addWidget(w, row, column, 1, span);
        w->show();
    };
    const auto pair = [this, &put](QWidget* caption, QWidget* input, int row, int column) {
        // Captions stand right-aligned against their inputs.
        grid_->addWidget(caption, row, column, Qt::AlignRight | Qt::AlignVCenter);
        caption->show();
        put(input, row, column + 1);
    };

    pair(btn_RepeatYear,
         c.ComboBoxRepeatYear.visible ? static_cast<QWidget*>(ComboBoxRepeatYear) : EditRepeatYear,
         0, 0);
    pair(btn_StormTime, EditStormTime, 0, 2);
    if (mode != 4) {
        pair(btn_FlowArea, EditFlowArea, 1, 0);
        pair(btn_RunoffCoefficient, EditRunoffCoefficient, 1, 2);
        pair(btn_HengGuanPoDu, EditHengGuanPoDu, 2, 0);
        pair(btn_CalcAreaNum, EditPipeNum, 2, 2);
        grid_->addWidget(btn_Pipe, 3, 0, Qt::AlignRight | Qt::AlignVCenter);
        btn_Pipe->show();
        put(cbb_Pipe, 3, 1, trapezoid ? 1 : 2);
        if (trapezoid)
            pair(btn_BianPoXiShu, EditBianPoXiShu, 3, 2);
        else if (c.chk_CalcByInner.visible)
            put(chk_CalcByInner, 3, 3);
        if (ditchRows)
            pair(btn_GouKuan, EditGouKuan, 4, 0);
        else if (c.EditFlowK.visible)
            pair(btn_FlowK, EditFlowK, 4, 0);
        if (ditchRows)
            pair(btn_GouCuCaoXiShu, EditGouCuCaoXiShu, 4, 2);
        else if (c.EditXuanDiaoGuanPoDu.visible)
            pair(btn_XuanDiaoGuanPoDu, EditXuanDiaoGuanPoDu, 4, 2);
    } else {
        // The material takes the place of the area row; the slope and ditch inputs follow it.
        grid_->addWidget(btn_Pipe, 1, 0, Qt::AlignRight | Qt::AlignVCenter);
        btn_Pipe->show();
        put(cbb_Pipe, 1, 1, 2);
        if (c.chk_CalcByInner.visible)
            put(chk_CalcByInner, 1, 3);
        if (ditchRows) {
            pair(btn_GouKuan, EditGouKuan, 2, 0);
            pair(btn_GouCuCaoXiShu, EditGouCuCaoXiShu, 2, 2);
            pair(btn_HengGuanPoDu, EditHengGuanPoDu, 3, 0);
            if (trapezoid)
                pair(btn_BianPoXiShu, EditBianPoXiShu, 3, 2);
        } else {
            pair(btn_HengGuanPoDu, EditHengGuanPoDu, 2, 0);
        }
    }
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
    QFileDialog dialog(this, u"保存公式图片"_s);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilters(filters);
    dialog.selectNameFilter(filters.value(fileType - 1));
    dialog.selectFile(proposed);
    if (dialog.exec() != QDialog::Accepted)
        return;
    QString path = dialog.selectedFiles().value(0).trimmed();
    if (path.isEmpty())
        return;
    path = ForcePictureExtension(path, int(filters.indexOf(dialog.selectedNameFilter())) + 1);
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
    hintWindow_->Prepare(WithoutLastCharacter(button->text()), button->property("tag").toInt());
    hintWindow_->exec();
}

void TFormStormCalc::ShowAbout() {
    if (!aboutWindow_)
        aboutWindow_ = new TFormAbout(this);
    aboutWindow_->ShowAbout(MainWindowModel::ProgramVersion(), model_.Database().FormulaCountText(),
                            model_.Database().LastUpdateText(), web_.webSite);
}
