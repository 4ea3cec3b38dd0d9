// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/log/ManualClock.h"
#include "tests/log/ObserverSpy.h"
#include "tests/streams/StreamFiles.h"

#include "log/RamLog.h"
#include "platform/Exception.h"
#include "streams/EFCreateError.h"
#include "streams/EFOpenError.h"
#include "streams/ERangeError.h"
#include "streams/EReadError.h"
#include "streams/EWriteError.h"

#include <QDir>
#include <csignal>
#include <functional>
#include <sys/resource.h>

namespace {

// Pins down what an in-memory log does on adding, saving and loading, down to the bytes of its
// file. The tests drive a log with a hand-moved clock and a spy as observer, then read back the
// lines, the recorded calls or the files. An add stores its line, may trigger a periodic or
// overflow save, and tells the observer. Taking the spy's calls also forgets them, so a test does
// that before a step to see that step alone. A saved file holds a header, a line count, the lines
// and a fixed pattern, which loading checks last.
const QByteArray Pattern(PaddingPattern, PaddingPatternLength);
// The magic number, the signature length 7 as a little-endian 32-bit value, the signature, and
// version 3 in two bytes: 4 + 4 + 7 + 2 = 17 bytes.
const QByteArray RamLogHeader =
    Bytes({0x61, 0x4D, 0x75, 0x51, 7, 0, 0, 0}) + "TRamLog" + Bytes({3, 0});

class RamLog : public ::testing::Test {
protected:
    QString Folder() const { return QFileInfo(Files.Path()).absolutePath() + '/'; }
    QString Periodic() const { return Folder() + "PeriodicLogSave.txt"; }
    QString Large() const { return Folder() + "LargeLogSave.txt"; }
    // Hidden files are listed too, so a leftover temporary file with a leading dot would show up.
    QStringList FilesInFolder() const {
        return QDir(Folder()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }

    QStringList Messages(const TRamLog& Of) const {
        QStringList Result;
        Of.Lines->ForEachLine([&](const RLogLine& Line) { Result.append(Line.Msg); });
        return Result;
    }

    // Declaration order matters: Log is given the clock and the spy, so it is built after them and
    // destroyed before them.
    TStreamFiles Files;
    TManualClock Clock;
    TObserverSpy Spy;
    TRamLog Log{false, &Spy, false, Clock};
};

// One add operation with the line it must store. MayPopUp marks the operations that ask for the
// window, which they do only while ShowOnError is set.
struct TAddRow {
    const char* Operation;
    std::function<void(TRamLog&)> Add;
    TLogVerbLvl Level;
    bool Bold;
    qint32 Color;
    bool MayPopUp;
};

TEST_F(RamLog, EveryAddStoresItsLineAndNotifies) {
    const TAddRow Rows[] = {
        {"AddDebug", [](auto& L) { L.AddDebug("m"); }, lvDebug, false, -1, false},
        {"AddVerb", [](auto& L) { L.AddVerb("m"); }, lvVerbose, false, -1, false},
        {"AddHint", [](auto& L) { L.AddHint("m"); }, lvHints, false, -1, false},
        {"AddInfo", [](auto& L) { L.AddInfo("m"); }, lvInfos, false, -1, false},
        {"AddImpo", [](auto& L) { L.AddImpo("m"); }, lvImportant, false, -1, false},
        {"AddWarn", [](auto& L) { L.AddWarn("m"); }, lvWarnings, false, -1, true},
        {"AddError", [](auto& L) { L.AddError("m"); }, lvErrors, false, -1, true},
        {"AddMsg", [](auto& L) { L.AddMsg("m"); }, lvInfos, false, -1, false},
        {"AddMsg with colour", [](auto& L) { L.AddMsg("m", 0x00FF00); }, lvInfos, false, 0x00FF00,
         false},
        {"AddBold", [](auto& L) { L.AddBold("m"); }, lvInfos, true, -1, false},
    };
    for (bool ShowOnError : {false, true}) {
        Log.ShowOnError = ShowOnError;
        for (const auto& Row : Rows) {
            SCOPED_TRACE(std::string(Row.Operation) + (ShowOnError ? ", showing" : ""));
            Log.Clear();
            Spy.Take();
            Row.Add(Log);
            ASSERT_EQ(Log.Lines->Count(), 1);
            const PLogLine Line = Log.Lines->getItem(0);
            EXPECT_EQ(Line->Msg, "m");
            EXPECT_EQ(Line->Level, Row.Level);
            EXPECT_EQ(Line->Bold, Row.Bold);
            EXPECT_EQ(Line->Color, Row.Color);
            EXPECT_EQ(Line->Indent, 0);
            // The fixture's clock has no step, so reading it again here gives the very time the
            // line was stamped with.
            EXPECT_EQ(Line->Time, Clock.Now());
            const QStringList Expected = Row.MayPopUp && ShowOnError
                                             ? QStringList{"Populate", "PopUpWindow"}
                                             : QStringList{"Populate"};
            EXPECT_EQ(Spy.Take(), Expected);
        }
    }
}

TEST_F(RamLog, MessagesAreCleanedOfLineBreaks) {
    // Each carriage return and each line feed becomes one space: the pair in the first message
    // gives two, the four characters of the second give four.
    Log.AddMsg("a\r\nb");
    Log.AddError("\n\r\r\n");
    Log.AddMsgInt("Count: ", 42);
    Log.AddMsgInt("x\n", -1);
    Log.AddEmptyRow();
    EXPECT_EQ(Messages(Log), QStringList({"a  b", "    ", "Count: 42", "x -1", ""}));
    EXPECT_EQ(Log.Lines->getItem(4)->Level, lvInfos);
}

TEST_F(RamLog, ObserverCalls) {
    Log.PopUpWindow();
    EXPECT_EQ(Spy.Take(), QStringList{"PopUpWindow"}) << "an explicit pop-up always asks";
    Log.NotifyLogObserverAndShow();
    EXPECT_EQ(Spy.Take(), QStringList{"Populate"});

    TObserverSpy Other;
    // Registering replaces the earlier observer instead of adding a second one.
    Log.RegisterLogObserver(&Other);
    Log.ShowOnError = true;
    Log.AddWarn("w");
    EXPECT_TRUE(Spy.Take().isEmpty());
    EXPECT_EQ(Other.Take(), QStringList({"Populate", "PopUpWindow"}));

    Log.UnregisterLogObserver();
    Log.AddError("e");
    Log.PopUpWindow();
    Log.Clear();
    EXPECT_TRUE(Other.Take().isEmpty());
}

TEST_F(RamLog, CountsAllOrFilteredLines) {
    Log.AddError("e");
    Log.AddWarn("w");
    Log.AddInfo("i");
    // The level is a lower bound and matters only when the first argument is true; with false it
    // is ignored, so lvErrors still gives 3.
    EXPECT_EQ(Log.Count(true, lvWarnings), 2);
    EXPECT_EQ(Log.Count(true, lvDebug), 3);
    EXPECT_EQ(Log.Count(true, lvErrors), 1);
    EXPECT_EQ(Log.Count(false, lvErrors), 3);
}

TEST_F(RamLog, TextOfTheLog) {
    EXPECT_EQ(Log.GetAsText(), "");
    Log.AddMsg("x");
    EXPECT_EQ(Log.GetAsText(), "x");
    // An empty message still takes a line, and its Debug level does not keep it out of the text.
    // Lines are joined with CR LF, with none after the last.
    Log.AddDebug("");
    Log.AddError("y");
    EXPECT_EQ(Log.GetAsText(), "x\r\n\r\ny");
}

TEST_F(RamLog, TextFileHasAByteOrderMarkOnlyWhenItNeedsOne) {
    const QString Path = Files.Path(QStringLiteral("sub/log.txt"));
    Log.AddMsg("plain");
    Log.SaveAsText(Path);
    EXPECT_EQ(TStreamFiles::Contents(Path), "plain");

    Log.AddMsg(QStringLiteral("caf\u00e9"));
    Log.SaveAsText(Path);
    EXPECT_EQ(TStreamFiles::Contents(Path), "\xEF\xBB\xBFplain\r\ncaf\xC3\xA9");
}

// Names that are plain on Linux: a bare file name (the current folder) and a question mark.
TEST_F(RamLog, TextFileTakesABareNameAndAQuestionMark) {
    Log.AddMsg("plain");
    const QString Previous = QDir::currentPath();
    QDir::setCurrent(Folder());
    // The current folder belongs to the whole process, so this expectation lets the test go on
    // after a throw and reach the line that restores it.
    EXPECT_NO_THROW(Log.SaveAsText(QStringLiteral("bare.txt")));
    QDir::setCurrent(Previous);
    EXPECT_EQ(TStreamFiles::Contents(Folder() + "bare.txt"), "plain");

    const QString Asked = Folder() + "why?/log?.txt";
    EXPECT_NO_THROW(Log.SaveAsText(Asked));
    EXPECT_EQ(TStreamFiles::Contents(Asked), "plain");
}

TEST_F(RamLog, EmptyLogFileIsHeaderCountAndPattern) {
    Log.SaveToFile(Files.Path());
    EXPECT_EQ(TStreamFiles::Contents(Files.Path()), RamLogHeader + Bytes({0, 0, 0, 0}) + Pattern);
    // 17 bytes of header, 4 of line count and 100 of pattern.
    EXPECT_EQ(TStreamFiles::Contents(Files.Path()).size(), 121);
}

TEST_F(RamLog, LoadingAppendsTheSavedLinesAndNotifies) {
    Log.AddError(QStringLiteral("\u00e9chec"));
    Log.AddMsg("green", 0x00FF00);
    Log.AddBold("bold");
    Log.SaveToFile(Files.Path());

    TRamLog Loaded(false, &Spy, false, Clock);
    Loaded.AddMsg("already there");
    Spy.Take();
    EXPECT_TRUE(Loaded.LoadFromFile(Files.Path()));
    EXPECT_EQ(Spy.Take(), QStringList{"Populate"});
    ASSERT_EQ(Loaded.Count(false, lvDebug), 4);
    for (int I = 0; I < 3; ++I) {
        const PLogLine Saved = Log.Lines->getItem(I);
        const PLogLine Read = Loaded.Lines->getItem(I + 1);
        EXPECT_EQ(Read->Msg, Saved->Msg);
        EXPECT_EQ(Read->Level, Saved->Level);
        EXPECT_EQ(Read->Bold, Saved->Bold);
        EXPECT_EQ(Read->Color, Saved->Color);
        EXPECT_EQ(Read->Time, Saved->Time);
    }
}

TEST_F(RamLog, ForeignFilesLoadNothing) {
    // Each header is followed by a zero count and an intact pattern, so a refusal can only come
    // from the header.
    const struct {
        const char* Behaviour;
        QByteArray Header;
    } Rows[] = {
        {"version 2", Files.Written([](TVellBuffStream2& S) { S.WriteHeader("TRamLog", 2); })},
        {"version 4", Files.Written([](TVellBuffStream2& S) { S.WriteHeader("TRamLog", 4); })},
        {"another signature",
         Files.Written([](TVellBuffStream2& S) { S.WriteHeader("TRamLoh", 3); })},
        {"no magic number", Files.Written<TVellBuffStream>([](TVellBuffStream& S) {
             S.WriteInteger(0);
             S.WriteHeader("TRamLog", 3);
         })},
    };
    for (const auto& Row : Rows) {
        SCOPED_TRACE(Row.Behaviour);
        const QString Path = Files.WriteFile(Row.Header + Bytes({0, 0, 0, 0}) + Pattern);
        Spy.Take();
        // A foreign header is reported by false, without lines or observer calls; a file that
        // cannot be opened throws instead.
        EXPECT_FALSE(Log.LoadFromFile(Path));
        EXPECT_EQ(Log.Count(false, lvDebug), 0);
        EXPECT_TRUE(Spy.Take().isEmpty());
    }
    EXPECT_THROW(Log.LoadFromFile(Files.Path(QStringLiteral("missing.txt"))), EFOpenError);
}

TEST_F(RamLog, DamagedPaddingFailsAfterTheLinesArrived) {
    Log.AddMsg("kept");
    Log.SaveToFile(Files.Path());
    QByteArray Stored = TStreamFiles::Contents(Files.Path());
    // The last 100 bytes are the pattern, so 50 from the end damages it and leaves the lines
    // intact.
    Stored[Stored.size() - 50] = '#';
    Files.WriteFile(Stored);

    TRamLog Loaded(false, &Spy, false, Clock);
    EXPECT_EQ(FailureOf<Exception>([&] { Loaded.LoadFromFile(Files.Path()); }),
              "Invalid checkpoint!!");
    // The lines are added before the pattern is checked and are not taken back, so a caller that
    // catches the failure still has them in the log.
    EXPECT_EQ(Messages(Loaded), QStringList{"kept"});
}

// Cut anywhere, a log file fails with one of the failure kinds, whatever it held.
TEST_F(RamLog, TruncatedFilesFailCleanly) {
    Log.AddWarn(QStringLiteral("first \u00e9"));
    Log.AddMsg("second");
    Log.SaveToFile(Files.Path());
    const QByteArray Stored = TStreamFiles::Contents(Files.Path());
    // Runs over every proper prefix, from the empty file to one byte short; the full file is left
    // out because it would load.
    for (qsizetype Cut = 0; Cut < Stored.size(); ++Cut) {
        const QString Path = Files.WriteFile(Stored.left(Cut), QStringLiteral("cut.txt"));
        TRamLog Loaded(false, nullptr, false, Clock);
        EXPECT_THROW(Loaded.LoadFromFile(Path), Failure) << "cut at " << Cut;
        EXPECT_LE(Loaded.Count(false, lvDebug), 2);
    }
}

TEST_F(RamLog, HostileCountsNeverAllocateBeyondTheFile) {
    const auto Count = [](quint32 N) {
        return Bytes({int(N & 0xFF), int(N >> 8 & 0xFF), int(N >> 16 & 0xFF), int(N >> 24)});
    };
    // Message lengths from 2^31 up are refused by value, while 2^31-1 passes that check and fails
    // when the file ends. In the fourth row the 4 + 30 zero bytes form one whole empty line of 34
    // bytes, so it is the second line that fails. In the last row the count reads as no lines, and
    // the pattern is one byte short of 100.
    const struct {
        const char* Behaviour;
        QByteArray Body; // after the header
        QString Failure;
    } Rows[] = {
        {"message count 2^31", Count(1) + Count(0x80000000u) + "abc",
         "String length out of range: 2147483648"},
        {"message count 2^32-1", Count(1) + Count(0xFFFFFFFFu) + "abc",
         "String length out of range: 4294967295"},
        {"message count 2^31-1", Count(1) + Count(0x7FFFFFFFu) + "abc", "Stream read error"},
        {"line count 2^31-1", Count(0x7FFFFFFFu) + Count(0) + QByteArray(30, '\0'),
         "Stream read error"},
        {"line count 2^32-1 reads as none", Count(0xFFFFFFFFu) + Pattern.left(99),
         "Stream read error"},
    };
    for (const auto& Row : Rows) {
        SCOPED_TRACE(Row.Behaviour);
        const QString Path = Files.WriteFile(RamLogHeader + Row.Body);
        try {
            Log.LoadFromFile(Path);
            ADD_FAILURE() << "nothing was raised";
        } catch (const Failure& Error) {
            EXPECT_EQ(Error.Message(), Row.Failure);
        }
    }
}

TEST_F(RamLog, PeriodicSaveAfterSixtySecondsOfAdding) {
    Log.SetSaveFolder(Folder());
    Clock.Advance(59.9);
    Log.AddMsg("one");
    EXPECT_FALSE(QFileInfo::exists(Periodic()));

    // 59.9 + 0.1 reaches 60 seconds, which is enough. The add that finds the interval over is
    // itself in the file.
    Clock.Advance(0.1);
    Log.AddMsg("two");
    TRamLog Saved(false, nullptr, false, Clock);
    ASSERT_TRUE(Saved.LoadFromFile(Periodic()));
    EXPECT_EQ(Messages(Saved), QStringList({"one", "two"}));

    Clock.Advance(59.9);
    Log.AddMsg("three");
    Clock.Advance(0.1);
    Log.AddMsg("four");
    // Loading appends, so the lines of the first load have to go before the second.
    Saved.Clear();
    ASSERT_TRUE(Saved.LoadFromFile(Periodic()));
    EXPECT_EQ(Messages(Saved), QStringList({"one", "two", "three", "four"}));
}

TEST_F(RamLog, ClockGoingBackCountsAsTimePassed) {
    Log.SetSaveFolder(Folder());
    // A date earlier than the last save must not hold saves back until the clock has caught up.
    Clock.Advance(-60);
    Log.AddMsg("one");
    EXPECT_TRUE(QFileInfo::exists(Periodic()));
}

TEST_F(RamLog, WithoutASaveFolderNothingIsWritten) {
    Clock.Advance(120);
    Log.AddMsg("one");
    EXPECT_EQ(Log.Count(false, lvDebug), 1);
    EXPECT_TRUE(FilesInFolder().isEmpty());
}

// A save that fails never fails the add that triggered it: the line stays, the failure is logged
// as a warning (which may bring the log window up), the same cause only once, and the save is
// tried again a save interval later; the save that then succeeds holds every line.
TEST_F(RamLog, FailedPeriodicSaveIsLoggedOnceAndRetriedLater) {
    // A plain file stands where the folder should be, so nothing can be created beneath it,
    // whatever rights the test runs with.
    const QString NotAFolder = Files.WriteFile("x", QStringLiteral("file")) + '/';
    Log.SetSaveFolder(NotAFolder);
    Log.ShowOnError = true;
    Clock.Advance(60);
    Spy.Take();
    ASSERT_NO_THROW(Log.AddMsg("one"));
    const QStringList Lines = Messages(Log);
    ASSERT_EQ(Lines.size(), 2);
    EXPECT_EQ(Lines[0], "one");
    EXPECT_TRUE(Lines[1].startsWith("Cannot save the log: ") &&
                Lines[1].contains(NotAFolder + "PeriodicLogSave.txt"))
        << Lines[1].toStdString();
    EXPECT_EQ(Log.Lines->getItem(1)->Level, lvWarnings);
    // One Populate covers both the added line and the warning.
    EXPECT_EQ(Spy.Take(), QStringList({"Populate", "PopUpWindow"}));

    Log.AddMsg("two");
    Clock.Advance(60);
    ASSERT_NO_THROW(Log.AddMsg("three"));
    EXPECT_EQ(Log.Count(true, lvWarnings), 1) << "one warning for one cause";
    EXPECT_EQ(Spy.Take(), QStringList({"Populate", "Populate"}));

    Log.SetSaveFolder(Folder());
    // A new folder does not bring the next try forward; the 60 seconds run from the failed
    // attempt.
    Log.AddMsg("four");
    EXPECT_FALSE(QFileInfo::exists(Periodic())) << "not before the interval has passed";
    Clock.Advance(60);
    Log.AddMsg("five");
    TRamLog Saved(false, nullptr, false, Clock);
    ASSERT_TRUE(Saved.LoadFromFile(Periodic()));
    EXPECT_EQ(Messages(Saved).size(), 6);
    EXPECT_EQ(Messages(Saved).last(), "five");
}

// A cause that comes back after a save succeeded is told again.
TEST_F(RamLog, FailureThatReturnsAfterASuccessIsToldAgain) {
    const QString NotAFolder = Files.WriteFile("x", QStringLiteral("file")) + '/';
    for (const QString& SaveFolder : {NotAFolder, Folder(), NotAFolder}) {
        Log.SetSaveFolder(SaveFolder);
        Clock.Advance(60);
        Log.AddMsg("line");
    }
    // The first and third rounds fail alike; without the success between them the second failure
    // would stay silent and the count would be 1.
    EXPECT_EQ(Log.Count(true, lvWarnings), 2);
}

// A full disk, made by a file-size limit on this process: the save fails with a write error
// and the file saved before stays whole, with no temporary file left beside it.
TEST_F(RamLog, SaveThatRunsOutOfSpaceKeepsThePreviousFile) {
    Log.AddMsg("old");
    Log.SaveToFile(Periodic());
    const QByteArray Before = TStreamFiles::Contents(Periodic());
    // At least 2000 * 100 = 200,000 bytes, well past the 65,536 allowed below.
    for (int I = 0; I < 2000; ++I)
        Log.AddMsg(QString(100, u'x'));

    // By default this signal ends the process on a write past the limit; ignored, it leaves the
    // write to fail with an error.
    const auto Previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit Old{};
    getrlimit(RLIMIT_FSIZE, &Old);
    rlimit Small = Old;
    // Only the soft limit is lowered, since a process may raise that back up to its hard limit
    // without privileges.
    Small.rlim_cur = 64 * 1024;
    setrlimit(RLIMIT_FSIZE, &Small);
    EXPECT_THROW(Log.SaveToFile(Periodic()), EWriteError);
    setrlimit(RLIMIT_FSIZE, &Old);
    std::signal(SIGXFSZ, Previous);

    EXPECT_EQ(TStreamFiles::Contents(Periodic()), Before);
    EXPECT_EQ(FilesInFolder(), QStringList{"PeriodicLogSave.txt"});
}

// Past a million lines the whole log goes to its own file and the log starts empty; a failed
// overflow save keeps the lines (with a warning), to be saved a save interval later.
TEST_F(RamLog, OverflowSavesEveryLineAndEmptiesTheLog) {
    Log.SetSaveFolder(Files.WriteFile("x", QStringLiteral("file")) + '/');
    // The clock stands still during these adds, so no periodic save interferes; the next add is
    // the one that passes the limit.
    for (int I = 0; I < TRamLog::MaxLines; ++I)
        Log.AddMsg("");
    ASSERT_NO_THROW(Log.AddMsg("x"));
    EXPECT_EQ(Log.Count(false, lvDebug), TRamLog::MaxLines + 2) << "the lines and the warning";
    EXPECT_EQ(Log.Count(true, lvWarnings), 1);

    // The empty lines fill indexes 0 to MaxLines - 1, "x" follows at MaxLines and the warning
    // comes after it. Its UTF-8 length is needed for the file size below.
    const QByteArray Warning = Log.Lines->getItem(TRamLog::MaxLines + 1)->Msg.toUtf8();
    Log.SetSaveFolder(Folder());
    Log.AddMsg("y");
    EXPECT_EQ(Log.Count(false, lvDebug), TRamLog::MaxLines + 3) << "not tried on every add";
    Clock.Advance(60);
    Spy.Take();
    // The interval is over, so this add writes all lines, its own included, and empties the log
    // with a single refresh.
    Log.AddMsg("z");
    EXPECT_EQ(Log.Count(false, lvDebug), 0);
    EXPECT_EQ(Spy.Take(), QStringList{"Populate"});

    const QByteArray Saved = TStreamFiles::Contents(Large());
    constexpr qint64 Lines = TRamLog::MaxLines + 4;
    // Header 17, line count 4, 34 fixed bytes per line, one byte each for "x", "y" and "z", the
    // warning's text, and the pattern of 100.
    EXPECT_EQ(Saved.size(), 17 + 4 + Lines * 34 + 3 + Warning.size() + 100);
    // Low byte first this is 0x000F4244, or 1,000,004: the million empty lines, the three letters
    // and the warning.
    EXPECT_EQ(Saved.mid(17, 4), Bytes({0x44, 0x42, 0x0F, 0x00}));
    EXPECT_TRUE(Saved.endsWith(Pattern));
    // 121 bytes is the size of an empty log's file: the overflow save in the same add had already
    // emptied the log.
    EXPECT_EQ(TStreamFiles::Contents(Periodic()).size(), 121) << "the periodic save comes after";
}

} // namespace
