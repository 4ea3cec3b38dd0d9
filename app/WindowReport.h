// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "report/SessionReport.h"

#include <QObject>

class TRunSession;

// The report of the window's last run that ended with a summary, for
// "Save report…": the same HTML report as the headless runner writes, made
// by the session's report when the run ends.
class TWindowReport final : public QObject {
    Q_OBJECT

public:
    explicit TWindowReport(TRunSession& Session, QObject* Parent = nullptr);

    // A run has ended with a summary since the window opened.
    bool Ready() const { return FReport.Ready(); }
    QByteArray Html() const { return FReport.Html(); }
    const TSessionReport& Report() const { return FReport; }
    // Asks for a file through the file dialog service and writes the report
    // there whole or not at all; a file that cannot be written is told in an
    // error box. False when nothing was written.
    bool Save() const;

signals:
    // A run ended with Summary: its report can be saved.
    void Noted(const QString& Summary);

private:
    TSessionReport FReport;
};
