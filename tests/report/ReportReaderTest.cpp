// SPDX-License-Identifier: GPL-3.0-or-later
// A runner's JSON report read back as the window reads it: the history round
// trip, the summary in the window's words, and every malformed report refused
// with a message.
#include "report/ReportReader.h"
#include "platform/Exception.h"
#include "report/HtmlReport.h"
#include "report/RunMetrics.h"
#include "report/RunReport.h"
#include "report/Verdict.h"
#include "tests/report/TwoProcessorRun.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>
#include <csignal>
#include <gtest/gtest.h>
#include <limits>

namespace {

// A history of Frames frames a second apart; known readings but for every
// seventh temperature, Core 1's wrong results rising at frame 500.
TRunHistory History(std::size_t Frames) {
    // Two processors and one package, which the points and packages of every Append below must
    // match in number.
    TRunHistory history(2, 1);
    for (std::size_t frame = 0; frame < Frames; ++frame) {
        std::vector<TRunHistory::RPoint> points(2);
        for (std::size_t p = 0; p < 2; ++p) {
            // Loads of 0.5 and 0.75 tell the two processors apart, so lines swapped on the way
            // would show.
            points[p].Load = 0.5f + 0.25f * static_cast<float>(p);
            // The clock repeats every 50 frames, which ties a value to its frame: frame 3 has 3003
            // MHz.
            points[p].ClockMHz = 3000 + static_cast<float>(frame % 50);
            // A float holds 60.25 exactly, and it has one decimal more than the report keeps, so
            // the rounding can be seen.
            points[p].TempC = frame % 7 == 0 ? TRunHistory::Unknown : 60.25f;
            // The count is a running total: it steps from 0 to 2 at frame 500 and stays there.
            points[p].Errors = p == 0 && frame >= 500 ? 2 : 0;
        }
        const std::vector<TRunHistory::RPackagePoint> packages{{42.5f, 0}};
        // Times are milliseconds from the start of the run, so frame 3 is at 3000.
        history.Append(static_cast<std::int64_t>(frame) * 1000, points, packages);
    }
    return history;
}

// The verdict is made from the same options and result that are written, so the report agrees with
// itself. With a null History the report has no history key.
QByteArray Json(const TRunHistory* History = nullptr, const RReportOptions& Options = {}) {
    const RRunResult result = TwoProcessorRun();
    return RunReportJson(Options, result, RunVerdict(Options, result), History);
}

// The report as an object, for tests that compare or edit its keys.
QJsonObject ReportObject(const TRunHistory* History = nullptr) {
    return QJsonDocument::fromJson(Json(History)).object();
}

// Writes 1500 frames and reads them back. Point i of the result is frame 3 * i, and the checks
// below rest on that.
TEST(ReportReader, TheHistoryComesBackThinnedAsTheChartsAre) {
    const TRunHistory history = History(1500);
    const QByteArray json = Json(&history);
    const RLoadedReport loaded = ParseRunReport(json);
    ASSERT_NE(loaded.History, nullptr);
    // 1500 frames, one in three kept: 500 points, each at its frame's time.
    const std::vector<std::int64_t> times = loaded.History->Times();
    ASSERT_EQ(times.size(), 500u);
    // Point 1 is frame 3, and the last point, 499, is frame 1497.
    EXPECT_EQ(times[1], 3000);
    EXPECT_EQ(times.back(), 1497000);
    ASSERT_EQ(loaded.History->Processors(), 2u);
    const std::vector<TRunHistory::RPoint> first = loaded.History->Series(0);
    const std::vector<TRunHistory::RPoint> second = loaded.History->Series(1);
    EXPECT_FLOAT_EQ(first[1].Load, 0.5f);
    EXPECT_FLOAT_EQ(second[1].Load, 0.75f);
    // From frame 3: 3000 + 3 % 50.
    EXPECT_FLOAT_EQ(first[1].ClockMHz, 3003);
    // Frame 0 is a multiple of seven, so its temperature was never known. Unknown has to come back
    // as not-a-number rather than as a zero, which would look like a reading.
    EXPECT_TRUE(std::isnan(first[0].TempC)) << "unknown stays unknown";
    // Frame 3 had 60.25, which is written with one decimal as 60.3.
    EXPECT_FLOAT_EQ(first[1].TempC, 60.3f) << "a tenth of a degree is kept";
    // Point 166 is frame 498, before the rise at 500; point 167 is frame 501, after it.
    EXPECT_EQ(first[166].Errors, 0u);
    EXPECT_EQ(first[167].Errors, 2u);
    // The rise of the count is a marker on the graphs.
    ASSERT_FALSE(loaded.History->Events().empty());
    // The rise itself was at frame 500, which thinning dropped, so the marker sits on the first
    // kept frame that shows the new count, 501.
    EXPECT_EQ(loaded.History->Events().front().Ms, 501000);
    // This is the position in the history, not the processor's number, which is 4 in the report's
    // line for it.
    EXPECT_EQ(loaded.History->Events().front().Processor, 0);

    // A history of an odd number of frames, and of one.
    for (const std::size_t frames : {7u, 1u}) {
        // So few frames need no thinning, so each one must come back.
        const TRunHistory small = History(frames);
        const RLoadedReport read = ParseRunReport(Json(&small));
        ASSERT_NE(read.History, nullptr);
        EXPECT_EQ(read.History->Frames(), frames);
    }

    // The report's other keys are those of a report without a history.
    QJsonObject with = QJsonDocument::fromJson(json).object();
    ASSERT_TRUE(with.contains("history"));
    const QJsonObject lines = with["history"].toObject();
    EXPECT_EQ(lines["timesMs"].toArray().size(), 500);
    // A line in the report carries the number of its processor, taken from the run's result, since
    // the history itself knows only positions.
    EXPECT_EQ(lines["processors"].toArray()[0].toObject()["cpu"].toInt(), 4);
    EXPECT_EQ(lines["packages"].toArray()[0].toObject()["watts"].toArray()[0].toDouble(), 42.5);
    with.remove("history");
    QJsonObject without = ReportObject();
    for (QJsonObject* report : {&with, &without}) {
        // Each report is built from a run of its own, so the start and end times are kept out of
        // the comparison.
        report->remove("started");
        report->remove("ended");
    }
    EXPECT_EQ(with, without);
}

// Compares the whole text, so a change to any word, unit or line order of the summary shows here.
// The run and its options are the plain ones, without a history or a seed.
TEST(ReportReader, TheSummaryIsTheWindowsOwnNamingEachProcessor) {
    const RLoadedReport loaded = ParseRunReport(Json());
    EXPECT_EQ(loaded.History, nullptr) << "no history in the report";
    EXPECT_EQ(loaded.Summary.toStdString(),
              "Test run of 1:30: failed.\n"
              "Core 1 (cpu4): tested 1:30, Floating point, 2 errors, hottest 72 \u00b0C, clock "
              "2.80 GHz to 3.60 GHz.\n"
              "Core 2 (cpu6): tested 1:30, Floating point, 0 errors, hottest 72 \u00b0C, clock "
              "2.80 GHz to 3.60 GHz.");
    // Core 1's two errors and Core 2's none.
    EXPECT_EQ(loaded.Result.Errors(), 2u);
}

// A report written before the verdict's fields were: no wall time under test,
// level, crashes, machine check total or verdict words, and the words the
// runner then wrote for a run whose processors all stopped. It reads with the
// processor time as the wall time, the run's level, and the machine checks of
// its processors and of those it lists; its verdict is made again from them.
TEST(ReportReader, AReportOfBeforeTheVerdictReadsWithFallbacks) {
    // The report is first written in today's form from a run set up to need each fallback, and
    // then stripped of the newer keys.
    RRunResult result = TwoProcessorRun();
    result.End = TRunEnd::reStopped;
    // One processor stops on an error and the other at the temperature limit, so the end of the
    // run has two causes to be named together.
    result.Processors[0].StoppedOnError = true;
    result.Processors[1].StoppedAtC = 96;
    // Thirty seconds of processor time in a run of ninety: once the wall time is removed, the
    // reader has only this to go by, and the two cannot be confused.
    result.Processors[1].Workloads[0].Counts.BusyNs = 30'000'000'000;
    RMachineCheck elsewhere;
    // Processor 9 is not one of the tested ones, cpu4 and cpu6, so its check can be found only in
    // the hardware's list.
    elsewhere.Processor = 9;
    elsewhere.Kind = TMachineCheckKind::mkUncorrected;
    result.Hardware.FirstMachineChecks = {elsewhere};
    RReportOptions options;
    // The run's level has to differ from a default to prove that a processor without a level of
    // its own takes it from the options.
    options.Level = 70;
    options.DurationSeconds = 90;
    QJsonObject report =
        QJsonDocument::fromJson(RunReportJson(options, result, RunVerdict(options, result)))
            .object();
    report.remove("state");
    report["endedBy"] = "every processor stopped on error or at the temperature limit";
    QJsonArray processors = report["processors"].toArray();
    for (QJsonValueRef entry : processors) {
        // toObject gives a copy, so the stripped object has to be assigned back through the
        // reference into the array.
        QJsonObject processor = entry.toObject();
        for (const char* key :
             {"verdict", "secondsUnderTest", "processorShare", "level", "crashes"})
            processor.remove(key);
        entry = processor;
    }
    // The array is a copy too and replaces the one in the report; without this the removals would
    // be lost.
    report["processors"] = processors;
    QJsonObject hardware = report["hardware"].toObject();
    // Only the total goes. The list of first machine checks stays, and the reader has to count
    // from it.
    hardware.remove("machineChecks");
    report["hardware"] = hardware;

    const RLoadedReport loaded = ParseRunReport(QJsonDocument(report).toJson());
    EXPECT_EQ(loaded.Result.End, TRunEnd::reStopped);
    ASSERT_EQ(loaded.Result.Processors.size(), 2u);
    // 30,000,000,000 ns of processor time are 30,000 ms.
    EXPECT_EQ(loaded.Result.Processors[1].UnderTestMs(), 30'000);
    EXPECT_EQ(loaded.Result.Processors[1].Level, 70);
    EXPECT_EQ(loaded.Result.Processors[1].Crashes, 0u);
    // Counted from the single listed check on processor 9, as the total was removed.
    EXPECT_EQ(loaded.Result.Hardware.MachineChecks.Uncorrected, 1u);
    EXPECT_EQ(loaded.Options.DurationSeconds, 90);
    EXPECT_EQ(loaded.Verdict.State, TRunState::rsFailed);
    EXPECT_TRUE(loaded.Verdict.HardwareFailed) << "the check on cpu9, listed";
    // The old sentence names both causes at once, and the verdict made again has to arrive at the
    // same pair.
    EXPECT_EQ(loaded.Verdict.EndedBy, TEndedBy::ebStoppedOnErrorOrAtLimit);
    EXPECT_EQ(loaded.Verdict.Processors,
              (std::vector{TProcessorVerdict::pvFailed, TProcessorVerdict::pvStoppedAtLimit}));
    EXPECT_TRUE(loaded.Summary.contains("Core 2 (cpu6): tested 0:30, Floating point, 0 errors, "
                                        "stopped at the temperature limit (96 \u00b0C)"))
        << loaded.Summary.toStdString();
    // The check on processor 9 belongs to no tested processor's line, so it gets a closing line of
    // its own.
    EXPECT_TRUE(loaded.Summary.endsWith("\nOther processors: 1 uncorrected machine check."))
        << loaded.Summary.toStdString();
}

// Each malformed report is refused with a message naming what is wrong.
// Values each in range whose product is not: a rate at its highest over the
// longest time gives more work than a count holds, which reads as the most
// there can be (the sanitizers catch a conversion out of range).
TEST(ReportReader, TheWorkOfTheHighestRateOverTheLongestTimeIsBounded) {
    QJsonObject report = QJsonDocument::fromJson(Json()).object();
    QJsonArray processors = report["processors"].toArray();
    // Every level taken out of the report is a copy, so after the edit each is put back into the
    // one around it, from the inside out.
    QJsonObject first = processors[0].toObject();
    QJsonArray workloads = first["workloads"].toArray();
    QJsonObject workload = workloads[0].toObject();
    // The product is 1e21, while a 64-bit count ends near 1.8e19, so the reader has to limit it
    // before converting.
    workload["rate"] = 1e12;
    workload["secondsTested"] = 1e9;
    workloads[0] = workload;
    first["workloads"] = workloads;
    processors[0] = first;
    report["processors"] = processors;
    const RLoadedReport loaded = ParseRunReport(QJsonDocument(report).toJson());
    EXPECT_EQ(loaded.Result.Processors[0].Workloads[0].Counts.Work,
              std::numeric_limits<std::uint64_t>::max());
}

// A worker that crashed or hung is in every output: the JSON gives each one
// with what ended it, the HTML lists them, the metrics count them, and a
// report read back sums them up as the window does.
TEST(ReportReader, CrashesAndHangsGoThroughEveryOutputAndBack) {
    RRunResult result = TwoProcessorRun();
    RProcessorResult& first = result.Processors[0];
    // Core 1's two wrong results are cleared so that the crash is all that counts against it and
    // its verdict can be "crashed".
    first.Workloads[0].Counts.Errors = 0;
    first.Crashes = 1;
    // The leading false marks a crash rather than a hang. The fault address is 0x10, the
    // instruction 0x4000, and the last number, 12,000 ms, is how far into the test it came.
    first.CrashDetails = {{false, {SIGSEGV, 0, 0x10, 0x4000, 0}, 1772359212000, 12'000}};
    RProcessorResult& second = result.Processors[1];
    second.Crashes = 1;
    // A hang has no signal to report, so that part stays empty.
    second.CrashDetails = {{true, {}, 1772359230000, 30'000}};
    const RReportOptions options;
    const RVerdict verdict = RunVerdict(options, result);

    const QJsonObject report =
        QJsonDocument::fromJson(RunReportJson(options, result, verdict)).object();
    const QJsonArray processors = report["processors"].toArray();
    // The first crash of the first processor, followed through each of its keys below.
    const QJsonObject crash = processors[0].toObject()["crashDetails"].toArray()[0].toObject();
    EXPECT_EQ(crash["kind"].toString(), "crashed");
    EXPECT_EQ(crash["cause"].toString(), "SIGSEGV");
    EXPECT_EQ(crash["signal"].toString(), "SIGSEGV");
    // Addresses are written as text with all sixteen hexadecimal digits, which also keeps values
    // that a JSON number could not hold exactly.
    EXPECT_EQ(crash["address"].toString(), "0x0000000000000010");
    EXPECT_EQ(crash["instruction"].toString(), "0x0000000000004000");
    // No sending process was recorded, which the report gives as null rather than as process 0.
    EXPECT_TRUE(crash["sentBy"].isNull());
    EXPECT_EQ(crash["secondsIn"].toDouble(), 12.0);
    EXPECT_EQ(processors[1].toObject()["crashDetails"].toArray()[0].toObject()["kind"].toString(),
              "hung");
    EXPECT_EQ(processors[0].toObject()["verdict"].toString(), "crashed");

    // An empty history is enough here: the crash table comes from the result, not from the graphs.
    const QString html =
        QString::fromUtf8(RunReportHtml(options, result, verdict, TRunHistory(2, 0)));
    EXPECT_TRUE(html.contains("<h2>Crashes and hangs</h2>"));
    // The two cells are matched side by side, so the cause and its address have to stand in the
    // same row.
    EXPECT_TRUE(html.contains("<td>SIGSEGV</td><td>0x0000000000000010</td>")) << html.toStdString();
    EXPECT_TRUE(html.contains("<td>hung</td>"));
    const QString metrics = QString::fromUtf8(RunMetricsText(result, verdict));
    // The label holds the processor's number, 4, and the newline after the value makes sure that
    // the count is 1 and not merely starts with it.
    EXPECT_TRUE(
        metrics.contains("pyrolane_processor_crashes_total{cpu=\"4\",core=\"Core 1 (cpu4)\"} 1\n"))
        << metrics.toStdString();

    const RLoadedReport loaded = ParseRunReport(RunReportJson(options, result, verdict));
    // The whole verdict has to survive the trip, not just the state of the run.
    EXPECT_EQ(loaded.Verdict, verdict);
    EXPECT_TRUE(loaded.Summary.contains("Core 1 (cpu4): tested 1:30, Floating point, 0 errors, "
                                        "crashed (SIGSEGV)"))
        << loaded.Summary.toStdString();
    EXPECT_TRUE(loaded.Summary.contains(", hung")) << loaded.Summary.toStdString();
}

// The seed goes with the run and with every wrong result, exactly also past a
// double's whole numbers; the summary tells how to run its data again.
TEST(ReportReader, TheSeedGoesWithTheRunAndEveryWrongResult) {
    // The second seed is the largest 64-bit number. A double holds whole numbers exactly only up
    // to 2 to the power of 53, so this one would be rounded if it were written as a plain JSON
    // number.
    for (const std::uint64_t seed : {std::uint64_t{1234}, std::uint64_t{18446744073709551615u}}) {
        SCOPED_TRACE(seed);
        RRunResult result = TwoProcessorRun();
        result.Seed = seed;
        // One wrong result, in batch 77, to give the report an entry that has to repeat the seed.
        result.Processors[0].Workloads[0].Details = {
            {1772359212000, TWorkload::wlFloat, TInstructionSet::isAvx2Fma, 77, 0, 1, 3}};
        const RReportOptions options;
        const RVerdict verdict = RunVerdict(options, result);
        const QByteArray json = RunReportJson(options, result, verdict);
        const QJsonObject report = QJsonDocument::fromJson(json).object();
        const QJsonValue written = report["seed"];
        // The seed may be a number or a text of digits; either form is turned back into the full
        // 64 bits before comparing.
        EXPECT_EQ(written.isDouble() ? static_cast<std::uint64_t>(written.toDouble())
                                     : written.toString().toULongLong(),
                  seed);
        const QJsonObject error = report["processors"][0]["firstErrors"][0].toObject();
        // Compared as JSON values, so the entry must use the same form as the run, not only the
        // same number.
        EXPECT_EQ(error["seed"], written);
        EXPECT_EQ(error["batch"].toDouble(), 77.0);

        const RLoadedReport loaded = ParseRunReport(json);
        EXPECT_EQ(loaded.Result.Seed, seed);
        // The single argument fills both places marked %1, the seed named and the option to type.
        EXPECT_TRUE(loaded.Summary.endsWith(
            QStringLiteral("\nSeed %1: --seed %1 runs the same data again.").arg(seed)))
            << loaded.Summary.toStdString();
        EXPECT_TRUE(QString::fromUtf8(RunReportHtml(options, result, verdict, TRunHistory(2, 0)))
                        .contains(QStringLiteral("<th>Seed</th><td>%1</td>").arg(seed)));
    }
    // A run without a seed must neither gain one on reading nor get the line about running its
    // data again.
    const RLoadedReport unseeded = ParseRunReport(Json());
    EXPECT_FALSE(unseeded.Result.Seed);
    EXPECT_FALSE(unseeded.Summary.contains("Seed"));
}

// Takes one good report, spoils one thing per case and expects the reader to throw with the path
// of the spoilt value in its message.
TEST(ReportReader, AMalformedReportIsRefusedWithAMessage) {
    // Ten frames leave room for the edits below at fixed positions such as the time at index 3.
    const TRunHistory history = History(10);
    const QJsonObject good = QJsonDocument::fromJson(Json(&history)).object();
    // Works on a copy, so each case has its own fault alone and none carries over to the next.
    const auto changed = [&](const std::function<void(QJsonObject&)>& Change) {
        QJsonObject report = good;
        Change(report);
        return QJsonDocument(report).toJson();
    };
    // Sets a key of the first processor, or removes it when the value is Undefined.
    const auto inProcessor = [&](const char* Key, const QJsonValue& Value) {
        return changed([&](QJsonObject& report) {
            QJsonArray processors = report["processors"].toArray();
            QJsonObject first = processors[0].toObject();
            if (Value.isUndefined())
                first.remove(Key);
            else
                first[Key] = Value;
            processors[0] = first;
            report["processors"] = processors;
        });
    };
    // Edits the history object and puts it back, on top of the copy that changed makes.
    const auto inHistory = [&](const std::function<void(QJsonObject&)>& Change) {
        return changed([&](QJsonObject& report) {
            QJsonObject lines = report["history"].toObject();
            Change(lines);
            report["history"] = lines;
        });
    };
    const struct {
        const char* Case;
        QByteArray Bytes;
        // Only a part of the message has to match, so the range cases can stop at "from 0 to"
        // without repeating the upper limit.
        const char* Says;
    } cases[] = {
        {"empty", "", "is not JSON"},
        {"not JSON", "pyrolane", "is not JSON"},
        {"a list", "[1, 2]", "is not a JSON object"},
        {"cut short", Json().left(300), "is not JSON"},
        {"another program", changed([](QJsonObject& r) { r["program"] = "other"; }),
         "report.program is not pyrolane-run"},
        {"no processors", changed([](QJsonObject& r) { r.remove("processors"); }),
         "report.processors is missing"},
        {"processors not a list", changed([](QJsonObject& r) { r["processors"] = 3; }),
         "report.processors is not a list"},
        {"complete as text", changed([](QJsonObject& r) { r["complete"] = "yes"; }),
         "report.complete is not true or false"},
        {"an end of other words", changed([](QJsonObject& r) { r["endedBy"] = "boredom"; }),
         "report.endedBy is not a way a run ends"},
        {"no options", changed([](QJsonObject& r) { r.remove("options"); }),
         "report.options is missing"},
        {"no duration's value", changed([](QJsonObject& r) {
             QJsonObject options = r["options"].toObject();
             // The options stay in place without this one key, so the message has to name the key
             // and not the whole object.
             options.remove("durationSeconds");
             r["options"] = options;
         }),
         "options.durationSeconds is missing"},
        {"a level above all", inProcessor("level", 130),
         "processors[0].level is not from 1 to 100"},
        {"crashes as text", inProcessor("crashes", "once"),
         "processors[0].crashes is not a number"},
        {"a bad time", changed([](QJsonObject& r) { r["started"] = "yesterday"; }),
         "report.started is not a time"},
        {"ended before it started",
         changed([](QJsonObject& r) { r["ended"] = "2000-01-01T00:00:00.000Z"; }),
         "report.ended is before the start"},
        {"cpu as text", inProcessor("cpu", "four"), "processors[0].cpu is not a number"},
        {"cpu negative", inProcessor("cpu", -1), "processors[0].cpu is not from 0 to"},
        {"name missing", inProcessor("name", QJsonValue::Undefined),
         "processors[0].name is missing"},
        {"an unknown workload",
         inProcessor("workloads", QJsonArray{QJsonObject{{"workload", "dance"}}}),
         "processors[0].workloads[0].workload is not a workload"},
        {"a fractional count",
         inProcessor("machineChecks", QJsonObject{{"corrected", 0.5}, {"uncorrected", 0}}),
         "processors[0].machineChecks.corrected is not a whole number"},
        {"a huge count",
         inProcessor("machineChecks", QJsonObject{{"corrected", 1e300}, {"uncorrected", 0}}),
         "processors[0].machineChecks.corrected is not from 0 to"},
        {"no hardware", changed([](QJsonObject& r) { r.remove("hardware"); }),
         "report.hardware is missing"},
        {"history times not rising", inHistory([](QJsonObject& h) {
             QJsonArray times = h["timesMs"].toArray();
             // The time before it, at index 2, is later than 0, so the order breaks at exactly
             // this entry.
             times[3] = 0;
             h["timesMs"] = times;
         }),
         "history.timesMs[3] is not later than the time before"},
        {"a line short of the times", inHistory([](QJsonObject& h) {
             QJsonArray lines = h["processors"].toArray();
             QJsonObject line = lines[1].toObject();
             QJsonArray load = line["load"].toArray();
             // The second processor's load becomes one value shorter than the list of times, which
             // is left as it was.
             load.removeLast();
             line["load"] = load;
             lines[1] = line;
             h["processors"] = lines;
         }),
         "history.processors[1].load does not have a value per time"},
        {"a load above all", inHistory([](QJsonObject& h) {
             QJsonArray lines = h["processors"].toArray();
             QJsonObject line = lines[0].toObject();
             QJsonArray load = line["load"].toArray();
             // Load is a share of the processor from 0 to 1, so 7 is out of range while still
             // being a number.
             load[2] = 7;
             line["load"] = load;
             lines[0] = line;
             h["processors"] = lines;
         }),
         "history.processors[0].load[2] is not from 0 to 1"},
        {"a line too few", inHistory([](QJsonObject& h) {
             QJsonArray lines = h["processors"].toArray();
             // The report still has two processors but now only one line for them.
             lines.removeLast();
             h["processors"] = lines;
         }),
         "history.processors does not have a line per processor"},
        {"a history longer than any report's", inHistory([](QJsonObject& h) {
             QJsonArray times;
             // The 5000 times rise by one each, so they are in order and only their number is
             // wrong. The processors' lines no longer fit them either, so the number must be
             // checked before the lines are.
             for (int i = 0; i < 5000; ++i)
                 times.append(i);
             h["timesMs"] = times;
         }),
         "history.timesMs has more than 4096 entries"},
        {"huge", QByteArray(MaxReportBytes + 1, ' '), "is bigger than 64 MB"},
    };
    for (const auto& c : cases) {
        try {
            // Reaching the next line means that nothing was thrown, which fails the case but lets
            // the others run.
            ParseRunReport(c.Bytes);
            ADD_FAILURE() << c.Case << ": read as a report";
        } catch (const Exception& error) {
            // The opening words are common to all refusals; the rest differs from case to case and
            // is checked separately.
            EXPECT_TRUE(error.Message().startsWith("Not a report of pyrolane-run: "))
                << c.Case << ": " << error.what();
            EXPECT_TRUE(error.Message().contains(c.Says)) << c.Case << ": " << error.what();
        }
    }
}

} // namespace
