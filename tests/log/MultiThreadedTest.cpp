// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/log/ManualClock.h"
#include "tests/log/ObserverSpy.h"
#include "tests/streams/StreamFiles.h"

#include "log/LogLinesMultiThreaded.h"
#include "log/LogLinesSingleThreaded.h"
#include "log/RamLog.h"

#include <QDir>
#include <atomic>
#include <thread>
#include <vector>

namespace {

// Stresses the line store and the log built on it from several threads, then checks the outcome in
// one thread after the joins. Messages have the form writer:index, so the final order alone tells
// whether a line was lost, doubled or moved. In the first test writers and a loader run against
// readers that stop on a flag; in the second, adding threads trigger periodic saves through a
// clock that moves with every reading of the date.
constexpr int Writers = 4;
constexpr int PerWriter = 1000;
constexpr int Readers = 3;
constexpr int StoredLines = 200;

// "<writer>:<index>" split in two.
std::pair<int, int> Origin(const QString& Msg) {
    const QStringList Parts = Msg.split(u':');
    return {Parts[0].toInt(), Parts[1].toInt()};
}

// Writers add with both operations, one thread reads a stored log in, and readers count, map
// rows, look at the newest line, walk the lines and write them out, all at once. Nothing may be
// lost or reordered, and a stored log must arrive as one unbroken block.
TEST(MultiThreadedLogLines, ConcurrentWritersAndReadersLoseNothing) {
    TStreamFiles Files;
    {
        // The stored lines carry writer number 4, one past the real writers 0 to 3, so they get a
        // counter of their own later. The block ends the write stream before a thread opens the
        // file.
        TLogLinesSingleThreaded Stored;
        for (int I = 0; I < StoredLines; ++I)
            Stored.AddNewLine(QStringLiteral("%1:%2").arg(Writers).arg(I), lvInfos, false, -1);
        auto Out = TVellBuffStream2::CreateWrite(Files.Path(QStringLiteral("stored.bin")));
        Stored.WriteToStream(Out);
    }

    const TManualClock Clock(45000.5, 0.001);
    TLogLinesMultiThreaded Lines(Clock);
    std::atomic<bool> WritersDone{false};
    std::vector<std::thread> Threads;
    for (int W = 0; W < Writers; ++W)
        Threads.emplace_back([&Lines, W] {
            for (int I = 0; I < PerWriter; ++I) {
                const QString Msg = QStringLiteral("%1:%2").arg(W).arg(I);
                const auto Level = static_cast<TLogVerbLvl>(I % 7);
                if (I % 2 == 0) {
                    Lines.AddNewLine(Msg, Level, false, -1);
                    continue;
                }
                RLogLine Line;
                Line.Msg = Msg;
                Line.Level = Level;
                Lines.Add(std::move(Line));
            }
        });
    Threads.emplace_back([&] {
        auto In = TVellBuffStream2::CreateRead(Files.Path(QStringLiteral("stored.bin")));
        Lines.ReadFromStream(In);
    });
    for (int R = 0; R < Readers; ++R)
        Threads.emplace_back([&, R] {
            const QString Out = Files.Path(QStringLiteral("out%1.bin").arg(R));
            while (!WritersDone) {
                // Nothing removes lines during the test, so this count stays a valid lower bound:
                // Count - 1 can be read, and the later walk sees at least Count lines.
                const int Count = Lines.Count();
                if (Count > 0) {
                    EXPECT_TRUE(Lines.getItem(Count - 1)->Msg.contains(u':'));
                }
                Lines.Row2FilteredRow(Count / 2, lvWarnings);
                int Seen = 0;
                Lines.ForEachLine([&](const RLogLine&) { ++Seen; });
                EXPECT_GE(Seen, Count);
                auto Stream = TVellBuffStream2::CreateWrite(Out);
                Lines.WriteToStream(Stream);
            }
        });
    // Threads 0 to 3 write and thread 4 loads. The readers loop until the flag is set, so joining
    // them before that would never return.
    for (int T = 0; T < Writers + 1; ++T)
        Threads[T].join();
    WritersDone = true;
    for (size_t T = Writers + 1; T < Threads.size(); ++T)
        Threads[T].join();

    ASSERT_EQ(Lines.Count(), Writers * PerWriter + StoredLines);
    std::vector<int> Next(Writers + 1, 0);
    int StoredStart = -1;
    for (int I = 0; I < Lines.Count(); ++I) {
        const auto [Writer, Index] = Origin(Lines.getItem(I)->Msg);
        // Lines of different writers may interleave, but within one writer the indexes must run 0,
        // 1, 2 and on without a gap.
        EXPECT_EQ(Index, Next[Writer]++) << "line " << I;
        if (Writer == Writers && Index == 0)
            StoredStart = I;
    }
    for (int I = 0; I < StoredLines; ++I)
        EXPECT_EQ(Origin(Lines.getItem(StoredStart + I)->Msg), std::make_pair(Writers, I));
}

// Housekeeping saves fire from several adding threads at once; they must neither race nor
// leave a damaged file.
TEST(MultiThreadedRamLog, AddsFromSeveralThreadsWithPeriodicSaves) {
    TStreamFiles Files;
    // Half a second passes per reading, so 120 readings make up the 60-second save interval and
    // the 2000 adds cross it repeatedly.
    TManualClock Clock(45000.5, 0.5);
    TObserverSpy Spy;
    TRamLog Log(true, &Spy, true, Clock);
    Log.SetSaveFolder(QFileInfo(Files.Path()).absolutePath());
    std::vector<std::thread> Threads;
    for (int W = 0; W < Writers; ++W)
        Threads.emplace_back([&Log, W] {
            for (int I = 0; I < 500; ++I)
                (I % 10 ? Log.AddMsg(QStringLiteral("%1:%2").arg(W).arg(I))
                        : Log.AddWarn(QStringLiteral("%1:%2").arg(W).arg(I)));
        });
    for (auto& Thread : Threads)
        Thread.join();

    EXPECT_EQ(Log.Count(false, lvDebug), Writers * 500);
    // One add in ten warns, 50 per thread and 200 in all. A failed save would add a warning of its
    // own, so the exact counts also show that no save failed.
    EXPECT_EQ(Log.Count(true, lvWarnings), Writers * 50);
    EXPECT_EQ(Spy.Take().count(QStringLiteral("PopUpWindow")), Writers * 50);
    TRamLog Saved(false, nullptr, false, Clock);
    EXPECT_TRUE(Saved.LoadFromFile(Files.Path(QStringLiteral("PeriodicLogSave.txt"))));
    // How many lines the last save caught depends on thread timing, so the test asks only for
    // some.
    EXPECT_GT(Saved.Count(false, lvDebug), 0);
    EXPECT_EQ(QDir(QFileInfo(Files.Path()).absolutePath()).entryList(QDir::Files | QDir::Hidden),
              QStringList{"PeriodicLogSave.txt"});
}

} // namespace
