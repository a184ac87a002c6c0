#pragma once

#include <QLabel>
#include <QTimer>

// A balloon message pointing at a control: a small tool window below the control that hides
// itself after a time-out.
class BalloonHint : public QLabel {
    Q_OBJECT
public:
    explicit BalloonHint(QWidget* owner);
    void ShowAt(QWidget* target, const QString& text, int timeoutMs);
    void HideHint();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QTimer timer_;
};
