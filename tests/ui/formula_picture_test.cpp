#include "ui/formula_picture.h"
#include "ui/ui_fonts.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QImageReader>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

class FormulaPictureTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void sizeAndBarFollowTheLayoutRules_data();
    void sizeAndBarFollowTheLayoutRules();
    void savedPicturesReadBackInEachFormat();
    void theExtensionFollowsTheChosenType_data();
    void theExtensionFollowsTheChosenType();
    void anUnwritableFolderFails();
};

void FormulaPictureTest::sizeAndBarFollowTheLayoutRules_data() {
    QTest::addColumn<QString>("numerator");
    QTest::addColumn<QString>("denominator");
    QTest::addColumn<QString>("exponent");
    QTest::newRow("long numerator") << u"2001(1+0.811lgP)"_s << u"(t+8)"_s << u"0.711"_s;
    QTest::newRow("long denominator") << u"167"_s << u"(t+11.593+0.25lgP)"_s << u"0.681"_s;
}

// Measured independently of the drawing: the picture is as wide as the wider line plus symbol,
// unit and 8, two lines high plus 8, with the bar across the middle.
void FormulaPictureTest::sizeAndBarFollowTheLayoutRules() {
    QFETCH(QString, numerator);
    QFETCH(QString, denominator);
    QFETCH(QString, exponent);
    const FormulaPanelTexts texts{u"q="_s, numerator, denominator, exponent, u"(L/s.ha)"_s};
    const QImage image = RenderFormulaImage(texts);

    QImage probe(1, 1, QImage::Format_RGB888);
    const QFontMetrics big(UiFont(20), &probe), small(UiFont(16), &probe);
    const int lower = big.horizontalAdvance(denominator) + small.horizontalAdvance(exponent);
    const int w = std::max(big.horizontalAdvance(numerator), lower);
    const int wL = big.horizontalAdvance(u"q= "_s);
    const int wR = big.horizontalAdvance(u" (L/s.ha)"_s);
    QCOMPARE(image.width(), wL + w + wR + 8);
    QCOMPARE(image.height(), 2 * big.height() + 8);
    const int y = image.height() / 2;
    QCOMPARE(image.pixelColor(wL + 4 + w / 2, y), QColor(Qt::black));
    QCOMPARE(image.pixelColor(1, 1), QColor(Qt::white));
}

void FormulaPictureTest::savedPicturesReadBackInEachFormat() {
    const QImage image =
        RenderFormulaImage({u"i="_s, u"A(1+ClgP)"_s, u"(t+b)"_s, u"n"_s, u"(mm/min)"_s});
    QTemporaryDir dir;
    for (const QString& name : {u"f.bmp"_s, u"f.JPG"_s, u"f.png"_s}) {
        const QString path = dir.filePath(name);
        QString error;
        QVERIFY2(SaveFormulaPicture(image, path, &error), qPrintable(error));
        QImageReader reader(path);
        QCOMPARE(reader.format().toLower(), name.section(u'.', 1).toLower().toLatin1() == "jpg"
                                                ? QByteArray("jpeg")
                                                : name.section(u'.', 1).toLower().toLatin1());
        const QImage back = reader.read();
        QCOMPARE(back.size(), image.size());
    }
    QVERIFY(SaveFormulaPicture(image, dir.filePath(u"f.txt"_s), nullptr));
    QVERIFY(!QFile::exists(dir.filePath(u"f.txt"_s)));
}

void FormulaPictureTest::theExtensionFollowsTheChosenType_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("saved");
    QTest::newRow("txt as png") << u"/d/a.txt"_s << 3 << u"/d/a.png"_s;
    QTest::newRow("no extension") << u"/d/公式"_s << 1 << u"/d/公式.bmp"_s;
    QTest::newRow("already right") << u"/d/a.jpg"_s << 2 << u"/d/a.jpg"_s;
    QTest::newRow("dot in the folder only") << u"/d.x/公式"_s << 2 << u"/d.x/公式.jpg"_s;
}

void FormulaPictureTest::theExtensionFollowsTheChosenType() {
    QFETCH(QString, typed);
    QFETCH(int, type);
    QFETCH(QString, saved);
    QCOMPARE(ForcePictureExtension(typed, type), saved);
}

void FormulaPictureTest::anUnwritableFolderFails() {
    QString error;
    QVERIFY(!SaveFormulaPicture(QImage(4, 4, QImage::Format_RGB888),
                                u"/nonexistent-folder/x/f.png"_s, &error));
    QVERIFY(!error.isEmpty());
    // A FIFO named like a picture stays a FIFO, as a device would.
    QTemporaryDir dir;
    const QString fifo = dir.filePath(u"f.png"_s);
    QCOMPARE(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QVERIFY(!SaveFormulaPicture(QImage(4, 4, QImage::Format_RGB888), fifo, &error));
    QCOMPARE(error, u"不是普通文件（设备、管道等），不写入"_s);
    QVERIFY(!QFileInfo(fifo).isFile());
}

QTEST_MAIN(FormulaPictureTest)
#include "formula_picture_test.moc"
