// SPDX-License-Identifier: GPL-3.0-or-later
// "Open report…": a runner's JSON report and its binary log shown in the
// window, and every report that cannot be read told in an error box.
#include "app/GraphsForm.h"
#include "app/MainForm.h"
#include "frame/frmRamLog.h"
#include "log/RamLog.h"
#include "log/widgets/LogGrid.h"
#include "report/RunReport.h"
#include "report/Verdict.h"
#include "tests/app/MainFormFixture.h"
#include "tests/report/TwoProcessorRun.h"

#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The two-processor run with a minute and a half of history.
QByteArray RunnerReport() {
    const RRunResult result = TwoProcessorRun();
    TRunHistory history(2, 0);
    // 90 points, one second apart, from 0 to 89,000 ms. The first processor's errors go from 0 to
    // 2 at second 45 and stay there, the same count that the summary gives for Core 1.
    for (std::int64_t second = 0; second < 90; ++second) {
        std::vector<TRunHistory::RPoint> points(2);
        points[0].Load = points[1].Load = 1;
        points[0].Errors = second >= 45 ? 2 : 0;
        history.Append(second * 1000, points, {});
    }
    // The verdict is worked out from the same default options and result as the report, so the two
    // agree. The history is a local passed by pointer; the finished bytes are returned and do not
    // depend on it.
    return RunReportJson({}, result, RunVerdict({}, result), &history);
}

// Each test gets a two-processor window and a temporary folder of its own. Open() answers the file
// dialog in advance and clicks the button; Opened() then finds the windows that this brought up.
class ReportViewer : public MainFormFixture {
protected:
    void SetUp() override {
        MainFormFixture::SetUp();
        Start(2);
    }
    void TearDown() override {
        // The windows are found as children of Form, so they are deleted while it still exists,
        // before the base class clears up. Opened() returns a separate list, so deleting does not
        // disturb the loop.
        for (QWidget* window : Opened())
            delete window;
        MainFormFixture::TearDown();
    }

    QString Write(const QString& Name, const QByteArray& Bytes) {
        const QString path = Folder.filePath(Name);
        QFile file(path);
        // A short write fails as well as a file that does not open. EXPECT is used because a fatal
        // assertion cannot stand in a function that returns a value.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write(Bytes) == Bytes.size());
        return path;
    }
    void Open(const QString& Path) {
        // Set before the click, as the dialog is asked and answered while the click is being
        // handled.
        Dialogs.NextAnswer = Path;
        Form->btnOpenReport->click();
    }
    QList<QWidget*> Opened() const {
        QList<QWidget*> windows;
        for (QWidget* graphs : Form->findChildren<TGraphsForm*>())
            windows << graphs;
        for (QWidget* log : Form->findChildren<TfrmRamLog*>())
            windows << log;
        return windows;
    }

    QTemporaryDir Folder;
};

TEST_F(ReportViewer, ARunnersReportShowsItsSummaryLogAndGraphs) {
    EXPECT_EQ(Form->btnOpenReport->accessibleName(), "Open report");
    const QString path = Write("node7.json", RunnerReport());
    TRamLog log(false, nullptr, false);
    log.AddError("Errors: Core 1 (cpu4), Floating point: wrong result in batch 12");
    // Only the report's path is given to the window; the log is found by its name, so node7.json
    // needs node7.ramlog beside it.
    log.SaveToFile(LogPathFor(path));

    Open(path);
    ASSERT_EQ(Dialogs.FileRequests.size(), 1);
    EXPECT_FALSE(Dialogs.FileRequests[0].SaveDialog);
    ASSERT_EQ(Boxes.Boxes.size(), 1);
    EXPECT_EQ(Boxes.Boxes[0].Caption, "Pyrolane - Report");
    // Line ends are made uniform so that the expected text can be written with plain "\n".
    const QString summary = QString(Boxes.Boxes[0].Text).replace("\r\n", "\n");
    // Only the end is compared; the text before the run's figures is left open except for its
    // closing full stop. The 90 seconds appear as 1:30.
    EXPECT_TRUE(
        summary.endsWith(".\nTest run of 1:30: failed.\nCore 1 (cpu4): tested 1:30, Floating "
                         "point, 2 errors, hottest 72 \u00b0C, clock 2.80 GHz to 3.60 "
                         "GHz.\nCore 2 (cpu6): tested 1:30, Floating point, 0 errors, "
                         "hottest 72 \u00b0C, clock 2.80 GHz to 3.60 GHz."))
        << summary.toStdString();

    const QList<TfrmRamLog*> logs = Form->findChildren<TfrmRamLog*>();
    ASSERT_EQ(logs.size(), 1);
    EXPECT_TRUE(logs[0]->ReadOnly());
    EXPECT_TRUE(logs[0]->isVisible());
    EXPECT_EQ(logs[0]->windowTitle(), "Log - node7.ramlog");
    ASSERT_EQ(logs[0]->Log->RamLog()->Lines->Count(), 1);

    const QList<TGraphsForm*> graphs = Form->findChildren<TGraphsForm*>();
    ASSERT_EQ(graphs.size(), 1);
    EXPECT_TRUE(graphs[0]->isVisible());
    EXPECT_EQ(graphs[0]->windowTitle(), "Graphs - node7.json");
    ASSERT_EQ(graphs[0]->lstCores->count(), 2);
    EXPECT_EQ(graphs[0]->lstCores->item(0)->text(), "Core 1 (cpu4)");
    // The report's cores are ticked in its graphs although no box of the window itself is ticked.
    EXPECT_EQ(graphs[0]->lstCores->item(1)->checkState(), Qt::Checked);
    EXPECT_TRUE(graphs[0]->Summary(TGraphsForm::TChart::gcLoad).contains("Core 2 (cpu6)"))
        << graphs[0]->Summary(TGraphsForm::TChart::gcLoad).toStdString();
}

// What cannot be read is told, and nothing half-read is shown.
TEST_F(ReportViewer, AReportThatCannotBeReadIsToldInAnErrorBox) {
    QByteArray missingKey = RunnerReport();
    // The quotes are part of the search, so only the whole key is renamed. The result is still
    // valid JSON and fails for the missing key alone.
    missingKey.replace("\"processors\"", "\"processor\"");
    const struct {
        const char* Case;
        // The files are written while the table is being filled, so they exist before the loop.
        // none.json is never written.
        QString Path;
        const char* Says;
    } cases[] = {
        {"missing", Folder.filePath("none.json"), "Cannot open the report: "},
        {"not JSON", Write("text.json", "Test run of 1:30."), "the file is not JSON"},
        {"a key missing", Write("old.json", missingKey), "report.processors is missing"},
        {"wrong types",
         Write("types.json",
               QByteArray(RunnerReport()).replace("\"complete\": true", "\"complete\": 1")),
         "report.complete is not true or false"},
    };
    for (const auto& c : cases) {
        Boxes.Boxes.clear();
        Open(c.Path);
        ASSERT_EQ(Boxes.Boxes.size(), 1) << c.Case;
        EXPECT_EQ(Boxes.Boxes[0].Caption, "Pyrolane - Error") << c.Case;
        EXPECT_TRUE(Boxes.Boxes[0].Text.contains(c.Says))
            << c.Case << ": " << Boxes.Boxes[0].Text.toStdString();
        // Checked after each case, so a window opened for a faulty report cannot be hidden by a
        // later one.
        EXPECT_TRUE(Opened().isEmpty()) << c.Case;
    }

    // A log beside it that is not one: told, and the report is shown all the same.
    Boxes.Boxes.clear();
    const QString path = Write("node8.json", RunnerReport());
    Write("node8.ramlog", "not a log at all");
    Open(path);
    // The order is part of the check: first the message about the log, then the report's summary.
    ASSERT_EQ(Boxes.Boxes.size(), 2);
    EXPECT_TRUE(Boxes.Boxes[0].Text.startsWith("This is not a log file of this program: "))
        << Boxes.Boxes[0].Text.toStdString();
    EXPECT_EQ(Boxes.Boxes[1].Caption, "Pyrolane - Report");
    EXPECT_TRUE(Form->findChildren<TfrmRamLog*>().isEmpty());
    EXPECT_EQ(Form->findChildren<TGraphsForm*>().size(), 1);
}

} // namespace
