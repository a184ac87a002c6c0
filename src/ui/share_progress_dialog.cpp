#include "ui/share_progress_dialog.h"

#include "ui_share_progress_dialog.h"

using namespace Qt::StringLiterals;

ShareProgressDialog::ShareProgressDialog(ShareModel& model, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint), model_(model) {
    // The bar only shows that the upload works, not how far: the upload is small.
    Ui::ShareProgressDialog ui;
    ui.setupUi(this);
    setWindowModality(Qt::WindowModal);
    ui.Label_ShareBusy->setText(ShareModel::BusyText());
    // Esc and the close button cancel as 取消 does: the formula is saved already, only the
    // sharing stops.
    connect(ui.Button_ShareCancel, &QPushButton::clicked, this, &ShareProgressDialog::reject);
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
