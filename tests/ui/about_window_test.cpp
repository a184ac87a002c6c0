#include "ui/about_window.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QtTest>

using namespace Qt::StringLiterals;

// The about window, run on the default screen and again on a 1366×768 screen at scale 2 (683×384
// in the windows' own units), where its texts are taller than the screen.
class AboutWindowTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void showsTheProgramItsIconAndItsLicence();
    void fitsTheScreenWithTheButtonsInView();

private:
    template <typename T> T* In(const QString& name) {
        T* child = about_->findChild<T*>(name);
        if (!child)
            qFatal("no %s", qPrintable(name));
        return child;
    }
    void VerifyOnScreen() {
        const QRect available = about_->screen()->availableGeometry();
        QVERIFY2(available.contains(about_->frameGeometry()),
                 qPrintable(u"%1,%2 %3×%4 on %5×%6"_s.arg(about_->frameGeometry().x())
                                .arg(about_->frameGeometry().y())
                                .arg(about_->frameGeometry().width())
                                .arg(about_->frameGeometry().height())
                                .arg(available.width())
                                .arg(available.height())));
        for (const QString& name : {u"ButtonOK"_s, u"Button_License"_s}) {
            auto* button = In<QPushButton>(name);
            QVERIFY(button->isVisible());
            QVERIFY(about_->rect().contains(
                QRect(button->mapTo(about_.get(), QPoint()), button->size())));
        }
    }

    std::unique_ptr<QWidget> owner_;
    std::unique_ptr<TFormAbout> about_;
};

void AboutWindowTest::init() {
    owner_ = std::make_unique<QWidget>();
    owner_->setGeometry(owner_->screen()->availableGeometry());
    owner_->show();
    about_ = std::make_unique<TFormAbout>(owner_.get());
    about_->Fill(u"2.29"_s, u"1234"_s, u"2026-12-01"_s, u"https://raindesk.tessaly.cn/"_s);
}

void AboutWindowTest::cleanup() {
    about_.reset();
    owner_.reset();
}

void AboutWindowTest::showsTheProgramItsIconAndItsLicence() {
    QCOMPARE(In<QLabel>(u"Label_Version"_s)->text(), u"版本：Ver2.29"_s);
    QCOMPARE(In<QLabel>(u"Label_FormulaNum"_s)->text(), u"公式总数：1234"_s);
    QVERIFY(In<QLabel>(u"Label_Copyright"_s)->text().startsWith(u"版权所有 © 20"_s));
    // The icon is drawn: its middle is the blue of the picture, not transparent.
    const QImage icon = In<QLabel>(u"Label_Icon"_s)->pixmap().toImage();
    QVERIFY(!icon.isNull());
    QCOMPARE(qAlpha(icon.pixel(icon.width() / 2, icon.height() / 8)), 255);

    auto* text = In<QPlainTextEdit>(u"Memo_License"_s);
    about_->show();
    QVERIFY(!text->isVisible());
    QTest::mouseClick(In<QPushButton>(u"Button_License"_s), Qt::LeftButton);
    QVERIFY(text->isVisible());
    QVERIFY(text->toPlainText().trimmed().startsWith(u"GNU GENERAL PUBLIC LICENSE\n"_s));
    QVERIFY(text->toPlainText().contains(u"Version 3, 29 June 2007"_s));
    QTest::mouseClick(In<QPushButton>(u"Button_License"_s), Qt::LeftButton);
    QVERIFY(!text->isVisible());
}

void AboutWindowTest::fitsTheScreenWithTheButtonsInView() {
    about_->show();
    QVERIFY(QTest::qWaitForWindowExposed(about_.get()));
    VerifyOnScreen();
    // With the licence's full text the window grows, within the screen, and shows the text.
    const int height = about_->height();
    In<QPushButton>(u"Button_License"_s)->click();
    VerifyOnScreen();
    QVERIFY(about_->height() >= height);
    auto* text = In<QPlainTextEdit>(u"Memo_License"_s);
    const QRect viewport = In<QScrollArea>(u"ScrollBox"_s)->viewport()->rect();
    QVERIFY(viewport.intersects(
        QRect(text->mapTo(In<QScrollArea>(u"ScrollBox"_s)->viewport(), QPoint()), text->size())));
}

QTEST_MAIN(AboutWindowTest)
#include "about_window_test.moc"
