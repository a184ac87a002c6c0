#pragma once

#include <QDialog>

class QLabel;

// TFormAbout: product name, version, formula count, last update of the formula data and a link
// to the product's web site.
class TFormAbout : public QDialog {
    Q_OBJECT
public:
    explicit TFormAbout(QWidget* owner);
    void ShowAbout(const QString& version, const QString& formulaCount, const QString& lastUpdate,
                   const QString& webSite);
    // Fills the texts without showing the window (ShowAbout = Fill + exec).
    void Fill(const QString& version, const QString& formulaCount, const QString& lastUpdate,
              const QString& webSite);

private:
    QLabel* Label_Version;
    QLabel* Label_FormulaNum;
    QLabel* Label_LastUpdateDate;
    QLabel* LinkLabel1;
};
