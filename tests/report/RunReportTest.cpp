// SPDX-License-Identifier: GPL-3.0-or-later
// The report's place of each processor in the machine, as the monitor reads it
// from a fixture tree, and its counts of wrong results.
#include "report/RunReport.h"
#include "platform/ProcessorMonitor.h"
#include "report/Verdict.h"
#include "tests/support/Fixtures.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace {

QJsonObject Report(const RReportOptions& Options, const RRunResult& Result) {
    return QJsonDocument::fromJson(RunReportJson(Options, Result, RunVerdict(Options, Result)))
        .object();
}

// The report's processors entries by cpu, every processor of Fixture tested.
std::map<int, QJsonObject> ReportedProcessors(const char* Fixture) {
    TProcessorMonitor monitor(FixturePath(QString::fromLatin1(Fixture)).toStdString());
    RRunResult result;
    for (const RProcessorInfo& info : monitor.Sample().Processors) {
        RProcessorResult processor;
        processor.Cpu = info.Id;
        NoteTopology(processor, info);
        result.Processors.push_back(processor);
    }
    std::map<int, QJsonObject> entries;
    const QJsonObject report = Report({}, result);
    for (const QJsonValue& entry : report["processors"].toArray())
        entries[entry["cpu"].toInt()] = entry.toObject();
    return entries;
}

struct RPlace {
    int Cpu;
    QJsonValue Kind;
    QJsonValue Cluster;
};

TEST(RunReport, NamesBigAndLittleCoresAndTheirClusters) {
    const struct {
        const char* Fixture;
        std::vector<RPlace> Places;
    } cases[] = {
        // arm64: capacities 414 and 1024, clusters from cluster_id.
        {"arm64board8",
         {{0, "little", 0},
          {3, "little", 0},
          {4, "big", 1},
          {5, "big", 1},
          {6, "big", 2},
          {7, "big", 2}}},
        // Hybrid x86: the kinds from the kernel's lists; no cluster_id, so the package.
        {"hybrid20", {{0, "big", 0}, {11, "big", 0}, {12, "little", 0}, {19, "little", 0}}},
        // A cluster the kernel does not know: the package.
        {"vm2", {{0, QJsonValue(), 0}, {1, QJsonValue(), 0}}},
        // One kind of core: no kind named.
        {"server256", {{0, QJsonValue(), 0}, {64, QJsonValue(), 1}, {191, QJsonValue(), 0}}},
        // A cluster that cannot be read is left out.
        {"broken", {{0, QJsonValue(), QJsonValue()}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Fixture);
        const std::map<int, QJsonObject> processors = ReportedProcessors(c.Fixture);
        for (const RPlace& place : c.Places) {
            ASSERT_TRUE(processors.contains(place.Cpu)) << "cpu" << place.Cpu;
            const QJsonObject& entry = processors.at(place.Cpu);
            ASSERT_TRUE(entry.contains("coreKind") && entry.contains("cluster"));
            EXPECT_EQ(entry["coreKind"], place.Kind) << "cpu" << place.Cpu;
            EXPECT_EQ(entry["cluster"], place.Cluster) << "cpu" << place.Cpu;
        }
    }
}

// Spin checks nothing: its counts of wrong results are null, never a 0 that reads as every
// result right; one checked processor makes the run's count a number again.
TEST(RunReport, ErrorsOfWhatWasNotCheckedAreNull) {
    const auto processor = [](TWorkload Workload, std::uint64_t Errors) {
        RProcessorResult result;
        result.Workloads.push_back({Workload, {.Results = 100, .Errors = Errors, .BusyNs = 1}, {}});
        return result;
    };
    RRunResult spin;
    spin.Processors = {processor(TWorkload::wlSpin, 0)};
    const QJsonObject report = Report({}, spin);
    const QJsonObject entry = report["processors"][0].toObject();
    const QJsonObject workload = entry["workloads"][0].toObject();
    for (const QJsonValue& errors :
         {report["errors"], entry["errors"], workload["errors"], workload["errorsNotDetailed"]})
        EXPECT_TRUE(errors.isNull()) << errors.toDouble();
    EXPECT_TRUE(report.contains("errors") && entry.contains("errors") &&
                workload.contains("errors") && workload.contains("errorsNotDetailed"));
    EXPECT_FALSE(entry["checked"].toBool(true));

    RRunResult mixed;
    mixed.Processors = {processor(TWorkload::wlSpin, 0), processor(TWorkload::wlFloat, 3)};
    const QJsonObject both = Report({}, mixed);
    EXPECT_EQ(both["errors"], QJsonValue(3));
    EXPECT_TRUE(both["processors"][0]["errors"].isNull());
    EXPECT_EQ(both["processors"][1]["errors"], QJsonValue(3));
    EXPECT_EQ(both["processors"][1]["workloads"][0]["errorsNotDetailed"], QJsonValue(3));
}

// Beside the processor time a worker got ("secondsTested", as before), the wall
// time its processor was under test and the share of the one in the other:
// null where the worker's time was not measured. A result without the wall
// time reports the processor time as both.
TEST(RunReport, TimeUnderTestBesideProcessorTime) {
    const struct {
        const char* Case;
        qint64 TestedMs;
        std::int64_t BusyNs;
        double Tested, UnderTest;
        QJsonValue Share;
    } cases[] = {
        {"a third of the processor", 9000, 3'000'000'000, 3, 9, 1.0 / 3},
        {"worker time not measured", 9000, 0, 0, 9, QJsonValue()},
        {"wall time not measured", 0, 4'000'000'000, 4, 4, 1.0},
    };
    for (const auto& c : cases) {
        RRunResult result;
        RProcessorResult processor;
        processor.TestedMs = c.TestedMs;
        processor.Level = 60;
        processor.Crashes = 2;
        processor.Workloads = {{TWorkload::wlFloat, {.Results = 9, .BusyNs = c.BusyNs}, {}}};
        result.Processors = {processor};
        const QJsonObject entry = Report({}, result)["processors"][0].toObject();
        EXPECT_EQ(entry["secondsTested"].toDouble(), c.Tested) << c.Case;
        EXPECT_EQ(entry["secondsUnderTest"].toDouble(), c.UnderTest) << c.Case;
        ASSERT_TRUE(entry.contains("processorShare")) << c.Case;
        EXPECT_EQ(entry["processorShare"], c.Share) << c.Case;
        EXPECT_EQ(entry["level"], QJsonValue(60)) << c.Case;
        EXPECT_EQ(entry["crashes"], QJsonValue(2)) << c.Case;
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
    result.End = TRunEnd::reSignal;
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

    RReportOptions options;
    options.DurationSeconds = 60;
    const QJsonObject report = Report(options, result);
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
    result.Hardware.MachineChecks = {2, 3};
    RReportOptions options;
    options.MaxTempC = 95;

    const QJsonObject report = Report(options, result);
    EXPECT_EQ(report["options"].toObject()["maxTempC"].toInt(), 95);
    EXPECT_FALSE(report["options"].toObject()["ignoreCorrectedErrors"].toBool(true));
    const QJsonObject first = report["processors"].toArray()[0].toObject();
    EXPECT_EQ(first["machineChecks"].toObject()["corrected"].toInt(), 2);
    EXPECT_EQ(first["machineChecks"].toObject()["uncorrected"].toInt(), 1);
    EXPECT_EQ(first["throttles"].toInt(), 4);
    EXPECT_EQ(first["stoppedAtC"].toDouble(), 96.5);
    const QJsonObject hardware = report["hardware"].toObject();
    EXPECT_TRUE(hardware["failed"].toBool());
    EXPECT_EQ(hardware["machineChecks"].toObject()["corrected"].toInt(), 2);
    EXPECT_EQ(hardware["machineChecks"].toObject()["uncorrected"].toInt(), 3);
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
    const QJsonObject unknown = Report(options, result);
    EXPECT_TRUE(unknown["processors"].toArray()[0].toObject()["throttles"].isNull());
}

} // namespace
