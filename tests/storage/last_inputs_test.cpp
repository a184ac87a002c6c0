#include "storage/files/last_inputs.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(LastInputs, MissingFileGivesTheDefaults) {
    QTemporaryDir dir;
    const LastInputs in = ReadLastInputs(IniFile::Load(dir.filePath(u"options.ini"_s)));
    EXPECT_TRUE(in.showAreaPicture);
    EXPECT_EQ(in.calcMode, 1);
    EXPECT_FALSE(in.mainFormulaFirst);
    EXPECT_TRUE(in.calcByInner);
    EXPECT_TRUE(in.repeatYear.isEmpty());
    EXPECT_EQ(in.gouKuan, u"0.40"_s);
    EXPECT_EQ(in.gouCuCaoXiShu, u"0.013"_s);
    EXPECT_EQ(in.pipeIndex, -1);
    EXPECT_EQ(in.formulaIndex, 0);
}

TEST(LastInputs, WrittenInOrderBesideForeignKeysAndReadBack) {
    QTemporaryDir dir;
    const QString path = dir.filePath(u"options.ini"_s);
    {
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write("[OTHER]\r\nkeep=1\r\n[LASTDATA]\r\nunknown=x\r\n");
    }
    LastInputs in;
    in.calcMode = 3;
    in.mainFormulaFirst = true;
    in.calcByInner = false;
    in.repeatYear = u" 3 "_s;
    in.pipeIndex = 7;
    in.pipeName = u"矩形明沟"_s;
    in.province = u"广东"_s;
    in.city = u"广州[中心城区]"_s;
    in.formulaIndex = 2;
    in.showAreaPicture = false;
    IniFile ini = IniFile::Load(path);
    WriteLastInputs(ini, in);
    ASSERT_TRUE(ini.Save(path, nullptr));

    const IniFile back = IniFile::Load(path);
    EXPECT_EQ(back.Lines().mid(0, 6),
              (QStringList{u"[OTHER]"_s, u"keep=1"_s, u"[LASTDATA]"_s, u"unknown=x"_s,
                           u"只显示总公式=1"_s, u"按内径计算=0"_s}));
    EXPECT_EQ(back.Lines().mid(back.Lines().size() - 2),
              (QStringList{u"[OPTIONS]"_s, u"显示适用范围图示=0"_s}));
    const LastInputs out = ReadLastInputs(back);
    EXPECT_EQ(out.calcMode, 3);
    EXPECT_TRUE(out.mainFormulaFirst);
    EXPECT_FALSE(out.calcByInner);
    EXPECT_EQ(out.repeatYear, u"3"_s); // the profile functions trim values
    EXPECT_EQ(out.pipeIndex, 7);
    EXPECT_EQ(out.pipeName, u"矩形明沟"_s);
    EXPECT_EQ(out.city, u"广州[中心城区]"_s);
    EXPECT_EQ(out.formulaIndex, 2);
    EXPECT_FALSE(out.showAreaPicture);
}

TEST(LastInputs, NonNumericIntegersReadAsDefaults) {
    QTemporaryDir dir;
    const QString path = dir.filePath(u"options.ini"_s);
    {
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(ToGbk(u"[LASTDATA]\r\n计算类型序号=two\r\n管材序号=7\r\n"_s));
    }
    const LastInputs in = ReadLastInputs(IniFile::Load(path));
    EXPECT_EQ(in.calcMode, 1);
    EXPECT_EQ(in.pipeIndex, 7);
}
