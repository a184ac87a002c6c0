#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class TFormAbout;
}

// TFormAbout: the program's icon, name, version, formula count, last update of the formula data,
// a link to the product's web site, the copyright, the licence with its full text on demand, and
// the licences of the libraries the program uses. It fits the screen it opens on: what does not
// fit scrolls, the buttons stay in view.
class TFormAbout : public QDialog {
    Q_OBJECT
public:
    explicit TFormAbout(QWidget* owner);
    ~TFormAbout() override;
    void ShowAbout(const QString& version, const QString& formulaCount, const QString& lastUpdate,
                   const QString& webSite);
    // Fills the texts without showing the window (ShowAbout = Fill + exec).
    void Fill(const QString& version, const QString& formulaCount, const QString& lastUpdate,
              const QString& webSite);

private:
    void ShowLicenseText(bool shown);
    // Gives the window the size its texts need, as far as the available part of its screen
    // allows, and places it over its owner inside that part.
    void FitContents();

    std::unique_ptr<Ui::TFormAbout> ui_;
};
