// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/IniFileEx.h"
#include "tests/support/FileBytes.h"

#include "platform/EIniFileException.h"
#include "platform/EPlatformError.h"
#include "platform/RegionalFormats.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// These tests pin how TIniFileEx stores typed values: each one writes through the class and checks
// the raw bytes, or puts raw bytes in place and reads them back with a default. A read that finds
// no usable value returns the default, so the defaults are picked to differ from the stored
// values. Numbers and dates also depend on the regional formats, which are set statically and
// shared by the whole process; tests that need a certain locale set it first, and TearDown puts
// the system's back.
class IniFileExTest : public ::testing::Test {
protected:
    QTemporaryDir Dir;
    QString Name = Dir.filePath("cfg/settings.ini");

    void TearDown() override { TRegionalFormats::Set(QLocale::system()); }

    void Put(const QByteArray& Bytes) const { ASSERT_TRUE(WriteBytes(Name, Bytes)); }
    QByteArray Bytes() const { return ReadBytes(Name); }
};

TEST_F(IniFileExTest, ConstructionCreatesTheFolderButNotTheFile) {
    const QString deep = Dir.filePath("a/b/settings.ini");
    TIniFileEx ini("S", deep);
    EXPECT_TRUE(QFileInfo(Dir.filePath("a/b")).isDir());
    EXPECT_FALSE(QFileInfo::exists(deep));
    EXPECT_EQ(ini.Section(), "S");
    EXPECT_EQ(ini.FileName(), deep);
    // A bare file name, a folder name with a bar in it and an empty name all end in the same
    // message, so callers cannot tell these cases apart by the text.
    for (const char* bad : {"settings.ini", "/a|b/settings.ini", ""}) {
        try {
            TIniFileEx("S", bad);
            ADD_FAILURE() << "no error for " << bad;
        } catch (const EPlatformError& e) {
            EXPECT_EQ(e.Message(), "The path is empty") << bad;
        }
    }
}

TEST_F(IniFileExTest, FolderThatCannotBeMadeGivesDefaultsAndFailingWrites) {
    // A plain file takes the place of the folder, so "file/sub" cannot be made. The constructor
    // must not throw for this; only the write does.
    QFile(Dir.filePath("file")).open(QIODevice::WriteOnly);
    TIniFileEx ini("S", Dir.filePath("file/sub/settings.ini"));
    EXPECT_EQ(ini.Read("K", 4), 4);
    EXPECT_THROW(ini.Write("K", 5), EIniFileException);
}

TEST_F(IniFileExTest, StoredFormsOfTextsIntegersAndBooleans) {
    TIniFileEx ini("AppData Settings", Name);
    ini.Write("Flag", true);
    ini.Write("Off", false);
    ini.Write("Count", -12);
    ini.Write("Text", "plain text");
    ini.Write("Other", QString("qstring"));
    EXPECT_EQ(Bytes(), QByteArray("[AppData Settings]\nFlag=1\nOff=0\nCount=-12\n"
                                  "Text=plain text\nOther=qstring\n"));
    EXPECT_TRUE(ini.Read("Flag", false));
    EXPECT_EQ(ini.Read("Count", 0), -12);
    EXPECT_EQ(ini.Read("Text", "def"), "plain text");
    EXPECT_EQ(ini.Read("Missing", "def"), "def");
}

TEST_F(IniFileExTest, FontIsFiveKeysWithTwoSetsOfDefaults) {
    TIniFileEx ini("Form", Name);
    EXPECT_FALSE(ini.ValueExists("Font"));
    // The empty "Font=" line is written besides the five value keys, and italic is stored as the
    // number 1.
    ini.Write("Font", FontStruct{"Tahoma", 10, fsItalic, 255});
    EXPECT_EQ(Bytes(), QByteArray("[Form]\nFont=\nFontName=Tahoma\nFontColor=255\nFontSize=10\n"
                                  "FontStyle=1\n"));
    EXPECT_TRUE(ini.ValueExists("font"));
    const FontStruct back = ini.Read("Font");
    EXPECT_EQ(back.Name, "Tahoma");
    EXPECT_EQ(back.Size, 10);
    EXPECT_EQ(back.Style, fsItalic);
    EXPECT_EQ(back.Color, 255);

    // Without FontName the other keys are ignored: color 5 and size 12 are in the file, yet the
    // result is 255 and 77.
    Put("[Form]\nFontColor=5\nFontSize=12\n");
    const FontStruct never = ini.Read("Font");
    EXPECT_EQ(never.Name, "Arial");
    EXPECT_EQ(never.Color, 255);
    EXPECT_EQ(never.Size, 77);

    // Once FontName is there, each missing key gets a default of its own from a second set: color
    // 0, size 8, bold.
    Put("[Form]\nFontName=Tahoma\n");
    const FontStruct partly = ini.Read("Font");
    EXPECT_EQ(partly.Name, "Tahoma");
    EXPECT_EQ(partly.Color, 0);
    EXPECT_EQ(partly.Size, 8);
    EXPECT_EQ(partly.Style, fsBold);
}

TEST_F(IniFileExTest, DoublesFollowTheCapturedDecimalSeparator) {
    TRegionalFormats::Set(QLocale(QLocale::German, QLocale::Germany));
    TIniFileEx ini("S", Name);
    ini.Write("Ratio", 2.5);
    ini.Write("Third", 1.0 / 3.0);
    EXPECT_TRUE(Bytes().contains("Ratio=2,5\n")) << Bytes().constData();
    EXPECT_EQ(ini.Read("Ratio", 9.0), 2.5);
    EXPECT_EQ(ini.Read("Third", 9.0), 1.0 / 3.0) << "written losslessly";

    // The same object now fails to read its own "2,5" and gives 9.0, so the separator in force at
    // the time of the call counts, not the one at construction.
    TRegionalFormats::Set(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(ini.Read("Ratio", 9.0), 9.0);
    Put("[S]\nA=2.5\nB=1,250.5\nC=\nD=abc\nE= -0.75 \n");
    EXPECT_EQ(ini.Read("A", 9.0), 2.5);
    EXPECT_EQ(ini.Read("B", 9.0), 9.0) << "no thousands separators";
    EXPECT_EQ(ini.Read("C", 9.0), 9.0);
    EXPECT_EQ(ini.Read("D", 9.0), 9.0);
    EXPECT_EQ(ini.Read("E", 9.0), -0.75);
}

TEST_F(IniFileExTest, DatesFollowTheCapturedShortDateFormatWithFourDigitYears) {
    TRegionalFormats::Set(QLocale(QLocale::German, QLocale::Germany));
    TIniFileEx ini("S", Name);
    // Noon shows that the time of day is dropped: the date reads back as midnight.
    const TDateTime noon = ToTDateTime(QDateTime(QDate(2031, 3, 4), QTime(12, 0)));
    ini.WriteDate("When", noon);
    EXPECT_TRUE(Bytes().contains("When=04.03.2031\n")) << Bytes().constData();
    EXPECT_EQ(ini.ReadDate("When", 0.0), ToTDateTime(QDateTime(QDate(2031, 3, 4), QTime(0, 0))));

    TRegionalFormats::Set(QLocale(QLocale::English, QLocale::UnitedStates));
    // "04.03.2031" does not fit the month/day/year form with slashes, so the default 1.5 comes
    // back.
    EXPECT_EQ(ini.ReadDate("When", 1.5), 1.5);
    ini.WriteDate("When", noon);
    EXPECT_TRUE(Bytes().contains("When=3/4/2031\n")) << Bytes().constData();
    Put("[S]\nEmpty=\nBad=31/31/2031\n");
    EXPECT_EQ(ini.ReadDate("Empty", 1.5), 1.5);
    EXPECT_EQ(ini.ReadDate("Bad", 1.5), 1.5);
}

} // namespace
