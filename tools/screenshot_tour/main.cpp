// raindesk-screenshots: makes the main window as the program does, walks it and its windows
// through their typical states the way a person would (clicks, typing, menu entries) and writes a
// PNG of each into a folder, for documentation and review. It ends with 1 when a window did not
// open or show the way the tour expects.
// Usage: raindesk-screenshots DIR
#include "shooter.h"
#include "update_shots.h"

#include "common/user_prompts.h"
#include "storage/embedded/embedded_database.h"
#include "storage/files/file_locations.h"
#include "ui/about_window.h"
#include "ui/add_modify_formula_window.h"
#include "ui/balloon_hint.h"
#include "ui/formula_picture.h"
#include "ui/help_window.h"
#include "ui/hint_window.h"
#include "ui/intensity_curves_window.h"
#include "ui/main_window.h"
#include "ui/network_window.h"
#include "ui/pipe_calc_window.h"
#include "ui/pipe_info_window.h"
#include "ui/qt_translations.h"
#include "ui/rect_ditch_calc_window.h"
#include "ui/screen_fit.h"
#include "ui/segment_panel.h"
#include "ui/segment_window.h"
#include "ui/ui_fonts.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QIcon>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

#include <cstdio>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

// Nothing of the tour is the user's: messages are printed, questions answered without saving or
// deleting anything. Balloons show all the same.
struct TourPrompts : UserPrompts {
    void ShowMessage(const QString& text, const QString& caption, MessageIcon) override {
        std::fprintf(stderr, "raindesk-screenshots: message %s: %s\n",
                     caption.toLocal8Bit().constData(), text.toLocal8Bit().constData());
    }
    bool Confirm(const QString&, const QString&) override { return false; }
    void ShowBalloon(const QString&, const QString&, int) override {}
    void HideBalloon() override {}
    void FocusControl(const QString&) override {}
    SaveChoice AskToSave(const QString&, const QString&) override { return SaveChoice::Discard; }
};

class Tour {
public:
    Tour(TFormStormCalc& window, Shooter& shooter) : window_(window), shot_(shooter) {}

    void Run() {
        Modes();
        FormulaPanel();
        Hints();
        About();
        Refusals();
        UpdateWindowShots(window_, shot_);
        ToolWindows();
        FormulaEditor();
        Curves();
        Network();
        Help();
    }

private:
    template <typename T> T* Find(QObject* parent, const QString& name) {
        T* found = parent->findChild<T*>(name);
        if (!found)
            shot_.Fail(u"no control %1 in %2"_s.arg(name, parent->objectName()));
        return found;
    }
    template <typename T> T* Main(const QString& name) { return Find<T>(&window_, name); }

    void Click(QAbstractButton* button) {
        if (button)
            button->click();
    }
    void Trigger(const QString& action) {
        if (auto* a = Main<QAction>(action))
            a->trigger();
    }
    void Mode(int mode) { Click(Main<QRadioButton>(u"RadioButton%1"_s.arg(mode))); }
    // Picks an item as a person does: the box changes and says it was activated.
    void Choose(QComboBox* box, int index) {
        if (!box)
            return;
        if (index < 0 || index >= box->count()) {
            shot_.Fail(u"%1 has no item %2"_s.arg(box->objectName()).arg(index));
            return;
        }
        box->setCurrentIndex(index);
        Q_EMIT box->activated(index);
    }
    void Choose(QComboBox* box, const QString& item) {
        if (box)
            Choose(box, box->findText(item));
    }
    // Replaces the text as typing does, so the window sees the person's edit.
    static void Type(QLineEdit* edit, const QString& text) {
        if (!edit)
            return;
        edit->setFocus();
        edit->selectAll();
        QKeyEvent erase(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
        QApplication::sendEvent(edit, &erase);
        if (!text.isEmpty()) {
            QKeyEvent typed(QEvent::KeyPress, 0, Qt::NoModifier, text);
            QApplication::sendEvent(edit, &typed);
        }
    }

    // Opens a modal window by `open` and runs `act` on it while it is on the screen; the window
    // is closed afterwards unless act closed it.
    template <typename W>
    void WhileModal(const QString& name, const std::function<void()>& open,
                    const std::function<void(W*)>& act) {
        bool reached = false;
        QTimer timer;
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (auto* w = qobject_cast<W*>(modal)) {
                reached = true;
                act(w);
                if (w->isVisible())
                    w->close();
            } else if (modal) {
                modal->close();
            }
        });
        timer.start(0);
        open();
        timer.stop();
        if (!reached)
            shot_.Fail(u"%1: the window did not open"_s.arg(name));
    }

    void Modes() {
        for (int mode = 1; mode <= 4; ++mode) {
            Mode(mode);
            shot_.Shot(&window_, u"mode%1"_s.arg(mode));
            if (mode == 3) {
                shot_.Shot(&window_, u"mode3-pipe"_s);
                auto* materials = Main<QComboBox>(u"cbb_Pipe"_s);
                const int pipe = materials ? materials->currentIndex() : -1;
                Choose(materials, u"梯形明沟"_s);
                shot_.Shot(&window_, u"mode3-ditch"_s);
                Choose(materials, pipe);
            }
            if (mode == 4)
                Segments();
        }
        Mode(1);
    }

    // A short line of pipes and ditches, worked by the initial calculation, and the segment
    // window over it.
    void Segments() {
        SegmentPanel& panel = window_.Segments();
        DetailCalcModel& table = panel.Table();
        auto* materials = Main<QComboBox>(u"cbb_Pipe"_s);
        const QString pipe = materials ? materials->currentText() : QString();
        const struct {
            double length_m, area_ha, runoff;
            QString material;
            double width_m, sideSlope;
        } segments[] = {{40, 0.35, 0.65, pipe, 0, 0},
                        {55, 0.42, 0.7, pipe, 0, 0},
                        {60, 0.3, 0.6, u"矩形明沟"_s, 0.6, 0},
                        {48, 0.25, 0.6, u"梯形明沟"_s, 0.5, 1.5},
                        {35, 0.5, 0.8, pipe, 0, 0}};
        for (const auto& s : segments) {
            SegmentInput in;
            in.length_m = s.length_m;
            in.area_ha = s.area_ha;
            in.returnPeriod_y = 3;
            in.runoff = s.runoff;
            in.material = s.material;
            in.roughness = 0.013;
            in.width_m = s.width_m;
            in.sideSlope = s.sideSlope;
            table.AddSegment(in);
        }
        table.RunDetailedCalculation(false);
        table.SelectRow(1);
        shot_.Shot(&window_, u"mode4-segments"_s);

        panel.OpenSegmentWindow(SegmentWindowMode::Modify);
        shot_.Shot(panel.SegmentWindow(), u"segment-window-modify"_s);
        panel.OpenSegmentWindow(SegmentWindowMode::Add);
        if (TFormAddDetailData* segment = panel.SegmentWindow()) {
            Choose(qobject_cast<QComboBox*>(segment->Control(u"cbb_Pipe"_s)), u"梯形明沟"_s);
            shot_.Shot(segment, u"segment-window-ditch"_s);
            segment->close();
        }

        // After a move the results of the old order are grey until the next run.
        table.SelectRow(1);
        table.MoveSegmentDown();
        shot_.Shot(&window_, u"mode4-out-of-date"_s);
        table.ClearAllData(); // the prompts answer 不保存
    }

    void FormulaPanel() {
        shot_.Shot(Main<QWidget>(u"PanelFormula"_s), u"formula-panel"_s);
        shot_.Save(RenderFormulaImage(window_.Model().Controls().panelTexts), u"formula-picture"_s);
    }

    void Hints() {
        const std::pair<int, QString> captions[] = {
            {1, u"btn_RepeatYear"_s}, {7, u"btn_HengGuanPoDu"_s}, {9, u"btn_BianPoXiShu"_s}};
        for (const auto& [tag, name] : captions) {
            auto* caption = Main<QToolButton>(name);
            if (!caption)
                continue;
            const QString shot = u"hint%1"_s.arg(tag);
            WhileModal<TFormMyHint>(
                shot, [&] { window_.ShowHint(caption); },
                [&](TFormMyHint* hint) { shot_.Shot(hint, shot); });
        }
        // The outdoor modes explain the return period by GB 50014's table instead of the roof's.
        if (auto* caption = Main<QToolButton>(u"btn_RepeatYear"_s)) {
            Mode(3);
            WhileModal<TFormMyHint>(
                u"hint1-outdoor"_s, [&] { window_.ShowHint(caption); },
                [&](TFormMyHint* hint) { shot_.Shot(hint, u"hint1-outdoor"_s); });
            Mode(1);
        }
    }

    void About() {
        WhileModal<TFormAbout>(
            u"about"_s, [&] { window_.ShowAbout(); },
            [&](TFormAbout* about) { shot_.Shot(about, u"about"_s); });
    }

    // A refused input and a refused paste, each with its balloon.
    void Refusals() {
        BalloonHint* balloon = window_.Prompts().Balloon();
        auto* period = Main<QLineEdit>(u"EditRepeatYear"_s);
        const QString kept = period ? period->text() : QString();
        Type(period, u"0"_s);
        shot_.Shot(&window_, u"refused-input"_s);
        if (balloon->isVisible())
            shot_.Shot(balloon, u"balloon"_s);
        else
            shot_.Fail(u"balloon: the refused input shows no balloon"_s);
        Type(period, kept);

        QApplication::clipboard()->setText(u"30000m2"_s);
        if (auto* area = Main<QLineEdit>(u"EditFlowArea"_s)) {
            area->setFocus();
            area->selectAll();
            area->paste();
        }
        shot_.Shot(&window_, u"refused-paste"_s);
        if (balloon->isVisible())
            shot_.Shot(balloon, u"balloon-paste"_s);
        else
            shot_.Fail(u"balloon-paste: the refused paste shows no balloon"_s);
        window_.Prompts().HideBalloon();
    }

    void ToolWindows() {
        Mode(3);
        WhileModal<TFormPipeCalc>(
            u"pipe-tool"_s, [&] { Trigger(u"SmallTool1"_s); },
            [&](TFormPipeCalc* tool) {
                shot_.Shot(tool, u"pipe-tool"_s);
                Click(Find<QRadioButton>(tool, u"rb_ByDiameter"_s));
                Choose(Find<QComboBox>(tool, u"cbb_Diameter"_s), 0);
                Click(Find<QPushButton>(tool, u"btn_Calc"_s));
                shot_.Shot(tool, u"pipe-tool-by-size"_s);
            });
        WhileModal<TFormRectDitchCalc>(
            u"ditch-tool"_s, [&] { Trigger(u"SmallTool2"_s); },
            [&](TFormRectDitchCalc* tool) {
                shot_.Shot(tool, u"ditch-tool"_s);
                Choose(Find<QComboBox>(tool, u"cbb_GouStyleList"_s), 1);
                Click(Find<QRadioButton>(tool, u"rb_ByLiuLiang"_s));
                Click(Find<QPushButton>(tool, u"btn_Calc"_s));
                shot_.Shot(tool, u"ditch-tool-trapezoid"_s);
                Type(Find<QLineEdit>(tool, u"edt_GouKuan"_s), u"0"_s);
                Click(Find<QPushButton>(tool, u"btn_Calc"_s));
                // The balloon is a window of its own: the screen shows both.
                auto* balloon = Find<BalloonHint>(tool, u"BalloonHint1"_s);
                if (!balloon || !balloon->isVisible()) {
                    shot_.Fail(u"ditch-tool-refused: the refused width shows no balloon"_s);
                    return;
                }
                shot_.ScreenArea(tool->frameGeometry().united(balloon->geometry()),
                                 u"ditch-tool-refused"_s);
            });
        WhileModal<TFormPipeInfo>(
            u"pipe-editor"_s, [&] { Trigger(u"menu_PipeInfo"_s); },
            [&](TFormPipeInfo* editor) { shot_.Shot(editor, u"pipe-editor"_s); });
    }

    void FormulaEditor() {
        // 修改 needs a formula the user may change: the first province whose first city has one.
        if (auto* provinces = Main<QComboBox>(u"cbb_Province"_s))
            for (int p = 0; p < provinces->count() && !window_.FormulaEditor().CanModifyOrDelete();
                 ++p)
                Choose(provinces, p);
        WhileModal<TFormAddModifyFormula>(
            u"formula-editor-add"_s, [&] { Click(Main<QToolButton>(u"buttonAdd"_s)); },
            [&](TFormAddModifyFormula* editor) { shot_.Shot(editor, u"formula-editor-add"_s); });
        WhileModal<TFormAddModifyFormula>(
            u"formula-editor-modify"_s, [&] { Click(Main<QToolButton>(u"ButtonModify"_s)); },
            [&](TFormAddModifyFormula* editor) {
                shot_.Shot(editor, u"formula-editor-modify"_s);
                auto* share = Find<QCheckBox>(editor, u"CheckBoxShare"_s);
                Click(share);
                shot_.Shot(editor, u"formula-editor-share"_s);
                Click(share);
            });
    }

    void Curves() {
        Choose(Main<QComboBox>(u"cbb_Province"_s), u"广东"_s);
        Choose(Main<QComboBox>(u"cbb_City"_s), u"广州[中心城区]"_s);
        ShowIntensityCurves(&window_);
        auto* curves = Main<TFormIntensityCurves>(u"TFormIntensityCurves"_s);
        shot_.Shot(curves, u"curves"_s);
        if (auto* tabs = curves ? Find<QTabWidget>(curves, u"tabs"_s) : nullptr) {
            tabs->setCurrentIndex(1);
            shot_.Shot(curves, u"curves-storm"_s);
            tabs->setCurrentIndex(2);
            shot_.Shot(curves, u"curves-fit"_s);
            tabs->setCurrentIndex(0);
        }
        if (curves)
            curves->hide();
    }

    // The network window with the manual's example designed, its profile from a branch head.
    void Network() {
        Trigger(u"Menu_NetworkDesign"_s);
        auto* network = Main<NetworkWindow>(u"NetworkWindow"_s);
        if (!network)
            return;
        if (!network->OpenFile(QStringLiteral(RAINDESK_NETWORK_EXAMPLE)) || !network->DesignNow())
            shot_.Fail(u"the network example does not design"_s);
        network->ShowProfileFrom(u"Y4"_s);
        shot_.Shot(network, u"network"_s);
        network->hide();
    }

    // The manual in its window, opened by F1 in an input: at the input's row of the table.
    void Help() {
        const QString folder = window_.Model().Locations().ManualFolder;
        QDir().mkpath(folder);
        QFile::copy(QStringLiteral(RAINDESK_MANUAL_HTML),
                    QDir(folder).filePath(u"软件说明书.html"_s));
        Choose(Main<QComboBox>(u"cbb_Province"_s), u"北京"_s);
        auto* area = Main<QLineEdit>(u"EditFlowArea"_s);
        window_.activateWindow();
        area->setFocus();
        window_.OpenHelpFor(area);
        HelpWindow* help = window_.Help();
        if (!help) {
            shot_.Fail(u"help: the help window did not open (is the manual built?)"_s);
            return;
        }
        shot_.Shot(help, u"help"_s);
        help->Find(u"曼宁"_s);
        shot_.Shot(help, u"help-search"_s);
        help->close();
    }

    TFormStormCalc& window_;
    Shooter& shot_;
};

} // namespace

int main(int argc, char** argv) {
    // The tour's settings and files live in a folder of its own: the user's last inputs neither
    // show nor change.
    QTemporaryDir home;
    if (!home.isValid()) {
        std::fprintf(stderr, "raindesk-screenshots: no temporary folder\n");
        return 2;
    }
    qputenv("XDG_CONFIG_HOME", home.filePath(u"config"_s).toLocal8Bit());
    qputenv("XDG_DATA_HOME", home.filePath(u"data"_s).toLocal8Bit());

    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments();
    if (args.size() != 2 || args[1].startsWith(u'-')) {
        std::fprintf(stderr, "usage: raindesk-screenshots DIR\n");
        return 2;
    }
    QApplication::setApplicationName(u"RainDesk"_s);
    QApplication::setOrganizationName(u"tessaly"_s);
    QApplication::setApplicationDisplayName(u"澜衡雨强通"_s);
    QApplication::setApplicationVersion(MainWindowModel::ProgramVersion());
    QApplication::setWindowIcon(QIcon::fromTheme(u"raindesk"_s));
    QApplication::setFont(UiFont(9));
    // As the program starts: Qt's texts in Chinese, every window fitted to its screen.
    LoadQtChineseTranslations(app);
    app.installEventFilter(new WindowsFitScreen(&app));

    const QString program = home.filePath(u"bin"_s);
    QDir().mkpath(program);
    TourPrompts prompts;
    TFormStormCalc window(
        ResolveFileLocations(program, home.filePath(u"config"_s), home.filePath(u"data"_s)),
        {EmbeddedDatabasePath, FormulaDbPassword()});
    window.Prompts().SetScript(&prompts);
    QEventLoop startUp;
    bool started = false;
    QObject::connect(&window, &TFormStormCalc::startUpFinished, &startUp, [&](bool ok) {
        started = ok;
        startUp.quit();
    });
    window.show();
    startUp.exec();
    if (!started) {
        std::fprintf(stderr, "raindesk-screenshots: the main window did not start\n");
        return 1;
    }

    Shooter shooter(args[1]);
    Tour(window, shooter).Run();
    window.close();
    return shooter.Failures().isEmpty() ? 0 : 1;
}
