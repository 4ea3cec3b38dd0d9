// SPDX-License-Identifier: GPL-3.0-or-later
// The RAM log: adding lines, saving and loading a full log of 1,000,000 lines of 40 characters
// against a plain buffered write and read of the same bytes, and the linear filtered count and
// row mapping that the log grid relies on.
#include "log/RamLog.h"
#include "platform/SystemClock.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <deque>
#include <malloc.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int FullLog = 1000000;

// A clock that costs nothing, to show what adding costs apart from reading the time.
class TFixedClock final : public IClock {
public:
    TDateTime Now() const override { return 45000.5; }
    std::chrono::nanoseconds Steady() const override { return {}; }
};

// Every seventh line of each level, 40 characters each.
void Fill(TRamLog& Log, int Lines) {
    const QString Msg = QStringLiteral("Core 3 resumed; load at 100 % for 120 s.");
    for (int I = 0; I < Lines; ++I)
        switch (I % 7) {
        case 0:
            Log.AddDebug(Msg);
            break;
        case 1:
            Log.AddVerb(Msg);
            break;
        case 2:
            Log.AddHint(Msg);
            break;
        case 3:
            Log.AddInfo(Msg);
            break;
        case 4:
            Log.AddImpo(Msg);
            break;
        case 5:
            Log.AddWarn(Msg);
            break;
        default:
            Log.AddError(Msg);
        }
}

// Adding with a short message and no observer. Without a save folder the log writes no
// housekeeping files; past a million lines it empties itself, which is part of the cost.
void AddMsg(benchmark::State& State, const IClock& Clock) {
    TRamLog Log(false, nullptr, false, Clock);
    const QString Msg = QStringLiteral("Worker started.");
    for (auto _ : State)
        Log.AddMsg(Msg);
    State.SetItemsProcessed(State.iterations());
}
BENCHMARK_CAPTURE(AddMsg, SystemClock, SystemClock::Instance());
const TFixedClock FixedClock;
BENCHMARK_CAPTURE(AddMsg, FixedClock, FixedClock);

struct TFullLog {
    TFullLog() {
        Fill(Log, FullLog);
        Log.SaveToFile(Path);
        Bytes = QFile(Path).size();
    }
    QTemporaryDir Folder;
    QString Path = Folder.filePath(QStringLiteral("full.log"));
    TRamLog Log{false, nullptr, false, FixedClock};
    qint64 Bytes = 0;
};

TFullLog& Full() {
    static TFullLog Instance;
    return Instance;
}

void SaveToFile(benchmark::State& State) {
    TFullLog& Log = Full(); // made outside the timing
    for (auto _ : State)
        Log.Log.SaveToFile(Log.Path);
    State.SetBytesProcessed(State.iterations() * Full().Bytes);
}
BENCHMARK(SaveToFile)->Unit(benchmark::kMillisecond)->UseRealTime();

void LoadFromFile(benchmark::State& State) {
    for (auto _ : State) {
        TRamLog Log(false, nullptr, false, FixedClock);
        benchmark::DoNotOptimize(Log.LoadFromFile(Full().Path));
        State.PauseTiming(); // freeing the lines is not part of loading
        Log.Lines->Clear();
        State.ResumeTiming();
    }
    State.SetBytesProcessed(State.iterations() * Full().Bytes);
}
BENCHMARK(LoadFromFile)->Unit(benchmark::kMillisecond)->UseRealTime();

// Resident memory in MB, with the memory freed so far given back first.
double ResidentMB() {
    malloc_trim(0);
    long Pages = 0;
    long Resident = 0;
    if (std::FILE* Statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(Statm, "%ld %ld", &Pages, &Resident) != 2)
            Resident = 0;
        std::fclose(Statm);
    }
    return static_cast<double>(Resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / 1e6;
}

// The resident memory a loaded log of a million lines of 40 characters takes, and what the
// same lines take held one string each, as they were before the lines were packed.
void MemoryOfFullLog(benchmark::State& State) {
    for (auto _ : State) {
        const double Before = ResidentMB();
        {
            TRamLog Log(false, nullptr, false, FixedClock);
            Log.LoadFromFile(Full().Path);
            State.counters["LoadedMB"] = ResidentMB() - Before;
            std::deque<RLogLine> OneStringEach;
            Log.Lines->ForEachLine([&](const RLogLine& Line) { OneStringEach.push_back(Line); });
            Log.Lines->Clear();
            // Copies share the text; detach them so each line owns its string as when loaded.
            for (RLogLine& Line : OneStringEach)
                Line.Msg = QString(Line.Msg.constData(), Line.Msg.size());
            State.counters["OneStringEachMB"] = ResidentMB() - Before;
        }
    }
}
BENCHMARK(MemoryOfFullLog)->Iterations(1)->Unit(benchmark::kMillisecond);

// The same number of bytes through a stdio buffer, one line's record (74 bytes) at a time.
constexpr size_t RecordSize = 74;

void PlainWrite(benchmark::State& State) {
    const std::vector<char> Record(RecordSize, 'x');
    const QByteArray Name = QFile::encodeName(Full().Folder.filePath(QStringLiteral("plain")));
    for (auto _ : State) {
        std::FILE* File = std::fopen(Name.constData(), "wb");
        for (qint64 Done = 0; Done < Full().Bytes; Done += RecordSize)
            std::fwrite(Record.data(), 1, RecordSize, File);
        std::fclose(File);
    }
    State.SetBytesProcessed(State.iterations() * Full().Bytes);
}
BENCHMARK(PlainWrite)->Unit(benchmark::kMillisecond)->UseRealTime();

void PlainRead(benchmark::State& State) {
    std::vector<char> Record(RecordSize);
    const QByteArray Name = QFile::encodeName(Full().Path);
    for (auto _ : State) {
        std::FILE* File = std::fopen(Name.constData(), "rb");
        while (std::fread(Record.data(), 1, RecordSize, File) == RecordSize)
            benchmark::DoNotOptimize(Record.data());
        std::fclose(File);
    }
    State.SetBytesProcessed(State.iterations() * Full().Bytes);
}
BENCHMARK(PlainRead)->Unit(benchmark::kMillisecond)->UseRealTime();

void CountFiltered(benchmark::State& State) {
    for (auto _ : State)
        benchmark::DoNotOptimize(Full().Log.Count(true, lvWarnings));
    State.SetItemsProcessed(State.iterations() * FullLog);
}
BENCHMARK(CountFiltered)->Unit(benchmark::kMillisecond);

// The last filtered row: the scan runs through the whole log.
void Row2FilteredRow(benchmark::State& State) {
    const int LastRow = Full().Log.Count(true, lvWarnings) - 1;
    for (auto _ : State)
        benchmark::DoNotOptimize(Full().Log.Lines->Row2FilteredRow(LastRow, lvWarnings));
    State.SetItemsProcessed(State.iterations() * FullLog);
}
BENCHMARK(Row2FilteredRow)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
