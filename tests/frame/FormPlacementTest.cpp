// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/widgets/FormPlacement.h"
#include "frame/AppData.h"
#include "frame/Desktop.h"
#include "log/RamLog.h"
#include "platform/Exception.h"
#include "platform/KeyStore.h"
#include "platform/XdgAutoStart.h"
#include "settings/IniFileEx.h"
#include "settings/widgets/IniFileApp.h"
#include "tests/support/FileBytes.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/main/FreshProcess.h"
#include "tests/support/main/TestAppData.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeySequenceEdit>
#include <QScreen>
#include <QTextStream>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Saves and loads the state of real forms and compares it with the text of the INI file, where a
// form's object name is the section. The fixture keeps one main form for the whole suite and,
// before each test, removes the file and puts the form back to known bounds. Placement tests save
// and read the keys back as lines, or write a section by hand and load it. The last three tests
// start the application object in a fresh process, since its constructor reads the settings and
// its close writes them.
class NamedForm : public TForm {
public:
    explicit NamedForm(QWidget* Parent = nullptr) : TForm(Parent) {
        setObjectName("MainForm");
        resize(284, 519);
    }
};

// A form with a hot-key box, for settings edited by hand.
class HotKeyForm final : public TForm {
public:
    explicit HotKeyForm(QWidget* Parent = nullptr) : TForm(Parent) {
        setObjectName("HotKeyForm");
        (new QKeySequenceEdit(this))->setObjectName("hkHot");
    }
};

// The keys of Section in the order they stand in the file, with their values.
QStringList KeysOf(const QString& file, const QString& section) {
    QStringList keys;
    bool inside = false;
    for (const QString& line : QString::fromUtf8(ReadBytes(file)).split('\n')) {
        // Each header line switches reading on or off, so keys of other sections are passed over
        // and an absent section gives an empty list.
        if (line.startsWith('['))
            inside = line.trimmed().compare("[" + section + "]", Qt::CaseInsensitive) == 0;
        else if (inside && line.contains('='))
            keys << line.trimmed();
    }
    return keys;
}

QStringList Names(const QStringList& keys) {
    QStringList names;
    for (const QString& key : keys)
        names << key.section('=', 0, 0);
    return names;
}

// The program's main form, made once through the application object.
class FormPlacementTest : public testing::Test {
protected:
    // Runs once before the suite's first test, because the main form outlives single tests; one
    // that exists already is kept.
    static void SetUpTestSuite() {
        TestAppData();
        if (!AppData->MainForm()) {
            NamedForm* form = nullptr;
            AppData->CreateMainForm(form, true, false, flPosOnly);
        }
    }
    void SetUp() override {
        QFile::remove(TAppData::IniFile());
        // The state goes back to normal first, so that the bounds set next are those of the normal
        // window.
        Main()->setWindowState(Qt::WindowNoState);
        Main()->setGeometry(100, 120, 284, 519);
    }
    static TForm* Main() { return AppData->MainForm(); }
};

} // namespace

TEST_F(FormPlacementTest, PlacementOnlySaveWritesTheTwelveKeysInOrder) {
    AppData->SetLastUsedFolder("/data/last/");
    SaveFormState(Main(), flPosOnly);
    const QStringList keys = KeysOf(TAppData::IniFile(), "MainForm");
    EXPECT_EQ(Names(keys), (QStringList{"WindowState", "Top", "Left", "Width", "Height", "FormFont",
                                        "FormFontName", "FormFontCharSet", "FormFontColor",
                                        "FormFontSize", "FormFontStyle", "LastUsedFolder"}));
    EXPECT_EQ(keys.mid(0, 5),
              (QStringList{"WindowState=0", "Top=120", "Left=100", "Width=284", "Height=519"}));
    EXPECT_TRUE(keys.contains("FormFontColor=-16777208")) << "the system's window-text colour";
    EXPECT_TRUE(keys.contains("LastUsedFolder=/data/last/"));
}

// A maximised window is saved as maximised with the bounds it is restored to, and stays
// maximised: the save does not restore it on screen.
TEST_F(FormPlacementTest, MaximisedSavesRestoredBoundsAndMinimisedSavesOne) {
    Main()->show();
    const QPoint restored = Main()->pos(); // the frame's corner, as the store keeps it
    Main()->showMaximized();
    QCoreApplication::processEvents();
    // Unless the window really grew, the 284 by 519 found below would prove nothing; hence the
    // stop here.
    ASSERT_NE(Main()->size(), QSize(284, 519));
    SaveFormState(Main(), flPosOnly);
    EXPECT_TRUE(Main()->isMaximized());
    EXPECT_EQ(KeysOf(TAppData::IniFile(), "MainForm").mid(0, 5),
              (QStringList{"WindowState=2", QString("Top=%1").arg(restored.y()),
                           QString("Left=%1").arg(restored.x()), "Width=284", "Height=519"}));

    Main()->setWindowState(Qt::WindowNoState);
    // Other bounds than the saved ones, so what comes back after the load can only have come from
    // the file.
    Main()->setGeometry(0, 0, 100, 100);
    LoadFormState(Main(), flPosOnly);
    EXPECT_TRUE(Main()->isMaximized()) << "comes back maximised";
    Main()->showNormal();
    EXPECT_EQ(QRect(Main()->pos(), Main()->size()), QRect(restored, QSize(284, 519)))
        << "and is restored to where it was";
    Main()->showMinimized();
    SaveFormState(Main(), flPosOnly);
    EXPECT_EQ(KeysOf(TAppData::IniFile(), "MainForm").first(), "WindowState=1");
    Main()->hide();
}

TEST_F(FormPlacementTest, LoadRestoresStateAndKeepsTheFormOnTheDesktop) {
    const QSize desktop = QGuiApplication::primaryScreen()->virtualSize();
    // Left=5000 lies beyond the desktop, so the form comes back half visible, 300 / 2 = 150 short
    // of the right edge. With no stored position it is centred by the size it had before the load,
    // on a 1920 by 1080 screen at (1920 - 284) / 2 = 818 and (1080 - 519) / 2 = 280, although the
    // stored width of 300 is applied.
    const struct {
        const char* Stored;
        QRect Bounds;
        Qt::WindowState State;
    } cases[] = {
        {"Top=40\nLeft=50\nWidth=300\nHeight=500\n", {50, 40, 300, 500}, Qt::WindowNoState},
        {"Top=40\nLeft=5000\nWidth=300\nHeight=500\n",
         {desktop.width() - 150, 40, 300, 500},
         Qt::WindowNoState},
        {"WindowState=1\nTop=40\nLeft=50\n", {50, 40, 284, 519}, Qt::WindowMinimized},
        {"WindowState=2\nTop=40\nLeft=50\n", {50, 40, 284, 519}, Qt::WindowMaximized},
        {"Width=300\n",
         {(QGuiApplication::primaryScreen()->size().width() - 284) / 2,
          (QGuiApplication::primaryScreen()->size().height() - 519) / 2, 300, 519},
         Qt::WindowNoState},
    };
    for (const auto& c : cases) {
        // Called by hand for each case, as the fixture runs it once per test: missing Width and
        // Height keep the 284 by 519 it sets.
        SetUp();
        WriteBytes(TAppData::IniFile(), QByteArray("[MainForm]\n") + c.Stored);
        LoadFormState(Main(), flPosOnly);
        // The mask drops other state flags, such as the active one, which would upset the
        // comparison.
        EXPECT_EQ(Main()->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized), c.State)
            << c.Stored;
        Main()->setWindowState(Qt::WindowNoState);
        EXPECT_EQ(QRect(Main()->pos(), Main()->size()), c.Bounds) << c.Stored;
    }
}

TEST_F(FormPlacementTest, FontsRoundTripWithStylesAndSystemColours) {
    TIniFileApp store("Fonts", QString());
    QFont font("DejaVu Sans", 11);
    font.setBold(true);
    font.setItalic(true);
    store.Write("F", font, nullptr);
    // FStyle is a sum of bits: bold and italic together take the two lowest, 1 + 2 = 3.
    EXPECT_EQ(KeysOf(TAppData::IniFile(), "Fonts"),
              (QStringList{"F=", "FName=DejaVu Sans", "FCharSet=1", "FColor=-16777208", "FSize=11",
                           "FStyle=3"}));
    QFont back;
    // Starts as a valid colour, so the invalid one expected below must have been set by the read.
    QColor color(Qt::red);
    ASSERT_TRUE(store.Read("F", back, &color));
    EXPECT_EQ(back.family(), "DejaVu Sans");
    EXPECT_TRUE(back.bold() && back.italic() && !back.underline() && !back.strikeOut());
    EXPECT_FALSE(color.isValid()) << "a system colour leaves the palette's own";

    // 15 sets four style bits, 1 + 2 + 4 + 8, so underline and strike-out join the two above.
    store.Write("FStyle", qint32{15});
    // Red sits in the low byte of a stored colour, unlike in Qt's own RGB value: 0x0000FF reads
    // back as 255, 0, 0.
    store.Write("FColor", qint32{0x0000FF});
    ASSERT_TRUE(store.Read("F", back, &color));
    EXPECT_TRUE(back.bold() && back.italic() && back.underline() && back.strikeOut());
    EXPECT_EQ(color, QColor(255, 0, 0));
    EXPECT_FALSE(store.Read("Missing", back, &color));
}

TEST_F(FormPlacementTest, FixedSizeFormsKeepTheirDesignedSizeAndAutomaticPlacementsFail) {
    TForm dialog;
    dialog.setObjectName("Dialog");
    dialog.setWindowFlags(Qt::Dialog);
    dialog.resize(200, 100);
    WriteBytes(TAppData::IniFile(), "[Dialog]\nTop=10\nLeft=20\nWidth=400\nHeight=300\n");
    // The stored position is taken for this dialog, while the stored size of 400 by 300 is
    // ignored.
    LoadFormState(&dialog, flPosOnly);
    EXPECT_EQ(QRect(dialog.pos(), dialog.size()), QRect(20, 10, 200, 100));

    // A form placed automatically is refused with an exception, unless the store's
    // ShowPositionWarn is off, as it is further down.
    dialog.Position = poScreenCenter;
    EXPECT_EQ(MessageOf<Exception>([&] { LoadFormState(&dialog, flPosOnly); }),
              "Position is not 'poDesigned' for form Dialog!");
    TIniFileApp store("Dialog", QString());
    store.ShowPositionWarn = false;
    EXPECT_NO_THROW(store.LoadForm(&dialog, flPosOnly));

    // The object name gives the section its title, so a form without one cannot be saved.
    TForm nameless;
    EXPECT_EQ(MessageOf<Exception>([&] { SaveFormState(&nameless, flPosOnly); }),
              "TIniFileVCL. The control has no name! Class: TForm");
}

TEST_F(FormPlacementTest, NothingIsSavedWhileInitializingAndUnwritableFilesAreLogged) {
    // The flag is static and shared by the tests, so it must be cleared straight after the save.
    TAppData::Initializing = true;
    SaveFormState(Main(), flPosOnly);
    TAppData::Initializing = false;
    EXPECT_FALSE(QFile::exists(TAppData::IniFile()));

    WriteBytes(TAppData::IniFile(), "[MainForm]\nTop=1\n");
    QFile(TAppData::IniFile()).setPermissions(QFile::ReadOwner);
    // The folder is locked too, because a writable folder would still let the file be replaced by
    // a new one.
    QFile(TAppData::AppDataFolder(false)).setPermissions(QFile::ReadOwner | QFile::ExeOwner);
    SaveFormState(Main(), flPosOnly);
    // Rights come back before anything is checked, so a failed or skipped test leaves file and
    // folder usable for the next.
    QFile(TAppData::AppDataFolder(false))
        .setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QFile(TAppData::IniFile()).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    const auto& lines = *AppData->RamLog->Lines;
    const PLogLine last = lines.getItem(lines.Count() - 1);
    // A privileged user passes over the permission bits; the save then succeeds and changes the
    // section, and there is no failure to look for.
    if (KeysOf(TAppData::IniFile(), "MainForm") != QStringList{"Top=1"})
        GTEST_SKIP() << "this user can write to read-only files";
    EXPECT_EQ(last->Msg, "Cannot save INI file: " + TAppData::IniFile());
    EXPECT_EQ(last->Level, lvWarnings);
}

// Each start of the application object gets a process of its own.
// A value the store refuses (a hot key out of range) stops the load but not
// the form, and the warning says why.
TEST_F(FormPlacementTest, FormWithAStoredValueOutOfRangeStillOpens) {
    // The key equals the object name of the form's key box, which is how the load finds its value.
    TIniFileEx("HotKeyForm", TAppData::IniFile()).Write("hkHot", qint32{70000});
    HotKeyForm* form = nullptr;
    AppData->CreateForm(form, false, flFull, nullptr, false, false);
    const std::unique_ptr<HotKeyForm> owned(form);
    const auto& lines = *AppData->RamLog->Lines;
    EXPECT_EQ(lines.getItem(lines.Count() - 1)->Msg,
              "Cannot load the state of HotKeyForm: Range check error");
}

TEST(AppSettings, MissingKeysTakeTheirDefaultsAndHintTypeKeepsItsLowByte) {
    InFreshProcess([] {
        QCoreApplication::setApplicationName("Pyrolane");
        TAppData::AppName = "Pyrolane";
        // Written before the constructor, which reads it; a file that is there also makes this not
        // the first run. HintType 258 is 256 + 2, and only the low byte, 2, is kept.
        WriteBytes(TAppData::IniFile(), "[AppData Settings]\nOpacity=200\nHintType=258\n");
        TAppData appData("Pyrolane", QString(), true, false);
        QString failure;
        if (appData.RunningFirstTime() || appData.HideHint() != 2500 || !appData.ShowLogOnError() ||
            appData.AutoStartUp || appData.Minimize2Tray || appData.Opacity != 200 ||
            appData.HintType != htStatBar)
            failure = "wrong values loaded";
        if (QFile::exists(TXdgAutoStart().EntryFileName(TAppData::AppShortName())))
            failure += " autostart entry with AutoStartUp off";
        return failure;
    });
}

TEST(AppSettings, SecondStartWritesTheLogOnEntry) {
    InFreshProcess([] {
        TAppData::AppName = "Pyrolane";
        WriteBytes(TAppData::IniFile(), "[AppData Settings]\nAutoStartUp=1\n");
        TAppData appData("Pyrolane", QString(), true, false);
        QFile entry(TXdgAutoStart().EntryFileName(TAppData::AppShortName()));
        if (!entry.open(QIODevice::ReadOnly))
            return QString("no autostart entry");
        const QString text = QString::fromUtf8(entry.readAll());
        return text.contains(TXdgAutoStart::ExecValue(QCoreApplication::applicationFilePath()))
                   ? QString()
                   : "entry without the program: " + text;
    });
}

TEST(AppSettings, FirstRunRegistersAndTheCloseWritesTheSettingsSection) {
    InFreshProcess([] {
        QString failure;
        {
            // The inner block ends the object's life before the file is read, as the settings
            // section is written on the close.
            TAppData appData("Pyrolane", QString(), true, false);
            // The global is set before the form is made and cleared only after it is deleted, so
            // that it points to a live object for the form's whole life.
            AppData = &appData;
            NamedForm* form = nullptr;
            appData.CreateMainForm(form, true, false, flPosOnly);
            const TKeyStore keys;
            const auto uninstall =
                QString("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Pyrolane");
            if (keys.ReadText(uninstall, "DisplayName") != "Pyrolane" ||
                keys.ReadText(uninstall, "UninstallString") !=
                    TAppData::SysDir() + "Uninstall.exe" ||
                TAppData::ReadAppDataFolder("Pyrolane") != TAppData::AppDataFolder(false) ||
                TAppData::ReadInstalationFolder("Pyrolane") != TAppData::CurFolder())
                failure += "first-run values missing; ";
            if (!TAppData::ReadAppDataFolder("NeverInstalled").isEmpty())
                failure += "folders of an unknown application; ";
            delete form;
            AppData = nullptr;
        }
        const QStringList keys = KeysOf(TAppData::IniFile(), "AppData Settings");
        // First-run values differ from those for keys missing in an existing file: HideHint is
        // 4000 here and 2500 there, AutoStartUp 1 here and off there.
        if (keys != QStringList{"AutoStartUp=1", "StartMinim=0", "Minimize2Tray=1", "HideHint=4000",
                                "Opacity=250", "ShowOnError=0", "HintType=1"})
            failure += "settings section: " + keys.join(", ");
        // AutoStartUp=1 is saved, yet the entry itself waits for the second start, which the test
        // above covers.
        if (QFile::exists(TXdgAutoStart().EntryFileName(TAppData::AppShortName())))
            failure += "autostart entry on a first start";
        return failure;
    });
}
