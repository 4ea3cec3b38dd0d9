// SPDX-License-Identifier: GPL-3.0-or-later
// The report's place of each processor in the machine, as the monitor reads it
// from a fixture tree, and its counts of wrong results.
#include "report/RunReport.h"
#include "platform/ProcessorMonitor.h"
#include "tests/support/Fixtures.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace {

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
    const QJsonObject report = QJsonDocument::fromJson(RunReportJson({}, result)).object();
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
    const QJsonObject report = QJsonDocument::fromJson(RunReportJson({}, spin)).object();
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
    const QJsonObject both = QJsonDocument::fromJson(RunReportJson({}, mixed)).object();
    EXPECT_EQ(both["errors"], QJsonValue(3));
    EXPECT_TRUE(both["processors"][0]["errors"].isNull());
    EXPECT_EQ(both["processors"][1]["errors"], QJsonValue(3));
    EXPECT_EQ(both["processors"][1]["workloads"][0]["errorsNotDetailed"], QJsonValue(3));
}

} // namespace
