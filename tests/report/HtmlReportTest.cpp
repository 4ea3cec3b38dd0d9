// SPDX-License-Identifier: GPL-3.0-or-later
// The HTML report read back as a browser and a printer would need it: well
// formed, self-contained, the failing processor named, the graphs drawn.
#include "report/HtmlReport.h"
#include "report/Verdict.h"

#include <QXmlStreamReader>
#include <gtest/gtest.h>

#include <map>

namespace {

RProcessorResult Processor(int Cpu, const QString& Name, std::uint64_t Errors) {
    RProcessorResult processor;
    processor.Cpu = Cpu;
    processor.Name = Name;
    processor.Workload = TWorkload::wlInteger;
    RWorkloadResult workload{TWorkload::wlInteger, {1000, Errors, 1000, 2000000000}, {}};
    if (Errors > 0)
        workload.Details.push_back({1700000000000, TWorkload::wlInteger, {}, 7, 0, 0x2a, 0x2b});
    processor.Workloads.push_back(workload);
    return processor;
}

struct RParsed {
    QString Error; // empty when well formed
    std::map<QString, int> Elements;
    QString Text;                        // every text node, joined
    QStringList FailedRows;              // the first cell of each row whose verdict is FAILED
    std::map<QString, QStringList> Rows; // the cells of the first row of each first cell
};

RParsed Parse(const QByteArray& Html) {
    RParsed parsed;
    QXmlStreamReader reader(Html);
    QStringList rowCells;
    QString cell;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            ++parsed.Elements[reader.name().toString()];
            if (reader.name() == QStringLiteral("tr"))
                rowCells.clear();
        } else if (reader.isCharacters()) {
            parsed.Text += reader.text();
            cell += reader.text();
        } else if (reader.isEndElement() && reader.name() == QStringLiteral("td")) {
            rowCells << cell;
            cell.clear();
        } else if (reader.isEndElement() && reader.name() == QStringLiteral("tr")) {
            if (rowCells.size() > 1 && rowCells[1] == QStringLiteral("FAILED"))
                parsed.FailedRows << rowCells[0];
            if (!rowCells.isEmpty())
                parsed.Rows.emplace(rowCells[0], rowCells);
        }
        if (reader.isStartElement() && reader.name() == QStringLiteral("td"))
            cell.clear();
    }
    if (reader.hasError())
        parsed.Error = reader.errorString() + QStringLiteral(" at line ") +
                       QString::number(reader.lineNumber());
    return parsed;
}

// Two processors, the second with wrong results and a name that would be
// markup if it were not escaped; ten seconds of history, temperature unknown
// for a while.
class HtmlReport : public testing::Test {
protected:
    HtmlReport() : History(2, 1) {
        Result.Started = QDateTime::fromMSecsSinceEpoch(1700000000000, Qt::UTC);
        Result.Ended = Result.Started.addSecs(10);
        Result.End = TRunEnd::reDuration;
        Result.Topology = QStringLiteral("1 package(s), 2 core(s), 2 thread(s)");
        Result.Processors = {Processor(0, QStringLiteral("Core 1 (cpu0)"), 0),
                             Processor(1, QStringLiteral("Core 2 (cpu1)<script>x</script>"), 3)};
        Result.Hardware.Unreadable << QStringLiteral("the kernel log: needs <root> & more");
        Options.Cpus = {0, 1};
        Options.Workload = TWorkload::wlInteger;
        for (int second = 0; second < 10; ++second) {
            const float temp = second < 3 ? TRunHistory::Unknown : 50.0F + second;
            const std::vector<TRunHistory::RPoint> points{{1.0F, 3000.0F - second, temp, 0},
                                                          {0.9F, 2800.0F, temp + 5, 3}};
            const std::vector<TRunHistory::RPackagePoint> packages{{80.0F, 0}};
            History.Append(second * 1000, points, packages);
        }
    }
    QByteArray Html(const TRunHistory& Lines) const {
        return RunReportHtml(Options, Result, RunVerdict(Options, Result), Lines);
    }

    RReportOptions Options;
    RRunResult Result;
    TRunHistory History;
};

TEST_F(HtmlReport, WellFormedSelfContainedAndNamesTheFailingProcessor) {
    const QByteArray html = Html(History);
    const RParsed parsed = Parse(html);
    ASSERT_TRUE(parsed.Error.isEmpty()) << parsed.Error.toStdString();
    EXPECT_EQ(parsed.FailedRows, QStringList{QStringLiteral("Core 2 (cpu1)<script>x</script>")});
    EXPECT_FALSE(html.contains("<script")); // the name is text, not markup
    EXPECT_FALSE(html.contains("http"));    // nothing to fetch
    EXPECT_TRUE(html.contains("@media print"));
    EXPECT_TRUE(parsed.Text.contains(QStringLiteral("needs <root> & more")));
    EXPECT_TRUE(parsed.Text.contains(QStringLiteral("0x000000000000002b"))); // the wrong result
    EXPECT_TRUE(parsed.Text.contains(QStringLiteral("FAILED")));
}

// The Tested column: the wall time under test and the processor time the
// worker got, with the share when other work took much of the processor.
TEST_F(HtmlReport, TestedGivesWallTimeAndProcessorTime) {
    Result.Processors[0].TestedMs = 10000;
    const RParsed parsed = Parse(Html(History));
    ASSERT_TRUE(parsed.Error.isEmpty()) << parsed.Error.toStdString();
    ASSERT_TRUE(parsed.Rows.contains(QStringLiteral("Core 1 (cpu0)")));
    EXPECT_EQ(parsed.Rows.at(QStringLiteral("Core 1 (cpu0)"))[3],
              QStringLiteral("tested 0:10, 20 % of a processor: other work used it; "
                             "processor time 0:02"));
    // Without a wall time measured: the processor time stands for it.
    EXPECT_EQ(parsed.Rows.at(QStringLiteral("Core 2 (cpu1)<script>x</script>"))[3],
              QStringLiteral("tested 0:02; processor time 0:02"));
}

TEST_F(HtmlReport, ALineChartOfLoadClockAndTemperature) {
    const RParsed parsed = Parse(Html(History));
    ASSERT_TRUE(parsed.Error.isEmpty()) << parsed.Error.toStdString();
    EXPECT_EQ(parsed.Elements.at("svg"), 3);
    // A line per processor per chart.
    EXPECT_EQ(parsed.Elements.at("polyline"), 6);
    for (const char* title : {"Load", "Clock", "Temperature"})
        EXPECT_TRUE(parsed.Text.contains(QString::fromLatin1(title))) << title;
}

TEST_F(HtmlReport, ALongHistoryIsDrawnWithABoundedNumberOfPoints) {
    TRunHistory day(1, 0);
    Result.Processors.resize(1);
    for (int second = 0; second < 24 * 3600; ++second) {
        const TRunHistory::RPoint point{0.5F, 3000.0F, 60.0F, 0};
        day.Append(second * 1000LL, std::span(&point, 1), {});
    }
    const QByteArray html = Html(day);
    EXPECT_TRUE(Parse(html).Error.isEmpty());
    EXPECT_LT(html.size(), 200 * 1024);
}

} // namespace
