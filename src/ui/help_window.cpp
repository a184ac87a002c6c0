#include "ui/help_window.h"

#include <QAbstractTextDocumentLayout>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QShortcut>
#include <QSplitter>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
// The manual's headings are numbered ("2.2 输入、单位和依据"); a section is found by its number.
constexpr int kPositionRole = Qt::UserRole;
constexpr int kNumberRole = Qt::UserRole + 1;

QString HeadingNumber(const QString& heading) {
    return heading.section(u' ', 0, 0);
}
} // namespace

HelpTopic HelpTopicFor(const QString& controlName) {
    // The inputs are explained in the table of 2.2, one row each, named as the row names them.
    static const QHash<QString, QString> inputs = {
        {u"EditRepeatYear"_s, u"重现期 P"_s},
        {u"ComboBoxRepeatYear"_s, u"重现期 P"_s},
        {u"EditStormTime"_s, u"降雨历时 t"_s},
        {u"EditFlowArea"_s, u"汇水面积 F"_s},
        {u"EditRunoffCoefficient"_s, u"综合径流系数 ψ"_s},
        {u"EditFlowK"_s, u"流量校正系数 k"_s},
        {u"EditPipeNum"_s, u"管道（沟渠）数量 n"_s},
        {u"EditHengGuanPoDu"_s, u"排出管坡度"_s},
        {u"EditXuanDiaoGuanPoDu"_s, u"悬吊管坡度"_s},
        {u"cbb_Pipe"_s, u"管道材质"_s},
        {u"chk_CalcByInner"_s, u"按内径计算"_s},
        {u"EditGouKuan"_s, u"沟渠底宽"_s},
        {u"EditGouCuCaoXiShu"_s, u"粗糙系数"_s},
        {u"EditBianPoXiShu"_s, u"边坡系数 m"_s},
    };
    if (const auto it = inputs.constFind(controlName); it != inputs.cend())
        return {u"2.2"_s, *it};
    static const QHash<QString, QString> sections = {
        {u"cbb_Province"_s, u"3"_s},          {u"cbb_City"_s, u"3"_s},
        {u"ComboBoxFormulaInCity"_s, u"3"_s}, {u"chk_ShowMainFOnly"_s, u"3"_s},
        {u"Memo_Result"_s, u"2"_s},           {u"SG_DetailCalc"_s, u"5"_s},
        {u"edt_TotalPipeLength"_s, u"5"_s},   {u"edt_TotalAreaNum"_s, u"5"_s},
    };
    if (const auto it = sections.constFind(controlName); it != sections.cend())
        return {*it, {}};
    if (controlName.startsWith(u"btn_XiangSuan"_s))
        return {u"5"_s, {}};
    if (controlName.startsWith(u"RadioButton"_s))
        return {u"2.1"_s, {}};
    return {};
}

HelpWindow::HelpWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(u"HelpWindow"_s);
    setWindowTitle(u"澜衡雨强通 帮助"_s);
    setAttribute(Qt::WA_DeleteOnClose, false);

    contents_ = new QTreeWidget(this);
    contents_->setObjectName(u"HelpContents"_s);
    contents_->setHeaderHidden(true);
    contents_->setAccessibleName(u"目录"_s);
    browser_ = new QTextBrowser(this);
    browser_->setObjectName(u"HelpText"_s);
    browser_->setOpenExternalLinks(true);
    browser_->setAccessibleName(u"说明书"_s);
    connect(contents_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        if (item)
            GoToBlock(item->data(0, kPositionRole).toInt());
    });

    search_ = new QLineEdit(this);
    search_->setObjectName(u"HelpSearch"_s);
    search_->setPlaceholderText(u"查找（回车：下一处）"_s);
    search_->setClearButtonEnabled(true);
    search_->setAccessibleName(u"查找"_s);
    auto* previous = new QPushButton(u"上一处(&P)"_s, this);
    auto* next = new QPushButton(u"下一处(&N)"_s, this);
    found_ = new QLabel(this);
    found_->setObjectName(u"HelpFound"_s);
    connect(search_, &QLineEdit::returnPressed, this, [this] { Find(search_->text()); });
    connect(search_, &QLineEdit::textEdited, this, [this](const QString& text) { MarkAll(text); });
    connect(next, &QPushButton::clicked, this, [this] { Find(search_->text()); });
    connect(previous, &QPushButton::clicked, this, [this] { Find(search_->text(), true); });
    auto* bar = new QHBoxLayout;
    auto* searchCaption = new QLabel(u"查找(&F)："_s, this);
    searchCaption->setBuddy(search_);
    bar->addWidget(searchCaption);
    bar->addWidget(search_, 1);
    bar->addWidget(previous);
    bar->addWidget(next);
    bar->addWidget(found_);

    auto* split = new QSplitter(Qt::Horizontal, this);
    split->addWidget(contents_);
    split->addWidget(browser_);
    split->setStretchFactor(1, 1);
    split->setChildrenCollapsible(false);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(split, 1);

    // Most of the screen, for the manual's wide tables; the contents keep a narrow column.
    const int em = fontMetrics().horizontalAdvance(u"汉"_s);
    QSize size(em * 80, em * 56);
    if (const QScreen* screen = this->screen())
        size = size.boundedTo(screen->availableGeometry().size() * 0.85);
    resize(size);
    split->setSizes({em * 15, size.width() - em * 15});

    new QShortcut(QKeySequence::Find, this, [this] {
        search_->setFocus();
        search_->selectAll();
    });
    new QShortcut(QKeySequence::FindNext, this, [this] { Find(search_->text()); });
    new QShortcut(QKeySequence::FindPrevious, this, [this] { Find(search_->text(), true); });
    new QShortcut(QKeySequence(Qt::Key_Escape), this, [this] { close(); });
}

bool HelpWindow::Load(const QString& htmlPath) {
    QFile file(htmlPath);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // Through the source, so that links and pictures beside the manual resolve.
    browser_->setSource(QUrl::fromLocalFile(htmlPath), QTextDocument::HtmlResource);
    BuildContents();
    return !browser_->document()->isEmpty();
}

void HelpWindow::BuildContents() {
    contents_->clear();
    QTreeWidgetItem* chapter = nullptr;
    for (QTextBlock block = browser_->document()->begin(); block.isValid(); block = block.next()) {
        const int level = block.blockFormat().headingLevel();
        const QString title = block.text().trimmed();
        if (level < 1 || level > 2 || title.isEmpty())
            continue;
        // The document title stands above the numbered chapters; the contents list only these.
        if (!title.front().isDigit())
            continue;
        auto* item = (level == 1 || !chapter) ? new QTreeWidgetItem(contents_)
                                              : new QTreeWidgetItem(chapter);
        item->setText(0, title);
        item->setData(0, kPositionRole, block.position());
        item->setData(0, kNumberRole, HeadingNumber(title));
        if (level == 1)
            chapter = item;
    }
    contents_->expandAll();
}

void HelpWindow::GoToBlock(int position) {
    const QTextBlock block = browser_->document()->findBlock(position);
    QTextCursor cursor(block);
    browser_->setTextCursor(cursor);
    const QRectF place = browser_->document()->documentLayout()->blockBoundingRect(block);
    browser_->verticalScrollBar()->setValue(int(place.top()));
}

bool HelpWindow::Show(const HelpTopic& topic) {
    if (topic.section.isEmpty()) {
        browser_->verticalScrollBar()->setValue(0);
        return true;
    }
    QTreeWidgetItemIterator it(contents_);
    for (; *it; ++it)
        if ((*it)->data(0, kNumberRole).toString() == topic.section)
            break;
    if (!*it)
        return false;
    const int start = (*it)->data(0, kPositionRole).toInt();
    {
        const QSignalBlocker quiet(contents_);
        contents_->setCurrentItem(*it);
    }
    GoToBlock(start);
    if (topic.phrase.isEmpty())
        return true;
    const QTextCursor found = browser_->document()->find(topic.phrase, start);
    if (found.isNull())
        return false;
    ShowNearTop(found);
    return true;
}

// A place found stands a few lines below the top of the view, not at its bottom edge.
void HelpWindow::ShowNearTop(const QTextCursor& found) {
    browser_->setTextCursor(found);
    QScrollBar* bar = browser_->verticalScrollBar();
    const int lines = browser_->fontMetrics().lineSpacing() * 3;
    bar->setValue(bar->value() + browser_->cursorRect(found).top() - lines);
}

QString HelpWindow::SelectedText() const {
    return browser_->textCursor().selectedText();
}

int HelpWindow::Find(const QString& text, bool backwards) {
    MarkAll(text);
    if (text.isEmpty())
        return 0;
    const QTextDocument::FindFlags flags =
        backwards ? QTextDocument::FindBackward : QTextDocument::FindFlags();
    QTextCursor found = browser_->document()->find(text, browser_->textCursor(), flags);
    if (found.isNull()) {
        // Round the end to the other end.
        QTextCursor from(browser_->document());
        if (backwards)
            from.movePosition(QTextCursor::End);
        found = browser_->document()->find(text, from, flags);
    }
    if (!found.isNull())
        ShowNearTop(found);
    return browser_->extraSelections().size();
}

void HelpWindow::MarkAll(const QString& text) {
    QList<QTextEdit::ExtraSelection> marks;
    if (!text.isEmpty()) {
        QTextCursor at(browser_->document());
        while (!(at = browser_->document()->find(text, at)).isNull()) {
            QTextEdit::ExtraSelection mark;
            mark.cursor = at;
            mark.format.setBackground(QColor(0xff, 0xe8, 0x80));
            marks.append(mark);
        }
    }
    browser_->setExtraSelections(marks);
    found_->setText(text.isEmpty()    ? QString()
                    : marks.isEmpty() ? u"没有找到"_s
                                      : u"共 %1 处"_s.arg(marks.size()));
}
