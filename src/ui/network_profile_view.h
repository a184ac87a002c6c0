#pragma once

#include "engine/network/network_profile.h"

#include <QWidget>

#include <optional>

// The longitudinal profile of the selected path, as the drawing files show it, scaled to the view.
class NetworkProfileView : public QWidget {
    Q_OBJECT
public:
    explicit NetworkProfileView(QWidget* parent = nullptr);
    // Nothing to show: the reason in the view's middle.
    void ShowMessage(const QString& text);
    void ShowDrawing(const ProfileDrawing& drawing);
    const std::optional<ProfileDrawing>& Drawing() const { return drawing_; }
    const QString& Message() const { return message_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<ProfileDrawing> drawing_;
    QString message_;
};
