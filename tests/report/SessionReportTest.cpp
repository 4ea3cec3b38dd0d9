// SPDX-License-Identifier: GPL-3.0-or-later
// Each way a run ends, driven through a real session (fake workers, a fixture
// machine, a clock the test moves) to the one verdict its report makes, and
// that verdict's words in every output the run ends with.
#include "report/SessionReport.h"
#include "report/RunMetrics.h"
#include "report/RunTexts.h"
#include "tests/run/FakeSession.h"
#include "tests/support/QtPrinters.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <functional>
#include <gtest/gtest.h>

namespace {

// A session over the desktop fixture's cpu0 and cpu1 (both read 64 °C),
// with an empty kernel log the test writes machine checks to, and its report.
// Public: each case's ending takes the fixture as a parameter.
class SessionReportTest : public testing::Test, public TFakeSession {
public:
    // Builds the whole chain anew: fixture tree, session, report, then the start. The old report
    // is dropped first because it was built on the session that the base's Make is about to set up
    // again.
    void Make() {
        Report.reset();
        // The log file has to exist, empty, before the session is built; MachineCheck later
        // appends its records to it.
        TFakeSession::Make("desktop16", {0, 1},
                           [](TFixtureCopy& Tree) { Tree.Write("dev/kmsg", {}); });
        Report = std::make_unique<TSessionReport>(*Session, RReportOptions{});
        // Connected before Start, so no summary can be sent while nobody collects it.
        QObject::connect(Report.get(), &TSessionReport::Ended,
                         [this](const QString& summary) { Summaries << summary; });
        Session->Start();
    }
    // Ten seconds of Integer on both boxes, every result right, unless the
    // case changes the options first.
    void Begin(const std::function<void(RTestOptions&)>& Change) {
        // Needs Make first. Change runs after the defaults and before SetOptions, so a case can
        // override any of them, and the boxes are ticked only once the session has its options.
        RTestOptions options;
        options.Workload = TWorkload::wlInteger;
        options.DurationSeconds = 10;
        Change(options);
        Session->SetOptions(options);
        Session->Tick(1, true);
        Session->Tick(2, true);
        // The counts go under the worker's own workload, not under Integer, so a case that changes
        // the workload still finds them in the right place.
        for (const auto& worker : Workers.Made)
            worker->Counts[static_cast<std::size_t>(worker->Workload)] = {100, 0, 1000,
                                                                          1'000'000'000};
    }
    // Appends one record in the kernel log's form, priority, sequence, time and flags before the
    // semicolon, then has the session read it. The status differs in its top digit: 9 is 1001 and
    // b is 1011, and the extra bit is bit 61.
    void MachineCheck(int Cpu, bool Corrected) {
        QFile kmsg(Tree->File("dev/kmsg"));
        // A failed assertion leaves only this helper, which must return void for it; the calling
        // case goes on, already marked as failed.
        ASSERT_TRUE(kmsg.open(QIODevice::Append));
        // Bit 61 of the status marks an uncorrected error.
        kmsg.write(QStringLiteral("0,%1,1,-;mce: [Hardware Error]: CPU %2: Machine Check: 0 "
                                  "Bank 5: %3\n")
                       .arg(++FChecks + 5000)
                       .arg(Cpu)
                       .arg(Corrected ? "9000004000010005" : "b000004000010005")
                       .toUtf8());
        // Closing flushes the buffered record to the file; without it WatchHardware could read a
        // log that is still empty.
        kmsg.close();
        Session->WatchHardware();
    }
    // Ends the run at its duration.
    void RunOut() {
        // Moves the clock by exactly the duration Begin asks for, so a case that changes
        // DurationSeconds can't use this as it stands. The clock alone ends nothing: Poll lets the
        // session notice the time.
        Clock.AdvanceMs(10'000);
        Session->Poll();
    }

    // Tied to the session of the last Make, which replaces both.
    std::unique_ptr<TSessionReport> Report;
    // The text of every Ended signal since the list was last cleared, so its size also tells how
    // often a run was reported.
    QStringList Summaries;

private:
    // Not reset by Make, so each record gets a higher sequence number than the one before: 5001 in
    // the hardware error case, 5002 in the corrected one.
    int FChecks = 0;
};

// Each row gives a change to the options, the steps that end the run and what must come of it. The
// same loop then holds the verdict and every output against that row, so a new way to end a run
// needs only a new row.
TEST_F(SessionReportTest, EveryWayARunEndsComesToOneVerdictInEveryOutput) {
    using TEnd = std::function<void(SessionReportTest&)>;
    const auto none = [](RTestOptions&) {};
    const struct {
        const char* Case;
        std::function<void(RTestOptions&)> Options;
        TEnd End;
        TRunState State;
        std::vector<TProcessorVerdict> Verdicts;
        const char* EndedBy;
        bool Complete;
        // The state's label in the metrics, which has its own vocabulary: an incomplete run is
        // "interrupted" there, and longer states are joined by underscores.
        const char* Metrics;
        int Exit;
    } cases[] = {
        {"duration",
         none,
         [](SessionReportTest& t) { t.RunOut(); },
         TRunState::rsPassed,
         {TProcessorVerdict::pvPassed, TProcessorVerdict::pvPassed},
         "duration",
         true,
         "passed",
         0},
        {"signal",
         none,
         [](SessionReportTest& t) {
             // Four of the ten seconds asked for, so the interrupted run is incomplete rather than
             // passed.
             t.Clock.AdvanceMs(4000);
             t.Session->Engine().Interrupt();
         },
         TRunState::rsIncomplete,
         {TProcessorVerdict::pvIncomplete, TProcessorVerdict::pvIncomplete},
         "signal",
         false,
         "interrupted",
         3},
        {"every processor stopped on error",
         [](RTestOptions& o) { o.StopOnError = true; },
         [](SessionReportTest& t) {
             // Both workers need an error: with one processor still under test the run would not
             // be over.
             for (const auto& worker : t.Workers.Made)
                 worker->Find(1);
             t.Session->Poll();
         },
         TRunState::rsFailed,
         {TProcessorVerdict::pvFailed, TProcessorVerdict::pvFailed},
         "every processor stopped on error",
         true,
         "failed",
         1},
        {"temperature limit",
         [](RTestOptions& o) { o.MaxTempC = 60; },
         [](SessionReportTest& t) {
             // The fixture's 64 °C is already above this case's limit of 60, so no reading has to
             // be changed.
             t.Clock.AdvanceMs(1000);
             t.Session->Refresh();
             t.Session->Poll();
         },
         TRunState::rsStoppedAtLimit,
         {TProcessorVerdict::pvStoppedAtLimit, TProcessorVerdict::pvStoppedAtLimit},
         "every processor stopped at the temperature limit",
         true,
         "stopped_at_limit",
         5},
        {"every box cleared",
         none,
         [](SessionReportTest& t) {
             // Cleared four seconds into ten. No Poll follows: clearing the last box must end the
             // run by itself.
             t.Clock.AdvanceMs(4000);
             t.Session->Tick(1, false);
             t.Session->Tick(2, false);
         },
         TRunState::rsIncomplete,
         {TProcessorVerdict::pvIncomplete, TProcessorVerdict::pvIncomplete},
         "every processor cleared",
         false,
         "interrupted",
         3},
        {"spin only",
         [](RTestOptions& o) { o.Workload = TWorkload::wlSpin; },
         [](SessionReportTest& t) { t.RunOut(); },
         TRunState::rsNothingChecked,
         {TProcessorVerdict::pvNotChecked, TProcessorVerdict::pvNotChecked},
         "duration",
         true,
         "nothing_checked",
         0},
        {"hardware error",
         none,
         [](SessionReportTest& t) {
             // Logged before the clock moves, so the check falls within the run. Only cpu1 fails,
             // though neither worker has a wrong result, and the run still lasts its full
             // duration.
             t.MachineCheck(1, false);
             t.RunOut();
         },
         TRunState::rsFailed,
         {TProcessorVerdict::pvPassed, TProcessorVerdict::pvFailed},
         "duration",
         true,
         "failed",
         1},
        {"corrected errors ignored",
         [](RTestOptions& o) { o.Corrected = TCorrectedErrors::ceIgnore; },
         [](SessionReportTest& t) {
             t.MachineCheck(0, true);
             t.RunOut();
         },
         TRunState::rsPassed,
         {TProcessorVerdict::pvPassed, TProcessorVerdict::pvPassed},
         "duration",
         true,
         "passed",
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Case);
        // Begin writes counts to every worker in this list, so those of the case before must be
        // gone.
        Workers.Made.clear();
        Summaries.clear();
        Make();
        Begin(c.Options);
        c.End(*this);
        // Asserted rather than expected: the checks below read the verdict of an ended run and
        // mean nothing without one.
        ASSERT_FALSE(Session->Engine().Running());
        ASSERT_TRUE(Report->Ready());
        const RVerdict& verdict = Report->Verdict();
        EXPECT_EQ(verdict.State, c.State);
        EXPECT_EQ(verdict.Processors, c.Verdicts);
        EXPECT_EQ(EndedByWords(verdict.EndedBy), c.EndedBy);
        EXPECT_EQ(verdict.Complete, c.Complete);

        // Every output reads that verdict.
        const QString state = StateWord(c.State);
        EXPECT_TRUE(RunClosingLine(Report->Result(), verdict)
                        .startsWith(QStringLiteral("Ended by %1 after ").arg(c.EndedBy)));
        // Looked for inside the line, not at its end, because the counts of wrong results may
        // follow the state.
        EXPECT_TRUE(RunClosingLine(Report->Result(), verdict).contains(": " + state))
            << RunClosingLine(Report->Result(), verdict).toStdString();
        // One run, one summary; the assertion also guards the index below.
        ASSERT_EQ(Summaries.size(), 1);
        // Only the first line carries the run's state, as in "Test run of 0:10: passed."; the
        // lines after it are about processors.
        EXPECT_TRUE(Summaries[0].section('\n', 0, 0).endsWith(": " + state + "."))
            << Summaries[0].toStdString();
        const QJsonObject json = QJsonDocument::fromJson(Report->Json()).object();
        EXPECT_EQ(json["state"].toString(), state);
        EXPECT_EQ(json["endedBy"].toString(), c.EndedBy);
        EXPECT_EQ(json["complete"].toBool(), c.Complete);
        EXPECT_TRUE(Report->Html().contains(("</h1>")));
        EXPECT_TRUE(QString::fromUtf8(Report->Html()).contains(": " + state.toUpper() + "</h1>"));
        // The value 1 marks the state the run is in, so the label alone would not be enough to
        // look for.
        EXPECT_TRUE(QString::fromUtf8(RunMetricsText(Report->Result(), verdict))
                        .contains(QStringLiteral("pyrolane_run_state{state=\"%1\"} 1\n")
                                      .arg(QString::fromLatin1(c.Metrics))));
        // With all files written the status depends on the verdict alone.
        EXPECT_EQ(RunExitStatus(verdict, TFilesWritten::fwAll), c.Exit);
    }
}

// The summary of a run ended any way but by hand goes to the session's log.
TEST_F(SessionReportTest, TheSummaryIsLoggedUnlessTheUserClearedTheBoxes) {
    Make();
    Begin([](RTestOptions&) {});
    RunOut();
    QStringList lines = LogLines();
    EXPECT_TRUE(lines.contains("Important: Test run of 0:10: passed."))
        << lines.join('\n').toStdString();

    // The first run's summary stays in the log, so the second run is judged only by the lines
    // added after this point.
    const qsizetype before = lines.size();
    // Same session and report as the first run: a second run must work without a new Make.
    Begin([](RTestOptions&) {});
    Session->Tick(1, false);
    Session->Tick(2, false);
    lines = LogLines();
    EXPECT_TRUE(lines.mid(before).filter("Test run of").isEmpty());
    EXPECT_EQ(Report->Result().End, TRunEnd::reCleared) << "judged all the same";
}

} // namespace
