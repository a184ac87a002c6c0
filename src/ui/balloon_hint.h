#pragma once

#include <QLabel>
#include <QTimer>

// A balloon message pointing at a control: a small tool window below the control that hides
// itself after a time-out.
class BalloonHint : public QLabel {
    Q_OBJECT
public:
    // Whether the windows of this session can be partly transparent.
    static bool TranslucencyAvailable();
    // A translucent balloon has soft edges; an opaque one is cut to its shape.
    explicit BalloonHint(QWidget* owner, bool translucent = TranslucencyAvailable());
    bool Translucent() const { return translucent_; }
    void ShowAt(QWidget* target, const QString& text, int timeoutMs);
    void HideHint();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QTimer timer_;
    bool translucent_;
};
