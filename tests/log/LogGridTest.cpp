// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/streams/StreamFiles.h"
#include "tests/support/QtPrinters.h"

#include "frame/Form.h"
#include "log/EListError.h"
#include "log/RamLog.h"
#include "log/widgets/LogGrid.h"
#include "platform/EAssertionFailed.h"
#include "platform/RegionalFormats.h"
#include "settings/IniFileEx.h"
#include "settings/widgets/IniFileVCL.h"
#include "streams/EFCreateError.h"
#include "tests/support/main/TestAppData.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QHeaderView>
#include <QVBoxLayout>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>

namespace {

// The date is fixed at 4 March 2026, so expected texts can be written out. Day and month differ,
// which makes "3/4/2026" show that the month comes first.
TDateTime At(int Hour, int Minute) {
    return ToTDateTime(QDateTime(QDate(2026, 3, 4), QTime(Hour, Minute)));
}

// A grid in a shown form whose grid area holds exactly 20 rows.
class LogGrid : public ::testing::Test {
protected:
    static constexpr int VisibleRows = 20;

    void SetUp() override {
        // Date and time texts follow the regional formats, so they are fixed here and do not
        // depend on the machine's settings.
        TRegionalFormats::Set(QLocale(QLocale::English, QLocale::UnitedStates));
        (new QVBoxLayout(&Form))->setContentsMargins(0, 0, 0, 0);
        Form.layout()->addWidget(Grid);
        Form.resize(400, 300);
        Form.show();
        QApplication::processEvents();
        // What the grid needs besides its rows, such as the header and frame, is known only once
        // the form has been shown and laid out. It is measured here and added to the height of 20
        // rows.
        const int Extra = Grid->height() - Grid->viewport()->height();
        Form.resize(400, VisibleRows * TLogGrid::DefaultRowHeight + Extra);
        QApplication::processEvents();
    }
    // Both hooks are static, and tests replace them with lambdas that refer to their own local
    // variables, so the real functions must be back before the next test.
    void TearDown() override {
        TLogGrid::ClipboardAttempt = TLogGrid::SetClipboardText;
        TLogGrid::Pause = [](int Ms) { QThread::msleep(Ms); };
    }

    TRamLog& Log() const { return *Grid->RamLog(); }
    // Puts a line straight into the container with a level, colour and time of the test's
    // choosing. Tests that look at the rows call Populate() afterwards.
    void AddLine(const QString& Msg, TLogVerbLvl Level, qint32 Color = -1, bool Bold = false,
                 TDateTime Time = At(9, 5)) const {
        Log().Lines->Add(RLogLine{Msg, Level, 0, Bold, Color, Time});
    }
    // What the screen shows once the pending repaint happened.
    void Settle() const {
        // Repaints are deferred, so one pass over the events could run before the repaint is due.
        // Five passes with 20 ms between them allow about 100 ms.
        for (int I = 0; I < 5; ++I) {
            QApplication::processEvents();
            QThread::msleep(20);
        }
    }

    QWidget Form;
    // The form owns the grid and deletes it. Form has to be declared first, because this
    // initializer uses it as the parent.
    TLogGrid* Grid = new TLogGrid(&Form);
};

TEST_F(LogGrid, HeaderRowIsOrdinaryUntilALineFollowsIt) {
    EXPECT_EQ(Grid->RowCount(), 1);
    // The header counts as a fixed row only when another row follows it: 0 fixed rows for an empty
    // log, 1 as soon as there is a line.
    EXPECT_EQ(Grid->FixedRows(), 0);
    EXPECT_EQ(Grid->ColCount(), 1);
    EXPECT_EQ(Grid->Cells(0, 0), "Message");
    EXPECT_EQ(Grid->Verbosity(), lvVerbose);
    EXPECT_TRUE(Grid->AutoScroll);

    Log().AddInfo("first");
    EXPECT_EQ(Grid->RowCount(), 2);
    EXPECT_EQ(Grid->FixedRows(), 1);
    EXPECT_EQ(Grid->Cells(0, 1), "first");
}

TEST_F(LogGrid, ShowsTheLinesThatPassTheFilterInTheirColours) {
    Grid->SetVerbosity(lvWarnings);
    for (TLogVerbLvl Level : {lvInfos, lvErrors, lvWarnings, lvVerbose})
        AddLine(VerbosityName(Level), Level);
    AddLine("own colour", lvErrors, 0x00123456);
    // The value 200 is outside the seven levels. It ranks above lvWarnings and so passes the
    // filter, and its row is drawn in colour 0. VerbosityColor() raises for such a level, so the
    // grid must not pass that error on while it draws.
    AddLine("level from a damaged file", static_cast<TLogVerbLvl>(200));
    Grid->Populate();
    EXPECT_EQ(Grid->RowCount(), 5);
    const struct {
        int Row;
        const char* Text;
        qint32 Color;
    } Rows[] = {{1, "Errors", 0x000000FF},
                {2, "Warnings", 0x000078FF},
                {3, "own colour", 0x00123456},
                {4, "level from a damaged file", 0}};
    for (const auto& Row : Rows) {
        EXPECT_EQ(Grid->Cells(0, Row.Row), Row.Text);
        EXPECT_EQ(Grid->RowColor(Row.Row), Row.Color) << Row.Text;
        // Model rows leave out the header, hence the minus one. A colour keeps red in its low
        // byte, then green, then blue: 0x000078FF is red 255, green 120, blue 0.
        EXPECT_EQ(Grid->model()->index(Row.Row - 1, 0).data(Qt::ForegroundRole).value<QColor>(),
                  QColor(Row.Color & 0xFF, (Row.Color >> 8) & 0xFF, (Row.Color >> 16) & 0xFF));
    }
    // Count() is the number of lines that pass the filter, without the header that RowCount()
    // includes.
    EXPECT_EQ(Grid->Count(), 4);
}

TEST_F(LogGrid, TimeAndDateMakeASecondColumn) {
    AddLine("m", lvInfos, -1, false, At(9, 5));
    AddLine("n", lvInfos, -1, false, At(23, 59));
    Grid->Populate();
    Grid->SetShowTime(true);
    EXPECT_EQ(Grid->ColCount(), 2);
    EXPECT_EQ(Grid->Cells(0, 0), "Time");
    EXPECT_EQ(Grid->Cells(1, 0), "Message");
    // The leading space is what separates the time from the date. It stays when the time is shown
    // alone, while a date alone has no space after it.
    EXPECT_EQ(Grid->Cells(0, 1), " 09:05");
    EXPECT_EQ(Grid->Cells(0, 2), " 23:59");
    EXPECT_EQ(Grid->Cells(1, 1), "m");
    const QFontMetrics Metrics(Grid->font());
    // The column has to fit its text with at least 4 pixels to spare, measured in the grid's own
    // font.
    EXPECT_GE(Grid->ColWidth(0), Metrics.horizontalAdvance(" 09:05") + 4);

    Grid->SetShowDate(true);
    EXPECT_EQ(Grid->Cells(0, 1), "3/4/2026 09:05");
    Grid->SetShowTime(false);
    EXPECT_EQ(Grid->Cells(0, 1), "3/4/2026");
    Grid->SetShowDate(false);
    EXPECT_EQ(Grid->ColCount(), 1);
    EXPECT_EQ(Grid->Cells(0, 1), "m");
}

TEST_F(LogGrid, VerbosityAloneKeepsTheRowsUntilTheNextPopulate) {
    for (TLogVerbLvl Level : {lvInfos, lvErrors, lvWarnings})
        AddLine("m", Level);
    Grid->Populate();
    ASSERT_EQ(Grid->RowCount(), 4);
    std::vector<QObject*> Senders;
    Grid->OnVerbChanged = [&](QObject* Sender) { Senders.push_back(Sender); };
    Grid->SetVerbosity(lvErrors);
    // Changing the level reports the change once, with the grid as sender, but leaves the rows
    // alone: still the header and three lines. Populate() then applies the filter and leaves the
    // header and the one error.
    EXPECT_EQ(Grid->RowCount(), 4);
    EXPECT_EQ(Senders, std::vector<QObject*>{Grid});
    Grid->Populate();
    EXPECT_EQ(Grid->RowCount(), 2);
}

TEST_F(LogGrid, AutoScrollShowsTheLastLine) {
    for (int I = 0; I < 100; ++I)
        AddLine(QString::number(I), lvInfos);
    Grid->Populate();
    Settle();
    // Grid rows count from 1 below the header. With 100 lines and 20 visible rows, the last page
    // shows rows 81 to 100.
    EXPECT_EQ(Grid->TopRow(), 81);

    // With AutoScroll off, a new line must not move the view away from where the user left it.
    Grid->AutoScroll = false;
    Grid->scrollToTop();
    Log().AddInfo("one more");
    Settle();
    EXPECT_EQ(Grid->TopRow(), 1);
}

// Adding lines recounts the rows at once but repaints at most once a frame.
TEST_F(LogGrid, AddsToAShownLogAreCoalescedIntoFewRepaints) {
    int Inserts = 0;
    QObject::connect(Grid->model(), &QAbstractItemModel::rowsInserted, [&] { ++Inserts; });
    for (int I = 0; I < 1000; ++I)
        Log().AddInfo(QString::number(I));
    // RowCount() follows the log at once, 1000 lines and the header, while the model behind the
    // view catches up later. The two numbers may differ until Settle() has run.
    EXPECT_EQ(Grid->RowCount(), 1001);
    EXPECT_LT(Grid->model()->rowCount(), 1000) << "the view was updated by an add";
    Settle();
    EXPECT_EQ(Grid->model()->rowCount(), 1000);
    // A thousand adds may reach the view in at most two insertions.
    EXPECT_LE(Inserts, 2);
    EXPECT_EQ(Grid->TopRow(), 1000 - VisibleRows + 1);

    Grid->Clear();
    EXPECT_EQ(Grid->RowCount(), 1);
    // Adds may wait for the next repaint, but a clear may not: until the model is emptied, the
    // view would hold rows whose lines are gone.
    EXPECT_EQ(Grid->model()->rowCount(), 0) << "a cleared log is shown at once";
}

TEST_F(LogGrid, AttachedToAnExternalLogWhichOutlivesIt) {
    // Declared in the test and not owned by any grid, so it is still there after Other is deleted.
    TRamLog External(false, nullptr, false);
    External.AddInfo("outside");
    auto* Other = new TLogGrid(&Form);
    Other->AssignExternalRamLog(&External);
    EXPECT_EQ(Other->RamLog(), &External);
    EXPECT_EQ(External.LogObserver(), Other);
    // Brings in the line that was logged before the grid was attached.
    Other->Populate();
    EXPECT_EQ(Other->Cells(0, 1), "outside");
    External.AddInfo("second");
    EXPECT_EQ(Other->RowCount(), 3) << "the external log notifies the grid";
    Other->Clear();
    EXPECT_EQ(External.Lines->Count(), 0) << "Clear empties an external log too";

    // The log is detached before its observer is deleted, so the add that follows cannot reach a
    // grid that no longer exists.
    External.UnregisterLogObserver();
    delete Other;
    External.AddInfo("still alive");
    EXPECT_EQ(External.Lines->Count(), 1);

    EXPECT_EQ(FailureOf<EAssertionFailed>([&] { Grid->AssignExternalRamLog(nullptr); }),
              "RamLog not assigned!!");
}

TEST_F(LogGrid, PopUpWindowShowsRestoresAndRaisesItsForm) {
    // A hidden form and a minimized one are two separate cases: the first has to be shown, the
    // second restored.
    Form.hide();
    Grid->PopUpWindow();
    EXPECT_TRUE(Form.isVisible());
    Form.showMinimized();
    Grid->PopUpWindow();
    EXPECT_FALSE(Form.isMinimized());

    TLogGrid Alone; // no form holds it: nothing to show
    Alone.PopUpWindow();
    EXPECT_FALSE(Alone.isVisible());

    // A warning while the log's ShowOnError is set asks the grid to pop up.
    Form.hide();
    Log().AddWarn("careful");
    EXPECT_TRUE(Form.isVisible());
}

TEST_F(LogGrid, CopyAllTakesFilteredOutLinesAndCopyCurLineTheCurrentOne) {
    QStringList Copied;
    TLogGrid::ClipboardAttempt = [&](const QString& Text) {
        Copied.append(Text);
        return true;
    };
    Grid->SetVerbosity(lvWarnings);
    AddLine("hidden", lvInfos);
    AddLine("shown", lvErrors);
    Grid->Populate();
    Grid->CopyAll();
    EXPECT_EQ(Copied, QStringList{"hidden\r\nshown"});

    // Row 0 is the header, which has no log line, so the grid raises an error. The window's menu
    // command has to cope with this case, since there nothing may happen without a current line.
    EXPECT_EQ(Grid->Row(), 0);
    EXPECT_THROW(Grid->CopyCurLine(), EListError) << "no line in the current row";
    // The rows must have reached the view before selectRow() can find one. View row 0 is then grid
    // row 1.
    Settle();
    Grid->selectRow(0);
    EXPECT_EQ(Grid->Row(), 1);
    Grid->CopyCurLine();
    EXPECT_EQ(Copied.last(), "shown");
}

TEST_F(LogGrid, ClipboardWritesAreTriedTwentyTimesThirtyMillisecondsApart) {
    // Each row gives the failures before the first success and the attempts expected. Four
    // failures mean success on the fifth attempt and 19 still succeed on the twentieth, while with
    // 1000 the grid gives up after 20.
    const struct {
        int FailuresFirst;
        int Attempts;
    } Rows[] = {{0, 1}, {4, 5}, {19, 20}, {1000, 20}};
    for (const auto& Row : Rows) {
        int Attempts = 0;
        std::vector<int> Pauses;
        // The counter goes up before the comparison: with four failures, attempts 1 to 4 return
        // false and attempt 5 returns true.
        TLogGrid::ClipboardAttempt = [&](const QString&) { return ++Attempts > Row.FailuresFirst; };
        // Records the waits and does not sleep, which would take 19 * 30 = 570 ms in the longest
        // cases.
        TLogGrid::Pause = [&](int Ms) { Pauses.push_back(Ms); };
        Grid->CopyAll();
        EXPECT_EQ(Attempts, Row.Attempts) << Row.FailuresFirst;
        // There is a pause between two attempts but none after the last: 20 attempts make 19
        // pauses of 30 ms, and a first success makes none.
        EXPECT_EQ(Pauses, std::vector<int>(static_cast<size_t>(Row.Attempts - 1), 30));
    }
    // Goes back to the real function, so that the text is seen to arrive on the clipboard itself.
    TLogGrid::ClipboardAttempt = TLogGrid::SetClipboardText;
    Log().AddInfo("real");
    Grid->CopyAll();
    EXPECT_EQ(QApplication::clipboard()->text(), "real");
}

TEST_F(LogGrid, SaveAsRtfWritesEveryLineInItsLevelsColourAndBold) {
    Grid->setFont(QFont("Tahoma", 8));
    // At this level the grid shows only the error, yet the export has to contain both lines.
    Grid->SetVerbosity(lvErrors);
    AddLine("info {x}", lvInfos);
    AddLine("bold error", lvErrors, 0x00123456, true);
    TStreamFiles Files;
    Grid->SaveAsRtf(Files.Path("log.rtf"));
    // \fs counts half points, so a font of 8 points becomes \fs16. The colour index is the level
    // plus one: Info, level 3, uses \cf4 and Errors, level 6, uses \cf7. The error's own colour
    // 0x00123456 does not appear, since the export goes by level. Braces in a message are escaped
    // because they are RTF syntax.
    EXPECT_EQ(TStreamFiles::Contents(Files.Path("log.rtf")),
              "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1{\\fonttbl{\\f0\\fnil Tahoma;}}\r\n"
              "{\\colortbl ;\\red242\\green242\\blue243;\\red160\\green160\\blue160;"
              "\\red128\\green128\\blue128;\\red0\\green0\\blue0;\\red204\\green153\\blue0;"
              "\\red255\\green120\\blue0;\\red255\\green0\\blue0;}\r\n"
              "\\pard\\f0\\fs16\r\n"
              "\\cf4\\b0 info \\{x\\}\\par\r\n"
              "\\cf7\\b bold error\\par\r\n"
              "}\r\n");
}

// A file that cannot be written raises the file error and leaves the old file as it was.
TEST_F(LogGrid, SaveAsRtfThatCannotWriteRaisesAndKeepsTheOldFile) {
    TStreamFiles Files;
    Log().AddInfo(QString(100000, u'n'));
    // Uses an ordinary file as if it were a folder, so nothing can be created at this path.
    const QString NotAFolder = Files.WriteFile("x", "file") + "/log.rtf";
    EXPECT_TRUE(FailureOf<EFCreateError>([&] {
                    Grid->SaveAsRtf(NotAFolder);
                }).startsWith("Cannot create file \"" + NotAFolder + "\": "));

    const QString Old = Files.WriteFile("old", "log.rtf");
    // Writing past the size limit raises SIGXFSZ, which ends the process by default. With the
    // signal ignored the write fails with an error instead, and the grid can report it.
    const auto Previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit Limit{};
    getrlimit(RLIMIT_FSIZE, &Limit);
    const rlimit Unlimited = Limit;
    // Only the soft limit is lowered, so an ordinary user may raise it again. The message of
    // 100000 characters is far larger than these 4096 bytes.
    Limit.rlim_cur = 4096; // the disk is full
    setrlimit(RLIMIT_FSIZE, &Limit);
    EXPECT_THROW(Grid->SaveAsRtf(Old), EFCreateError);
    // Restored before anything else is checked, since the limit applies to the whole process. The
    // check above is an EXPECT and not an ASSERT, so this line is reached even when it fails.
    setrlimit(RLIMIT_FSIZE, &Unlimited);
    std::signal(SIGXFSZ, Previous);
    EXPECT_EQ(TStreamFiles::Contents(Old), "old");

    const QString Folder = QFileInfo(Old).path();
    // Without write permission on the folder no new file can be placed in it, although the old
    // file can still be read for the comparison.
    QFile::setPermissions(Folder, QFile::ReadOwner | QFile::ExeOwner);
    if (!QFileInfo(Folder).isWritable()) { // a user that may write anywhere cannot test this
        EXPECT_THROW(Grid->SaveAsRtf(Old), EFCreateError);
        EXPECT_EQ(TStreamFiles::Contents(Old), "old");
    }
    // Gives the permission back so that the temporary folder can be emptied and removed.
    QFile::setPermissions(Folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// Control characters, right-to-left text, a very long line and broken UTF-16 are drawn, copied
// and exported without harm, and each message comes back whole.
TEST_F(LogGrid, BadInputDrawsCopiesAndExports) {
    // Covers control characters with an embedded null, right-to-left text mixed with English,
    // 100000 characters on one line, and surrogates without their partners.
    const QStringList Messages = {
        QString("tab\tbell\x07nul") + QChar(0) + "esc\x1b[31m",
        QStringLiteral("שלום עולם mixed with English 123"),
        QString(100000, u'W'),
        QString(QChar(0xD800)) + "lone surrogates" + QChar(0xDFFF),
    };
    for (const QString& Message : Messages)
        Log().AddError(Message);
    Grid->SetShowTime(true);
    Grid->Populate();
    Settle();
    for (int Row = 1; Row <= Messages.size(); ++Row) {
        // A row is painted only while it is in view, so each is scrolled to before the grab that
        // forces the drawing.
        Grid->scrollTo(Grid->model()->index(Row - 1, 0));
        EXPECT_FALSE(Grid->grab().isNull());
        EXPECT_EQ(Grid->Cells(1, Row), Messages[Row - 1]);
    }
    QString Copied;
    TLogGrid::ClipboardAttempt = [&](const QString& Text) {
        Copied = Text;
        return true;
    };
    Grid->CopyAll();
    EXPECT_EQ(Copied, Messages.join("\r\n"));
    TStreamFiles Files;
    Grid->SaveAsRtf(Files.Path("bad.rtf"));
    const QByteArray Rtf = TStreamFiles::Contents(Files.Path("bad.rtf"));
    EXPECT_TRUE(Rtf.contains("\\u1513?\\u1500?")) << "Hebrew as Unicode escapes";
    EXPECT_TRUE(Rtf.contains("\\u-10240?lone surrogates\\u-8193?"));
    EXPECT_TRUE(Rtf.contains(QByteArray(100000, 'W')));
}

// The library-control store keeps a grid's level as its ordinal and gives it
// back through the grid's own setter.
TEST_F(LogGrid, FormStoreKeepsTheOrdinalOfItsVerbosity) {
    const QString File = TestAppData().IniFile();
    TForm form;
    // The form's name becomes the section and the grid's name the key in the settings file, so
    // both are set before saving.
    form.setObjectName("LogForm");
    auto* grid = new TLogGrid(&form);
    grid->setObjectName("grdLog");
    grid->SetVerbosity(lvWarnings);
    TIniFileVCL("LogForm", QString()).SaveForm(&form, flFull);
    // Levels count from lvDebug as 0, which makes lvWarnings 5.
    EXPECT_EQ(TIniFileEx("LogForm", File).Read("grdLog", "<missing>"), "5");

    // Moves the grid to another level first, so the check can pass only if loading really sets the
    // stored one.
    grid->SetVerbosity(lvDebug);
    TIniFileVCL("LogForm", QString()).LoadForm(&form, flFull);
    EXPECT_EQ(grid->Verbosity(), lvWarnings);
}

} // namespace
