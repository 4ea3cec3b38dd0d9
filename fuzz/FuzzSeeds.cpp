// SPDX-License-Identifier: GPL-3.0-or-later
// Writes the seed corpora of the fuzz targets with the real writers: RAM log files for the log
// target, and for the stream target one input that runs every reader over well-formed data.
#include "fuzz/StreamOps.h"
#include "log/RamLog.h"
#include "report/RunReport.h"
#include "report/Verdict.h"
#include "settings/IniFileEx.h"
#include "streams/VellBuffStream2.h"

#include <QDir>
#include <QFile>
#include <cstdio>

namespace {

// Fills a corpus folder with well-formed inputs, so that fuzzing starts from data the readers
// accept. The main function creates one subfolder per target before it runs the writers, which
// take a path and expect its folder to exist. Logs, settings and the report go through the
// program's own classes, while the stream program pairs each operation byte with the operands that
// Run in fuzz/StreamFuzz.cpp reads for it. That pairing ties the two files together: a change to
// an operation there needs the same change here. The fixed clock keeps the time stamps of the log
// lines equal from run to run.
class TFixedClock final : public IClock {
public:
    TDateTime Now() const override { return 45000.5; }
    std::chrono::nanoseconds Steady() const override { return {}; }
};

// Folder is put directly before each name, so it may end in a file name prefix: "ramlog/seed-"
// gives "ramlog/seed-empty.bin". The log is saved once before the first line is added and again
// after the last.
void WriteLogs(const QString& Folder) {
    const TFixedClock Clock;
    TRamLog Log(false, nullptr, false, Clock);
    Log.SaveToFile(Folder + "empty.bin");
    Log.AddDebug(QStringLiteral("debug"));
    // The texts cover the three cases of TAbstractLogLines::Store: "debug" is ASCII, U+00E9 still
    // fits one byte, and the emoji below needs UTF-16. The error line adds an empty text.
    Log.AddWarn(QStringLiteral("warning \u00e9"));
    Log.AddError(QString());
    Log.AddMsg(QStringLiteral("green"), 0x00FF00);
    Log.AddBold(QStringLiteral("bold \U0001F600"));
    Log.SaveToFile(Folder + "lines.bin");

    // Put together call by call instead of by SaveToFile, to get a header with version 2.
    auto Old = TVellBuffStream2::CreateWrite(Folder + "version2.bin");
    Old.WriteHeader("TRamLog", 2);
    Old.WriteInteger(0);
    Old.WritePaddingDef();
}

// Every operation but the Count marker appears once. The comma operator guarantees that the
// operation byte is written before its operands.
void WriteProgram(const QString& FileName) {
    auto S = TVellBuffStream2::CreateWrite(FileName);
    // WriteHeader called through the base class is the first-generation one, which the Header1
    // group below needs.
    TVellBuffStream& First = S;
    const auto Op = [&](TStreamOp Operation) { S.WriteByte(static_cast<quint8>(Operation)); };
    Op(TStreamOp::Boolean), S.WriteBoolean(true);
    Op(TStreamOp::Byte), S.WriteByte(7);
    Op(TStreamOp::ShortInt), S.WriteShortInt(-7);
    Op(TStreamOp::SmallInt), S.WriteSmallInt(-700);
    Op(TStreamOp::Word), S.WriteWord(700);
    Op(TStreamOp::Cardinal), S.WriteCardinal(70000);
    Op(TStreamOp::Integer), S.WriteInteger(-70000);
    Op(TStreamOp::Int64), S.WriteInt64(-7000000000);
    Op(TStreamOp::UInt64), S.WriteUInt64(7000000000);
    Op(TStreamOp::Single), S.WriteSingle(1.5f);
    Op(TStreamOp::Double), S.WriteDouble(2.5);
    Op(TStreamOp::Date), S.WriteDate(45000.5);
    // The plain writers supply the bytes that the Rev readers consume.
    Op(TStreamOp::RevWord), S.WriteWord(0x0102);
    Op(TStreamOp::RevCardinal), S.WriteCardinal(0x01020304);
    Op(TStreamOp::RevInteger), S.WriteInteger(-2);
    Op(TStreamOp::String), S.WriteString(QStringLiteral("caf\u00e9"));
    Op(TStreamOp::StringA), S.WriteStringA("bytes");
    // Run reads the length as a separate integer, so the text follows without a length of its own.
    Op(TStreamOp::StringOfLen), S.WriteInteger(3), S.WriteStringNoLen(QStringLiteral("abc"));
    // The length is 2 for a single character because U+00E9 takes two bytes in UTF-8.
    Op(TStreamOp::CharsOfLen), S.WriteInteger(2), S.WriteStringNoLen(QStringLiteral("\u00e9"));
    Op(TStreamOp::StringAOfLen), S.WriteInteger(2), S.PushData("xy");
    Op(TStreamOp::StringAR), S.WriteInteger(2), S.PushData("xy");
    Op(TStreamOp::CharsA), S.WriteInteger(2), S.PushData("xy");
    Op(TStreamOp::Strings), S.WriteStrings({QStringLiteral("one"), QStringLiteral("two")});
    Op(TStreamOp::Enter), S.WriteEnter();
    Op(TStreamOp::ByteChunk), S.WriteByteChunk("\x01\x02\x03");
    Op(TStreamOp::Header2), S.WriteHeader("TRamLog", 3);
    Op(TStreamOp::HeaderVersion2), S.WriteHeader("TRamLog", 3);
    Op(TStreamOp::PaddingE), S.WriteInteger(100), S.WritePaddingDef();
    // Both threes must agree: the first is the argument Run passes to ReadPadding, the second the
    // padding really written.
    Op(TStreamOp::Padding), S.WriteInteger(3), S.WritePadding(3);
    Op(TStreamOp::CheckPoint), S.WriteCheckPoint("A");
    Op(TStreamOp::CheckPointE), S.WriteCheckPoint("A");
    // These two letters must equal the MagicNo that the stream target sets and the argument it
    // gives ReadMagicNo.
    Op(TStreamOp::MagicNo), S.PushData("MG");
    Op(TStreamOp::MagicVer), S.PushData("MG"), S.WriteWord(1);
    Op(TStreamOp::Header1), First.WriteHeader("AB", 1);
    Op(TStreamOp::HeaderStrict1), First.WriteHeader("AB", 1);
    Op(TStreamOp::HeaderVersion1), First.WriteHeader("AB", 1);
    Op(TStreamOp::HeaderTry1), First.WriteHeader("AB", 1);
    Op(TStreamOp::WholeViews);
    // A seek to 0 leads back to the first operation, so anything written after it would not be
    // reached. One pass has 39 operations, so the target's limit of 1000 leaves room for 25 passes
    // and 25 operations more.
    Op(TStreamOp::Seek), S.WriteCardinal(0);
}

// A settings file as the program writes it: the application's section, a form's placement
// and font, and a few hand-edited oddities.
void WriteSettings(const QString& FileName) {
    TIniFileEx App("AppData Settings", FileName);
    App.Write("AutoStartUp", true);
    App.Write("HideHint", qint32{4000});
    App.Write("Opacity", 2.5);
    App.WriteDate("LastRun", 45000.0);
    TIniFileEx Form("MainForm", FileName);
    Form.Write("Top", qint32{-120});
    Form.Write("FormFont", FontStruct{"Tahoma", 9, fsItalic, -16777208});
    // Wrapped in QString because a bare literal is a pointer, and C++ prefers converting a pointer
    // to bool over converting it to a class.
    Form.Write("Hex", QString("$1F"));
    Form.Write("Shape1", QString("clRed"));
    // Appending keeps the sections written above. The added text mixes line endings, pads names
    // with spaces, has a line without "=" and opens MainForm a second time with another Top.
    QFile file(FileName);
    if (file.open(QIODevice::Append))
        file.write("; comment\r\n[ Spaced ]\r\n Key = value \r\nbroken line\n[MainForm]\nTop=1\n");
}

// A report as the runner writes it: two processors, one with a wrong result in
// full, a machine check, a stop at the temperature limit and a short history.
void WriteReport(const QString& FileName) {
    RReportOptions options;
    options.Cpus = {0, 1};
    options.Workload = TWorkload::wlFloat;
    options.DurationSeconds = 60;
    options.MaxTempC = 95;
    RRunResult result;
    result.Started = QDateTime::fromString("2026-03-01T10:00:00.000Z", Qt::ISODateWithMs);
    result.Ended = result.Started.addSecs(60);
    result.End = TRunEnd::reDuration;
    for (const int cpu : {0, 1}) {
        RProcessorResult processor;
        processor.Cpu = cpu;
        processor.Name = QStringLiteral("Core %1 (cpu%2)").arg(cpu + 1).arg(cpu);
        processor.Workload = TWorkload::wlFloat;
        processor.TestedMs = 60'000;
        RWorkloadResult workload{TWorkload::wlFloat, {1000, 0, 5000, 30'000'000'000}, {}};
        // The error count and the list of details are kept in step: one error, one detail.
        if (cpu == 0) {
            workload.Counts.Errors = 1;
            workload.Details.push_back(
                {1772359200000, TWorkload::wlFloat, TInstructionSet::isSse2, 7, 0, 1, 3});
            processor.MachineChecks = {1, 0};
        } else {
            processor.StoppedAtC = 96.5;
        }
        // The vector takes a copy, so the workload must be complete by now.
        processor.Workloads.push_back(workload);
        result.Processors.push_back(processor);
    }
    // Equals the sum over the processors: one from cpu 0, none from cpu 1.
    result.Hardware.MachineChecks = {1, 0};
    // Two processors and one package, the sizes of the two vectors given to Append. The loop adds
    // six points, from 0 to 2500 ms.
    TRunHistory history(2, 1);
    for (std::int64_t ms = 0; ms < 3000; ms += 500)
        history.Append(ms, std::vector<TRunHistory::RPoint>(2, {0.5f, 3000, 70, 1}),
                       std::vector<TRunHistory::RPackagePoint>(1, {120, 2}));
    // The verdict comes from the same options and result that are written, because the report
    // target traps when a loaded verdict differs from the one it works out itself.
    QFile file(FileName);
    if (file.open(QIODevice::WriteOnly))
        file.write(RunReportJson(options, result, RunVerdict(options, result), &history));
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
        return 2;
    }
    const QString Root = QString::fromLocal8Bit(argv[1]) + '/';
    // mkpath also succeeds for a folder that exists, so the seeds can be written again over an
    // earlier set.
    if (!QDir().mkpath(Root + "ramlog") || !QDir().mkpath(Root + "stream") ||
        !QDir().mkpath(Root + "settings") || !QDir().mkpath(Root + "report"))
        return 1;
    WriteReport(Root + "report/seed-report.json");
    WriteSettings(Root + "settings/seed-Pyrolane.ini");
    WriteLogs(Root + "ramlog/seed-");
    // The same logs serve the stream target, which takes their bytes as operations.
    WriteLogs(Root + "stream/log-");
    WriteProgram(Root + "stream/seed-program.bin");
    return 0;
}
