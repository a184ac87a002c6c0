#include "support/recorded_prompts.h"
#include "ui/balloon_hint.h"
#include "ui/control_bindings.h"
#include "ui/network_plan_view.h"
#include "ui/screen_fit.h"
#include "ui/table_selection.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QScreen>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QtTest>

using namespace Qt::StringLiterals;

class WindowPartsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void bindingCarriesBothWaysAndKeepsTheCursor();
    void bindingShowsVisibilityOnlyWhenAsked();
    void opaqueBalloonIsCutToItsShape();
    void windowsShrinkAndMoveOntoTheScreen();
    void scrollAreaAsksForItsWholeContent();
    void thePlanFollowsALongChainAndStopsAtALoop();
    void selectedCellsGoAsTabSeparatedRows();
};

void WindowPartsTest::bindingCarriesBothWaysAndKeepsTheCursor() {
    RecordedPrompts prompts;
    QWidget window;
    auto* edit = new QLineEdit(&window);
    auto* list = new QComboBox(&window);
    auto* check = new QCheckBox(&window);
    EditState number{u"5"_s};
    ComboBoxState material;
    material.items = {u"PVC-U"_s, u"HDPE"_s};
    material.itemIndex = 0;
    CheckBoxState inner{true};
    QStringList ran;
    int rendered = 0;
    ControlBindings bindings(&window, prompts, [&](const std::function<void()>& handler) {
        handler();
        ++rendered;
    });
    bindings.NumberEdit(edit, number, [&] { ran << u"number "_s + number.text; });
    bindings.List(list, material, [&] { ran << u"material "_s + material.SelectedText(); });
    bindings.Check(check, inner, [&] { ran << u"inner %1"_s.arg(inner.checked); });
    bindings.Show();
    QCOMPARE(edit->text(), u"5"_s);
    QCOMPARE(list->currentText(), u"PVC-U"_s);
    QVERIFY(check->isChecked());
    QVERIFY(ran.isEmpty()); // showing is not a change by the user

    // The user's changes reach the state and the handler, through the window's runner.
    QTest::keyClicks(edit, u"0"_s);
    list->setCurrentIndex(1);
    Q_EMIT list->activated(1);
    check->click();
    QCOMPARE(ran, (QStringList{u"number 50"_s, u"material HDPE"_s, u"inner 0"_s}));
    QCOMPARE(rendered, 3);

    // Showing an unchanged text leaves the cursor where the user put it; a changed one is put.
    edit->setCursorPosition(1);
    bindings.Show();
    QCOMPARE(edit->cursorPosition(), 1);
    number.text = u"12.5"_s;
    bindings.Show();
    QCOMPARE(edit->text(), u"12.5"_s);

    // The number filter is on: a paste that is no number as a whole is refused at the edit.
    QApplication::clipboard()->setText(u"30000m2"_s);
    edit->selectAll();
    edit->paste();
    QCOMPARE(edit->text(), u"12.5"_s);
}

void WindowPartsTest::bindingShowsVisibilityOnlyWhenAsked() {
    RecordedPrompts prompts;
    QWidget window;
    auto* own = new QLineEdit(&window);
    auto* placed = new QLineEdit(&window);
    EditState hidden{u"1"_s, false, false};
    EditState alsoHidden{u"2"_s, false, false};
    ControlBindings bindings(&window, prompts, [](const std::function<void()>& h) { h(); });
    bindings.NumberEdit(own, hidden);
    bindings.NumberEdit(placed, alsoHidden, {}, ControlBindings::Shows::ContentAndEnabled);
    window.show();
    bindings.Show();
    QVERIFY(own->isHidden());
    QVERIFY(!placed->isHidden()); // its window places and shows it
    QVERIFY(!own->isEnabled() && !placed->isEnabled());
}

void WindowPartsTest::opaqueBalloonIsCutToItsShape() {
    QWidget owner;
    BalloonHint opaque(&owner, false);
    opaque.ShowAt(nullptr, u"出错：[重现期P]数值有误，请检查！"_s, 1000);
    QVERIFY(!opaque.testAttribute(Qt::WA_TranslucentBackground));
    const QRegion shape = opaque.mask();
    QVERIFY(!shape.isEmpty());
    // The corners beside the tip lie outside; the body inside.
    QVERIFY(!shape.contains(QPoint(opaque.width() - 2, 1)));
    QVERIFY(!shape.contains(QPoint(1, 1)));
    QVERIFY(shape.contains(QPoint(opaque.width() / 2, opaque.height() / 2)));

    BalloonHint soft(&owner, true);
    soft.ShowAt(nullptr, u"x"_s, 1000);
    QVERIFY(soft.testAttribute(Qt::WA_TranslucentBackground));
    QVERIFY(soft.mask().isEmpty());
}

void WindowPartsTest::windowsShrinkAndMoveOntoTheScreen() {
    const QRect available = QApplication::primaryScreen()->availableGeometry();
    struct Case {
        QSize size;
        QPoint position;
        QSize minimum;
    };
    const Case cases[] = {
        {available.size() * 2, {0, 0}, {}},                              // larger than the screen
        {{200, 150}, available.bottomRight() - QPoint(50, 50), {}},      // hanging off the corner
        {{200, 150}, {-300, -300}, {}},                                  // off to the top left
        {available.size() * 2, {0, 0}, available.size() + QSize(10, 0)}, // cannot shrink enough
    };
    for (const Case& c : cases) {
        QWidget window;
        window.setMinimumSize(c.minimum);
        window.resize(c.size);
        window.move(c.position);
        FitToScreen(&window);
        const QRect frame = window.frameGeometry();
        if (c.minimum.isEmpty()) {
            QVERIFY2(available.contains(window.geometry()),
                     qPrintable(u"%1x%2"_s.arg(c.size.width()).arg(c.size.height())));
        } else {
            QCOMPARE(window.size().width(), c.minimum.width()); // no smaller than it can be
            QCOMPARE(frame.top() >= available.top(), true);
        }
    }

    // Shown windows fit by themselves once the filter is on the application.
    WindowsFitScreen filter;
    qApp->installEventFilter(&filter);
    QWidget big;
    big.resize(available.size() * 3);
    big.show();
    QTRY_VERIFY(available.contains(big.geometry()));
    qApp->removeEventFilter(&filter);
}

void WindowPartsTest::scrollAreaAsksForItsWholeContent() {
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    for (int i = 0; i < 40; ++i)
        layout->addWidget(new QLineEdit(content));
    FittingScrollArea area(content);
    QVERIFY(area.sizeHint().height() >= content->sizeHint().height());
    QVERIFY(area.sizeHint().width() > content->sizeHint().width()); // room for the bar
    QVERIFY(area.minimumSizeHint().height() < content->sizeHint().height() / 4);
}

// The path drawn wider on the plan: from the head of a chain of a hundred thousand pipes every
// pipe, found once when the node is picked; in a network being edited into a loop, each pipe of
// the loop once.
void WindowPartsTest::thePlanFollowsALongChainAndStopsAtALoop() {
    Network chain;
    constexpr int kPipes = 100'000;
    for (int i = 0; i <= kPipes; ++i) {
        NetworkNode n;
        n.id = u"J%1"_s.arg(i);
        n.x_m = 20.0 * i;
        n.y_m = 0;
        n.outfall = i == kPipes;
        chain.nodes << n;
    }
    for (int i = 0; i < kPipes; ++i) {
        NetworkPipe p;
        p.id = u"P%1"_s.arg(i);
        p.from = u"J%1"_s.arg(i);
        p.to = u"J%1"_s.arg(i + 1);
        chain.pipes << p;
    }
    NetworkPlanView plan;
    plan.Show(chain, std::nullopt);
    plan.SelectNode(u"J0"_s);
    QCOMPARE(plan.PathPipes().size(), kPipes);
    plan.SelectNode(u"J99990"_s);
    QCOMPARE(plan.PathPipes().size(), 10);

    chain.pipes.resize(3);
    chain.pipes[2].to = u"J0"_s; // J0 → J1 → J2 → J0
    plan.Show(chain, std::nullopt);
    plan.SelectNode(u"J1"_s);
    QCOMPARE(plan.PathPipes(), (QSet<int>{0, 1, 2}));
}

// As a spreadsheet takes them: the rows and columns in the order shown (a moved column moved),
// no tab or line break of a cell's own, the current cell when nothing is selected.
void WindowPartsTest::selectedCellsGoAsTabSeparatedRows() {
    QTableWidget table(3, 3);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            table.setItem(r, c, new QTableWidgetItem(u"%1%2"_s.arg(QChar(u'a' + r)).arg(c)));
    table.item(1, 1)->setText(u"x\ty\nz"_s);
    struct Case {
        const char* name;
        QList<QTableWidgetSelectionRange> ranges;
        bool moveColumn; // the last column shown first
        QString copied;
    };
    const Case cases[] = {
        {"a block", {{0, 0, 1, 1}}, false, u"a0\ta1\nb0\tx y z\n"_s},
        {"a moved column", {{0, 1, 0, 2}}, true, u"a2\ta1\n"_s},
        {"nothing selected", {}, false, u"c2\n"_s},
    };
    for (const Case& c : cases) {
        table.clearSelection();
        table.horizontalHeader()->moveSection(table.horizontalHeader()->visualIndex(2),
                                              c.moveColumn ? 0 : 2);
        table.setCurrentCell(2, 2, QItemSelectionModel::NoUpdate);
        for (const QTableWidgetSelectionRange& range : c.ranges)
            table.setRangeSelected(range, true);
        QCOMPARE(SelectionAsText(&table), c.copied);
    }
    // Ctrl+C puts it on the clipboard.
    CopySelectionOnCtrlC(&table);
    table.setRangeSelected({0, 0, 0, 1}, true);
    QApplication::clipboard()->clear();
    QTest::keyClick(&table, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), u"a0\ta1\n"_s);
}

QTEST_MAIN(WindowPartsTest)
#include "window_parts_test.moc"
