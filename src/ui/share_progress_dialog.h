#pragma once

#include "online/share_controller.h"

#include <QDialog>

class QWidget;

// What the formula editor calls after a successful save with the person's choice: shares the
// saved formula when the box was ticked, with a small modal window that shows the work is going
// on and whose "取消" stops the upload. The reply or the failure is shown through the prompts of
// the controller. True when the endpoint answered.
bool ShareSavedFormulaWithProgress(QWidget* editor, ShareController& controller,
                                   const ShareChoice& choice,
                                   const QStringList& userFormulaLinesAfterSave);

// The window itself: a busy bar and "取消"; shown only while the controller works.
class ShareProgressDialog : public QDialog {
    Q_OBJECT
public:
    ShareProgressDialog(ShareModel& model, QWidget* parent);
    void reject() override;

private:
    ShareModel& model_;
};
