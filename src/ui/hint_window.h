#pragma once

#include "ui/hint_pictures.h"

#include <QDialog>

#include <memory>

namespace Ui {
class TFormMyHint;
}

// TFormMyHint: one of the nine input explanations; a click on the picture closes it.
class TFormMyHint : public QDialog {
    Q_OBJECT
public:
    explicit TFormMyHint(QWidget* owner);
    ~TFormMyHint() override;
    // Caption, picture of the tag, client size of the picture (scrolled where the screen is
    // smaller), centred on the owner.
    void Prepare(const QString& caption, int tag, HintPlace place = HintPlace::Roof);
    HintPlace Place() const { return place_; }
    int Tag() const { return tag_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::unique_ptr<Ui::TFormMyHint> ui_;
    int tag_ = 0;
    HintPlace place_ = HintPlace::Roof;
};
