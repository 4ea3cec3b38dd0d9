// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class QWidget;

// Shows a runner's JSON report, from this machine or another, in the window:
// its summary in the words the window sums up its own runs with, its binary
// log beside it (when there is one) in a read-only log window, and its
// history in a Graphs window of its own. The windows go with Owner.
class TReportViewer final {
public:
    // The dialog's filter for reports.
    static constexpr const char* Filter = "Reports (*.json)|*.json|All files (*.*)|*.*";

    // Asks for a report through the file dialog service and shows it. False
    // when nothing was shown: cancelled, or the report could not be read,
    // which an error box then says.
    static bool Open(QWidget* Owner);
    static bool Show(QWidget* Owner, const QString& Path);
};
