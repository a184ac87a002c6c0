#include "ui/widget_prompts.h"

#include "ui/balloon_hint.h"
#include "ui/file_dialogs.h"

#include <QApplication>
#include <QDesktopServices>
#include <QMessageBox>
#include <QPushButton>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace {
QMessageBox::Icon BoxIcon(MessageIcon icon) {
    switch (icon) {
    case MessageIcon::None:
        return QMessageBox::NoIcon;
    case MessageIcon::Information:
        return QMessageBox::Information;
    case MessageIcon::Warning:
        return QMessageBox::Warning;
    case MessageIcon::Error:
        return QMessageBox::Critical;
    case MessageIcon::Question:
        return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}
} // namespace

WidgetPrompts::WidgetPrompts(QWidget* window)
    : window_(window), balloon_(new BalloonHint(window)) {}

WidgetPrompts::~WidgetPrompts() = default;

QWidget* WidgetPrompts::Owner() const {
    // A question asked while a modal window of ours is open (the update window, the editor)
    // stands over that window, so that closing it gives the keyboard back there and not to a
    // window the modal one blocks, where Esc and Enter would go nowhere.
    QWidget* modal = QApplication::activeModalWidget();
    for (QWidget* w = modal; w; w = w->parentWidget())
        if (w == window_)
            return modal;
    return window_;
}

void WidgetPrompts::ShowMessage(const QString& text, const QString& caption, MessageIcon icon) {
    if (script_) {
        script_->ShowMessage(text, caption, icon);
        return;
    }
    // A message without a caption of its own carries the program's title.
    QMessageBox box(BoxIcon(icon), caption.isEmpty() ? u"澜衡雨强通"_s : caption, text,
                    QMessageBox::Ok, Owner());
    // A path or an address in a message is there to be copied.
    box.setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    box.exec();
}

bool WidgetPrompts::Confirm(const QString& text, const QString& caption) {
    if (script_)
        return script_->Confirm(text, caption);
    return QMessageBox::question(Owner(), caption, text, QMessageBox::Ok | QMessageBox::Cancel,
                                 QMessageBox::Ok) == QMessageBox::Ok;
}

void WidgetPrompts::ShowBalloon(const QString& controlName, const QString& text, int timeoutMs) {
    if (script_)
        script_->ShowBalloon(controlName, text, timeoutMs);
    if (balloon_)
        balloon_->ShowAt(window_->findChild<QWidget*>(controlName), text, timeoutMs);
}

void WidgetPrompts::HideBalloon() {
    if (script_)
        script_->HideBalloon();
    if (balloon_)
        balloon_->HideHint();
}

void WidgetPrompts::FocusControl(const QString& controlName) {
    if (script_)
        script_->FocusControl(controlName);
    if (QWidget* w = window_->findChild<QWidget*>(controlName))
        w->setFocus(Qt::OtherFocusReason);
}

bool WidgetPrompts::ConfirmDiscard(const QString& text, const QString& caption, MessageIcon icon) {
    if (script_)
        return script_->ConfirmDiscard(text, caption, icon);
    QMessageBox box(BoxIcon(icon), caption, text, QMessageBox::Ok | QMessageBox::Cancel, Owner());
    box.setDefaultButton(QMessageBox::Cancel);
    return box.exec() == QMessageBox::Ok;
}

SaveChoice WidgetPrompts::AskToSave(const QString& text, const QString& caption) {
    if (script_)
        return script_->AskToSave(text, caption);
    QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::NoButton, Owner());
    QPushButton* save = box.addButton(u"保存"_s, QMessageBox::AcceptRole);
    QPushButton* discard = box.addButton(u"不保存"_s, QMessageBox::DestructiveRole);
    QPushButton* cancel = box.addButton(u"取消"_s, QMessageBox::RejectRole);
    box.setDefaultButton(save);
    box.setEscapeButton(cancel);
    box.exec();
    if (box.clickedButton() == save)
        return SaveChoice::Save;
    return box.clickedButton() == discard ? SaveChoice::Discard : SaveChoice::Cancel;
}

QString WidgetPrompts::ChooseOpenFile(const QString& caption, const QStringList& filters,
                                      const QString& startFolder) {
    if (script_)
        return script_->ChooseOpenFile(caption, filters, startFolder);
    return RunOpenDialog(Owner(), caption, filters, startFolder, false).value(0);
}

QString WidgetPrompts::ChooseSaveFile(const QString& caption, const QString& proposedPath,
                                      const QStringList& filters) {
    if (script_)
        return script_->ChooseSaveFile(caption, proposedPath, filters);
    return RunSaveDialog(Owner(), caption, proposedPath, filters);
}

bool WidgetPrompts::OpenWithDefaultProgram(const QString& path) {
    if (script_)
        return script_->OpenWithDefaultProgram(path);
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

WidgetPrompts& DialogPrompts::Current() const {
    return dialog_ && dialog_->Window()->isVisible() ? *dialog_ : main_;
}
