// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/WindowReport.h"

#include "app/CoreRows.h"
#include "app/RunOptionsPanel.h"
#include "controls/FloatSpinEdit.h"
#include "controls/VellSpinEditSplit.h"
#include "frame/AppData.h"
#include "report/EngineResult.h"
#include "report/HtmlReport.h"
#include "run/RunController.h"
#include "stress/InstructionSet.h"
#include "system/MessageBoxes.h"

#include <QCheckBox>
#include <QSaveFile>

namespace {

// The window does not ignore corrected errors: they fail a run.
constexpr TCorrectedErrors WindowCorrected = TCorrectedErrors::ceFail;

QString EndedBy(TRunController::TEnd End) {
    switch (End) {
    case TRunController::TEnd::enTimeUp:
        return QStringLiteral("duration");
    case TRunController::TEnd::enInterrupted:
        return QStringLiteral("interruption");
    case TRunController::TEnd::enErrors:
        return QStringLiteral("every processor stopped on error or at the temperature limit");
    default:
        return QStringLiteral("every processor cleared");
    }
}

} // namespace

TWindowReport::TWindowReport(const TRunController& Engine, const TRunOptionsPanel& Options,
                             const TCoreRows& Rows, const TRunHistory& History,
                             std::function<qint64()> HistoryMs, QObject* Parent)
    : QObject(Parent), FEngine(Engine), FOptionsPanel(Options), FRows(Rows),
      FWindowHistory(History), FHistoryMs(std::move(HistoryMs)) {
    connect(&Engine, &TRunController::RunStarted, this, &TWindowReport::RunStarted);
    connect(&Engine, &TRunController::RunEnded, this, &TWindowReport::RunEnded);
}

TWindowReport::~TWindowReport() = default;

void TWindowReport::RunStarted() {
    FStarted = QDateTime::currentDateTimeUtc();
    FStartMs = FHistoryMs();
}

// The boxes tested in the run, or that failed in it, in their order.
void TWindowReport::RunEnded() {
    std::vector<int> boxes;
    for (int box = 1; box <= FEngine.CoreCount(); ++box)
        if (FEngine.Summary().TestedMs(box) > 0 || FEngine.Failures(box) > 0)
            boxes.push_back(box);
    FOptions = OptionsOf(boxes);
    FResult = {};
    FResult.Started = FStarted;
    FResult.Ended = FStarted.addMSecs(FEngine.RunMs());
    FResult.EndedBy = EndedBy(FEngine.LastEnd());
    FResult.Complete = FEngine.LastEnd() != TRunController::TEnd::enInterrupted;
    FResult.Set = BestInstructionSet();
    FResult.Topology = TopologyText(FRows.Monitor().Snapshot());
    NoteEngineResults(FEngine, boxes, FEngine.Workload(), FRows.Hardware(),
                      FRows.Monitor().Snapshot(), WindowCorrected, FResult);
    FHistory = HistoryOf(boxes);
    emit Noted();
}

// The options as they stand at the end; the level is the first tested box's.
RReportOptions TWindowReport::OptionsOf(const std::vector<int>& Boxes) const {
    const TRunOptionsPanel& panel = FOptionsPanel;
    RReportOptions options;
    for (int box : Boxes)
        options.Cpus.push_back(FEngine.CpuOf(box));
    options.Workload = FEngine.Workload();
    options.Level = Boxes.empty() ? 100 : FEngine.Level(Boxes.front());
    if (panel.spnRunFor->Value() > 0)
        options.DurationSeconds = panel.spnRunFor->Value() * 60;
    if (panel.chkCycle->isChecked())
        options.CycleSeconds = panel.spnCycle->Value() * 60;
    options.CycleThreads = panel.CycleThreads();
    options.StopOnError = panel.chkStopOnError->isChecked();
    if (panel.chkMaxTemp->isChecked())
        options.MaxTempC = panel.spnMaxTemp->Value();
    options.Corrected = WindowCorrected;
    options.Inject = FaultInjectionFromEnvironment().value_or(RFaultInjection{});
    return options;
}

// The run's stretch of the window's history, a line per tested box, timed
// from the run's start.
std::unique_ptr<TRunHistory> TWindowReport::HistoryOf(const std::vector<int>& Boxes) const {
    auto history = std::make_unique<TRunHistory>(Boxes.size(), 0);
    const std::int64_t endMs = FStartMs + FEngine.RunMs();
    std::vector<TRunHistory::RPoint> points(Boxes.size());
    for (std::size_t index = FWindowHistory.FirstFrameFrom(FStartMs);
         index < FWindowHistory.Frames(); ++index) {
        const TRunHistory::RFrame frame = FWindowHistory.Frame(index);
        if (frame.Ms > endMs)
            break;
        for (std::size_t i = 0; i < Boxes.size(); ++i)
            points[i] = frame.Points[static_cast<std::size_t>(Boxes[i] - 1)];
        history->Append(frame.Ms - FStartMs, points, {});
    }
    return history;
}

QByteArray TWindowReport::Html() const {
    return FHistory ? RunReportHtml(FOptions, FResult, *FHistory) : QByteArray();
}

bool TWindowReport::Save() const {
    if (!Ready() || !AppData)
        return false;
    QString fileName = AppData->LastUsedFolder() + QStringLiteral("Pyrolane report.html");
    if (!AppData->PromptToSaveFile(fileName, QStringLiteral("Web pages (*.html)|*.html"),
                                   QStringLiteral("html"), QStringLiteral("Save the run's report")))
        return false;
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(Html()) < 0 || !file.commit()) {
        MsgBoxError(QStringLiteral("Cannot save the report: ") + file.errorString());
        return false;
    }
    AppData->LogInfo(QStringLiteral("Report saved to ") + fileName + QStringLiteral("."));
    return true;
}

#include "moc_WindowReport.cpp"
