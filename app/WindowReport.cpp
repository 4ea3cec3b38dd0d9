// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/WindowReport.h"

#include "frame/AppData.h"
#include "platform/WholeFile.h"
#include "run/RunController.h"
#include "system/MessageBoxes.h"

namespace {

// What the engine does not know of the window's runs: the fault injected, if any.
RReportOptions WindowOptions() {
    RReportOptions options;
    // No setting and a malformed one both end here as a default RFaultInjection.
    options.Inject = FaultInjectionFromEnvironment().value_or(RFaultInjection{});
    return options;
}

} // namespace

TWindowReport::TWindowReport(TRunSession& Session, QObject* Parent)
    : QObject(Parent), FReport(Session, WindowOptions()) {
    connect(&FReport, &TSessionReport::Ended, this, &TWindowReport::Noted);
}

// False covers no report yet, a cancelled dialog and a failed write; only the last shows an error
// box.
bool TWindowReport::Save() const {
    if (!Ready() || !AppData)
        return false;
    // Folder and name are joined as they stand, so the folder must end with a separator.
    QString fileName = AppData->LastUsedFolder() + QStringLiteral("Pyrolane report.html");
    if (!AppData->PromptToSaveFile(fileName, QStringLiteral("Web pages (*.html)|*.html"),
                                   QStringLiteral("html"), QStringLiteral("Save the run's report")))
        return false;
    // An empty text means the file was written; otherwise it is the reason, shown to the user.
    if (const QString problem = SaveWholeFile(fileName, Html()); !problem.isEmpty()) {
        MsgBoxError(QStringLiteral("Cannot save the report: ") + problem);
        return false;
    }
    AppData->LogInfo(QStringLiteral("Report saved to ") + fileName + QStringLiteral("."));
    return true;
}

#include "moc_WindowReport.cpp"
