#pragma once

#include <QDialog>

class QLabel;

// TFormMyHint: one of the nine input explanations; a click on the picture closes it.
class TFormMyHint : public QDialog {
    Q_OBJECT
public:
    explicit TFormMyHint(QWidget* owner);
    // Caption, picture of the tag, client size of the picture, centred on the owner.
    void Prepare(const QString& caption, int tag);
    int Tag() const { return tag_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLabel* picture_;
    int tag_ = 0;
};
