#include "ui/share_progress_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

ShareProgressDialog::ShareProgressDialog(ShareModel& model, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint), model_(model) {
    setObjectName(u"ShareProgressDialog"_s);
    setWindowTitle(u"分享新公式"_s);
    setWindowModality(Qt::WindowModal);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    auto* label = new QLabel(ShareModel::BusyText(), this);
    label->setObjectName(u"Label_ShareBusy"_s);
    layout->addWidget(label);
    auto* bar = new QProgressBar(this);
    bar->setObjectName(u"ProgressBar_Share"_s);
    bar->setRange(0, 0); // the upload is small: show that it works, not how far
    bar->setTextVisible(false);
    layout->addWidget(bar);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* cancel = new QPushButton(u"取消"_s, this);
    cancel->setObjectName(u"Button_ShareCancel"_s);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, &ShareProgressDialog::reject);
    setFixedWidth(300);
}

void ShareProgressDialog::reject() {
    model_.Cancel();
    QDialog::reject();
}

bool ShareSavedFormulaWithProgress(QWidget* editor, ShareController& controller,
                                   const ShareChoice& choice,
                                   const QStringList& userFormulaLinesAfterSave) {
    if (!choice.share)
        return false;
    // Lives on this stack frame, under which the upload's event loop runs: it cannot go away
    // while the upload still refers to it.
    ShareProgressDialog dialog(controller.model(), editor);
    const auto connection = QObject::connect(&controller.model(), &ShareModel::busyChanged, &dialog,
                                             [&dialog](bool busy) {
                                                 if (busy)
                                                     dialog.show();
                                                 else
                                                     dialog.hide();
                                             });
    const bool answered = controller.ShareSavedFormula(choice, userFormulaLinesAfterSave);
    QObject::disconnect(connection);
    return answered;
}
