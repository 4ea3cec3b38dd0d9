// SPDX-License-Identifier: GPL-3.0-or-later
#include "runner/RunOptions.h"
#include "platform/Exception.h"
#include "report/RunReport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace {

const std::vector<int> Allowed{0, 1, 2, 3, 4, 5, 7}; // 6 is offline

TEST(RunOptions, TheFullCommandLine) {
    const RRunOptions options = ParseRunOptions(
        {"--cpus", "0,2-5", "--workload", "float", "--duration", "30m", "--level=70",
         "--stop-on-error", "--report", "run.json", "--cycle", "2m", "--all-threads", "--max-temp",
         "95", "--ignore-corrected-errors", "--html", "run.html", "--metrics=run.prom"},
        Allowed);
    EXPECT_EQ(options.Cpus, (std::vector<int>{0, 2, 3, 4, 5}));
    EXPECT_EQ(options.Workload, TWorkload::wlFloat);
    EXPECT_EQ(options.DurationSeconds, 1800.0);
    EXPECT_EQ(options.Level, 70);
    EXPECT_TRUE(options.StopOnError);
    EXPECT_EQ(options.ReportPath, "run.json");
    EXPECT_EQ(options.HtmlPath, "run.html");
    EXPECT_EQ(options.MetricsPath, "run.prom");
    EXPECT_EQ(options.CycleSeconds, 120.0);
    EXPECT_EQ(options.CycleThreads, TCycleThreads::ctAllThreads);
    EXPECT_EQ(options.MaxTempC, 95);
    EXPECT_EQ(options.Corrected, TCorrectedErrors::ceIgnore);
    EXPECT_EQ(options.Inject.Every, 0u);
}

TEST(RunOptions, DefaultsAndInjector) {
    const RRunOptions options = ParseRunOptions({}, Allowed, QStringLiteral("7:1000"));
    EXPECT_EQ(options.Cpus, Allowed);
    EXPECT_EQ(options.Workload, TWorkload::wlSpin);
    EXPECT_EQ(options.Level, 100);
    EXPECT_FALSE(options.DurationSeconds);
    EXPECT_FALSE(options.MaxTempC);
    EXPECT_EQ(options.Corrected, TCorrectedErrors::ceFail);
    EXPECT_EQ(options.Inject.Cpu, 7);
    EXPECT_EQ(options.Inject.Every, 1000u);
    EXPECT_TRUE(ParseRunOptions({"--level", "5", "--help"}, Allowed).Help)
        << "help wins over a bad option";
    EXPECT_TRUE(ParseRunOptions({"--level", "5", "-h"}, Allowed).Help);
    EXPECT_TRUE(ParseRunOptions({"--level", "5", "--version"}, Allowed).Version);
    EXPECT_TRUE(RunVersionText().startsWith("pyrolane-run 1."));
    EXPECT_FALSE(ParseRunOptions({}, Allowed).CheckOnly);
    const RRunOptions checked = ParseRunOptions({"--check-options", "--level", "50"}, Allowed);
    EXPECT_TRUE(checked.CheckOnly);
    EXPECT_EQ(checked.Level, 50);
}

TEST(RunOptions, ProcessorListsAndDurations) {
    EXPECT_EQ(ParseProcessorList("5,1-2,2", Allowed), (std::vector<int>{1, 2, 5}));
    EXPECT_EQ(ParseProcessorList("7", Allowed), (std::vector<int>{7}));
    EXPECT_EQ(ParseDuration("90", "--duration"), 90);
    EXPECT_EQ(ParseDuration("1.5m", "--duration"), 90);
    EXPECT_EQ(ParseDuration("2h", "--duration"), 7200);
    EXPECT_EQ(ParseDuration("1d", "--duration"), 86400);
    EXPECT_EQ(ParseDuration("0.5s", "--duration"), 0.5);
    EXPECT_EQ(ParseDuration("1h30m", "--duration"), 5400);
    EXPECT_EQ(ParseDuration("2d12h", "--duration"), 216000);
    EXPECT_EQ(ParseDuration("1m30.5s", "--duration"), 90.5);
}

// Every bad input is refused with a message that names what was wrong.
TEST(RunOptions, BadInputNamed) {
    struct RCase {
        QStringList Args;
        const char* Inject;
        const char* Message;
    };
    const RCase cases[] = {
        {{"--bogus"}, nullptr, "--bogus: unknown option"},
        {{"--cpus"}, nullptr, "--cpus: a value is missing"},
        {{"--report", "--stop-on-error"}, nullptr, "--report: a value is missing"},
        {{"--duration", "--cycle", "1m"}, nullptr, "--duration: a value is missing"},
        {{"--cpus", "6"}, nullptr, "--cpus: processor 6 does not exist, is offline"},
        {{"--cpus", "3-9"}, nullptr, "processor 6"},
        {{"--cpus", "8"}, nullptr, "processor 8 does not exist"},
        {{"--cpus", "2-1"}, nullptr, "--cpus: '2-1' is not"},
        {{"--cpus", "1,,2"}, nullptr, "--cpus: '' is not a whole number"},
        {{"--cpus", "-1"}, nullptr, "--cpus"},
        {{"--cpus", "0-2000000000"}, nullptr, "too long a range"},
        {{"--workload", "fft"}, nullptr, "--workload: 'fft' is not"},
        {{"--level", "55"}, nullptr, "--level: 55 is not 10 to 100"},
        {{"--level", "0"}, nullptr, "--level: 0"},
        {{"--level", "110"}, nullptr, "--level: 110"},
        {{"--level", "ten"}, nullptr, "--level: 'ten' is not a whole number"},
        {{"--duration", "0"}, nullptr, "--duration: '0' is not above zero"},
        {{"--duration", "-5m"}, nullptr, "--duration: '-5m' is not above zero"},
        {{"--duration", "5x"}, nullptr, "--duration: '5x' is not a duration"},
        {{"--duration", "30m1h"}, nullptr, "--duration: '30m1h' is not a duration"},
        {{"--duration", "1h1h"}, nullptr, "--duration: '1h1h' is not a duration"},
        {{"--duration", "1h30"}, nullptr, "--duration: '1h30' is not a duration"},
        {{"--duration", "1h 30m"}, nullptr, "--duration: '1h 30m' is not a duration"},
        {{"--duration", "h"}, nullptr, "--duration: 'h' is not a duration"},
        {{"--duration", "--5m"}, nullptr, "--duration: a value is missing"},
        {{"--duration=--5m"}, nullptr, "--duration: '--5m' is not a duration"},
        {{"--duration", "nan"}, nullptr, "--duration"},
        {{"--duration", "1e300"}, nullptr, "longer than a year"},
        {{"--report", ""}, nullptr, "--report: the file name is empty"},
        {{"--html="}, nullptr, "--html: the file name is empty"},
        {{"--metrics", "--html", "a.html"}, nullptr, "--metrics: a value is missing"},
        {{"--level", "50", "--level", "60"}, nullptr, "--level: given twice"},
        {{"--stop-on-error=yes"}, nullptr, "--stop-on-error: takes no value"},
        {{"--all-threads"}, nullptr, "--all-threads: only goes with --cycle"},
        {{"--cycle", "0"}, nullptr, "--cycle: '0' is not above zero"},
        {{"--check-options", "--cpus", "6"}, nullptr, "--cpus: processor 6"},
        {{"--check-options=no"}, nullptr, "--check-options: takes no value"},
        {{"--max-temp", "49"}, nullptr, "--max-temp: 49 is not 50 to 110"},
        {{"--max-temp", "111"}, nullptr, "--max-temp: 111 is not 50 to 110"},
        {{"--max-temp", "hot"}, nullptr, "--max-temp: 'hot' is not a whole number"},
        {{"--ignore-corrected-errors=1"}, nullptr, "--ignore-corrected-errors: takes no value"},
        {{}, "6:10", "PYROLANE_INJECT_FAULT: processor 6 cannot be tested"},
        {{}, "1:0", "PYROLANE_INJECT_FAULT: every 0"},
        {{}, "1", "PYROLANE_INJECT_FAULT: '1' is not processor:every"},
    };
    for (const RCase& c : cases) {
        const auto inject =
            c.Inject ? std::optional<QString>(QString::fromLatin1(c.Inject)) : std::nullopt;
        try {
            ParseRunOptions(c.Args, Allowed, inject);
            ADD_FAILURE() << "accepted: " << c.Args.join(' ').toStdString();
        } catch (const Exception& error) {
            EXPECT_TRUE(error.Message().contains(QString::fromLatin1(c.Message)))
                << c.Args.join(' ').toStdString() << " gave: " << error.what();
        }
    }
}

TEST(RunReport, LogBesideTheReport) {
    EXPECT_EQ(LogPathFor("/data/run.json"), "/data/run.ramlog");
    EXPECT_EQ(LogPathFor("/data/run.JSON"), "/data/run.ramlog");
    EXPECT_EQ(LogPathFor("/data/run"), "/data/run.ramlog");
}

// Exact counts per workload, with the kept details apart from the rest; a
// processor that only spun says its results were not checked.
TEST(RunReport, CountsPerWorkloadAndWhatWasChecked) {
    RStressError error;
    error.Workload = TWorkload::wlInteger;
    error.Batch = 41;
    error.Expected = 0xFF;
    error.Got = 0xFE;
    RRunResult result;
    result.EndedBy = "signal";
    result.Complete = false;
    RProcessorResult checked;
    checked.Cpu = 2;
    checked.Name = "Core 3 (cpu2)";
    checked.Workloads = {{TWorkload::wlInteger, {100, 70, 2'000'000'000, 1'000'000'000}, {error}},
                         {TWorkload::wlFloat, {5, 0, 40'000'000'000, 2'000'000'000}, {}}};
    RProcessorResult spun;
    spun.Cpu = 3;
    spun.Workloads = {{TWorkload::wlSpin, {0, 0, 3'000'000'000, 1'000'000'000}, {}}};
    result.Processors = {checked, spun};
    EXPECT_EQ(result.Errors(), 70u);

    const QJsonObject report =
        QJsonDocument::fromJson(RunReportJson(RRunOptions{}, result)).object();
    EXPECT_EQ(report["errors"].toInt(), 70);
    EXPECT_FALSE(report["complete"].toBool(true));
    const QJsonArray processors = report["processors"].toArray();
    ASSERT_EQ(processors.size(), 2);
    const QJsonObject first = processors[0].toObject();
    EXPECT_EQ(first["name"].toString(), "Core 3 (cpu2)");
    EXPECT_TRUE(first["checked"].toBool());
    EXPECT_EQ(first["results"].toInt(), 105);
    EXPECT_EQ(first["errors"].toInt(), 70);
    EXPECT_EQ(first["secondsTested"].toDouble(), 3.0);
    const QJsonObject integer = first["workloads"].toArray()[0].toObject();
    EXPECT_EQ(integer["workload"].toString(), "integer");
    EXPECT_EQ(integer["errors"].toInt(), 70);
    EXPECT_EQ(integer["errorsNotDetailed"].toInt(), 69);
    EXPECT_EQ(integer["errorDetails"].toArray().size(), 1);
    EXPECT_EQ(integer["errorDetails"].toArray()[0].toObject()["expected"].toString(),
              "0x00000000000000ff");
    EXPECT_EQ(integer["rate"].toDouble(), 2.0);
    EXPECT_EQ(integer["rateUnit"].toString(), "Gop/s");
    const QJsonObject floating = first["workloads"].toArray()[1].toObject();
    EXPECT_EQ(floating["rate"].toDouble(), 20.0);
    EXPECT_EQ(floating["rateUnit"].toString(), "GFLOP/s");
    const QJsonObject second = processors[1].toObject();
    EXPECT_FALSE(second["checked"].toBool(true));
    EXPECT_FALSE(second["workloads"].toArray()[0].toObject()["checked"].toBool(true));
    EXPECT_EQ(second["workloads"].toArray()[0].toObject()["rate"].toDouble(), 3000.0);
}

// The hardware's part: per processor its machine checks, throttling and
// a stop at the temperature limit; for the run the first events with their
// text, memory errors, power and the sources that could not be read.
TEST(RunReport, WhatTheHardwareReported) {
    RRunResult result;
    RProcessorResult processor;
    processor.Cpu = 2;
    processor.MachineChecks = {2, 1};
    processor.Throttles = 4;
    processor.StoppedAtC = 96.5;
    result.Processors = {processor};
    RMachineCheck check;
    check.Processor = 2;
    check.Bank = 5;
    check.Status = 0x9000004000010005;
    check.Microseconds = 6'500'000;
    check.Text = "mce: [Hardware Error]: CPU 2: Machine Check: 0 Bank 5: 9000004000010005";
    result.Hardware.FirstMachineChecks = {check};
    result.Hardware.MachineChecksNotListed = 2;
    result.Hardware.MemoryErrors = {3, 0};
    result.Hardware.Unreadable = {"package power not readable: Permission denied"};
    result.Hardware.PackageThrottles = {{0, 7, 1500}};
    result.Hardware.Power = {{0, "package-0", 90, 120.5, 142, 10}};
    result.Hardware.Failed = true;
    RRunOptions options;
    options.MaxTempC = 95;

    const QJsonObject report = QJsonDocument::fromJson(RunReportJson(options, result)).object();
    EXPECT_EQ(report["options"].toObject()["maxTempC"].toInt(), 95);
    EXPECT_FALSE(report["options"].toObject()["ignoreCorrectedErrors"].toBool(true));
    const QJsonObject first = report["processors"].toArray()[0].toObject();
    EXPECT_EQ(first["machineChecks"].toObject()["corrected"].toInt(), 2);
    EXPECT_EQ(first["machineChecks"].toObject()["uncorrected"].toInt(), 1);
    EXPECT_EQ(first["throttles"].toInt(), 4);
    EXPECT_EQ(first["stoppedAtC"].toDouble(), 96.5);
    const QJsonObject hardware = report["hardware"].toObject();
    EXPECT_TRUE(hardware["failed"].toBool());
    EXPECT_EQ(hardware["notReadable"].toArray()[0].toString(),
              "package power not readable: Permission denied");
    const QJsonObject event = hardware["firstMachineChecks"].toArray()[0].toObject();
    EXPECT_EQ(event["cpu"].toInt(), 2);
    EXPECT_EQ(event["bank"].toInt(), 5);
    EXPECT_TRUE(event["corrected"].toBool());
    EXPECT_EQ(event["status"].toString(), "0x9000004000010005");
    EXPECT_EQ(event["secondsSinceBoot"].toDouble(), 6.5);
    EXPECT_EQ(event["text"].toString(), QString::fromStdString(check.Text));
    EXPECT_EQ(hardware["machineChecksNotListed"].toInt(), 2);
    EXPECT_EQ(hardware["memoryErrors"].toObject()["corrected"].toInt(), 3);
    EXPECT_EQ(hardware["packageThrottles"].toArray()[0].toObject()["throttles"].toInt(), 7);
    const QJsonObject power = hardware["power"].toArray()[0].toObject();
    EXPECT_EQ(power["name"].toString(), "package-0");
    EXPECT_EQ(power["minWatts"].toDouble(), 90.0);
    EXPECT_EQ(power["meanWatts"].toDouble(), 120.5);
    EXPECT_EQ(power["maxWatts"].toDouble(), 142.0);

    // A processor without the counters says so rather than 0.
    result.Processors[0].Throttles.reset();
    const QJsonObject unknown = QJsonDocument::fromJson(RunReportJson(options, result)).object();
    EXPECT_TRUE(unknown["processors"].toArray()[0].toObject()["throttles"].isNull());
}

} // namespace
