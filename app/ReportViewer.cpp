// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ReportViewer.h"

#include "app/GraphsForm.h"
#include "frame/AppData.h"
#include "frame/frmRamLog.h"
#include "platform/Exception.h"
#include "report/ReportReader.h"
#include "system/MessageBoxes.h"

#include <QFileInfo>
#include <numeric>

namespace {

// The log's path is derived from the report's own. A report without a log is normal, so a missing
// file ends this without a message.
void ShowLog(QWidget* Owner, const QString& ReportPath) {
    const QString path = LogPathFor(ReportPath);
    if (!QFileInfo::exists(path))
        return;
    // A file that is not a log is told in an error box; the rest is still shown.
    if (TfrmRamLog* viewer = TfrmRamLog::CreateForLogFile(Owner, path))
        viewer->show();
}

void ShowGraphs(QWidget* Owner, const RLoadedReport& Report, const QString& FileName) {
    if (!Report.History)
        return;
    QStringList names;
    for (const RProcessorResult& processor : Report.Result.Processors)
        names << processor.Name;
    // No pointer is kept after this function: the window deletes itself when closed, or goes with
    // Owner if that is destroyed first.
    auto* graphs = new TGraphsForm(Report.History, names, {}, Owner);
    graphs->setAttribute(Qt::WA_DeleteOnClose);
    graphs->setWindowTitle(QStringLiteral("Graphs - ") + FileName);
    // ShowCores takes core numbers that start at 1, so four processors give 1, 2, 3, 4 and every
    // curve is shown from the start.
    std::vector<int> all(names.size());
    std::iota(all.begin(), all.end(), 1);
    graphs->ShowCores(all);
    graphs->show();
}

} // namespace

bool TReportViewer::Open(QWidget* Owner) {
    if (!AppData)
        return false;
    // Goes in as the folder to start from and holds the chosen file once the prompt succeeds.
    QString fileName = AppData->LastUsedFolder();
    if (!AppData->PromptToLoadFile(fileName, QString::fromLatin1(Filter),
                                   QStringLiteral("Open a report of pyrolane-run")))
        return false;
    return Show(Owner, fileName);
}

bool TReportViewer::Show(QWidget* Owner, const QString& Path) {
    RLoadedReport report;
    // The report is read in full before a window is opened, so a bad file leaves nothing on screen
    // but the error box.
    try {
        report = ReadRunReport(Path);
    } catch (const Exception& error) {
        MsgBoxError(QStringLiteral("Cannot open the report ") + Path + QStringLiteral(": ") +
                    error.Message());
        return false;
    }
    const QString fileName = QFileInfo(Path).fileName();
    // The log and graphs come first, so they are already open when the summary box appears.
    ShowLog(Owner, Path);
    ShowGraphs(Owner, report, fileName);
    QString text = QStringLiteral("Report %1 of a run on %2.\n").arg(fileName, report.Hostname) +
                   report.Summary;
    text.replace('\n', QStringLiteral("CRLF"));
    MsgBoxGeneric(text, QStringLiteral("Report"), MB_OK | MB_ICONINFORMATION);
    return true;
}
