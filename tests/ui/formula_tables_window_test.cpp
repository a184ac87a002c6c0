#include "support/main_window_start.h"
#include "support/recorded_prompts.h"
#include "ui/formula_table_dialog.h"
#include "ui/main_window.h"

#include <QAction>
#include <QFile>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace Qt::StringLiterals;

class FormulaTablesWindowTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void thePreviewShowsEachRowAndOnlyOkWrites();
};

void FormulaTablesWindowTest::thePreviewShowsEachRowAndOnlyOkWrites() {
    QTemporaryDir dir;
    UseTestFolders(dir);
    RecordedPrompts prompts;
    const FileLocations locations = TestFileLocations(dir);
    std::unique_ptr<TFormStormCalc> window = StartMainWindow(locations, prompts);
    QVERIFY(window->findChild<QAction*>(u"menu_ExportFormulaTable"_s));
    QVERIFY(window->findChild<QAction*>(u"menu_ImportFormulaTable"_s));
    FormulaTableModel& tables = window->FormulaTables();
    const QString province = window->Model().Choice().SelectedProvince();
    const QString city = window->Model().Choice().SelectedCity();

    // The selected city's formulas out and in again: every one is there already.
    const QString cityTable = dir.filePath(u"city.xlsx"_s);
    const Result<int> exported = tables.Export(cityTable, FormulaTableModel::Scope::City);
    QVERIFY(exported && *exported > 0);
    QVERIFY(tables.Preview(cityTable));
    {
        FormulaImportDialog dialog(tables, u"city.xlsx"_s, window.get());
        QCOMPARE(dialog.Table()->rowCount(), *exported);
        QCOMPARE(dialog.Table()->item(0, 4)->text(), u"不导入"_s);
        QVERIFY(dialog.Table()->item(0, 5)->text().contains(u"已有的数据库公式"_s));
        QVERIFY(!dialog.OkButton()->isEnabled());
    }

    const QString table = dir.filePath(u"new.csv"_s);
    QFile file(table);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // A title with a line break in its cell: the preview's row stays one line high.
    file.write(u"省/直辖市,市/地,单位,a1,c,b,n,标题\n"
               u"湖北,黄石,L/(s·ha),2417,0.79,7,0.7655,\"雨\n水\"\n"
               u"湖北,黄石,,2417,0.79,7,0.7655,\n"_s.toUtf8());
    file.close();
    QVERIFY(tables.Preview(table));
    {
        FormulaImportDialog dialog(tables, u"new.csv"_s, window.get());
        QCOMPARE(dialog.Table()->rowCount(), 2);
        QCOMPARE(dialog.Table()->item(0, 3)->text(), u"雨<U+000A>水"_s);
        QCOMPARE(dialog.Table()->item(0, 4)->text(), u"添加"_s);
        QCOMPARE(dialog.Table()->item(1, 4)->text(), u"不导入"_s);
        QVERIFY(dialog.Table()->item(1, 5)->text().contains(u"没有单位"_s));
        QVERIFY(dialog.OkButton()->isEnabled());
        dialog.reject();
        QVERIFY(!QFile::exists(locations.UserFormulaFile));
    }
    QVERIFY(tables.Preview(table));
    FormulaImportDialog dialog(tables, u"new.csv"_s, window.get());
    dialog.OkButton()->click();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QFile written(locations.UserFormulaFile);
    QVERIFY(written.open(QIODevice::ReadOnly));
    QVERIFY(written.readAll().contains("50001|"));
    // The lists know the new city and still show the place the user was looking at.
    QVERIFY(window->Model().Choice().ProvinceCatalogue().Contains(u"湖北"_s));
    QCOMPARE(window->Model().Choice().SelectedProvince(), province);
    QCOMPARE(window->Model().Choice().SelectedCity(), city);

    // Another copy of the program saves the formula between the preview and 确定: refused once,
    // naming the value the file holds now, and the preview becomes the file's as it is.
    QFile change(table);
    QVERIFY(change.open(QIODevice::WriteOnly));
    change.write(u"省/直辖市,市/地,单位,a1,c,b,n,标题,编号\n"
                 u"湖北,黄石,L/(s·ha),2417,0.79,7,0.77,自定义,50001\n"_s.toUtf8());
    change.close();
    QVERIFY(tables.Preview(table));
    QCOMPARE(tables.Rows().value(0).differences, QStringList{u"n：0.7655 → 0.77"_s});
    {
        QFile other(locations.UserFormulaFile);
        QVERIFY(other.open(QIODevice::WriteOnly));
        other.write(
            "50001|\xe6\xb9\x96\xe5\x8c\x97|\xe9\xbb\x84\xe7\x9f\xb3|4369|2417|0.79||7|0.76\r\n");
    }
    const Status refused = tables.Apply();
    QVERIFY(!refused);
    QCOMPARE(refused.error().code, ErrorCode::FormulaImportValueChanged);
    QVERIFY2(refused.error().Text().contains(u"n 预览时为 0.7655，文件中现在是 0.76"_s),
             qPrintable(refused.error().Text()));
    QCOMPARE(tables.Rows().value(0).differences, QStringList{u"n：0.76 → 0.77"_s});
    QVERIFY(tables.Apply());
    QFile after(locations.UserFormulaFile);
    QVERIFY(after.open(QIODevice::ReadOnly));
    QVERIFY(after.readAll().contains("|7|0.77"));
}

QTEST_MAIN(FormulaTablesWindowTest)
#include "formula_tables_window_test.moc"
