// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "frame/Form.h"

class QAction;
class QCheckBox;
class QMenu;
class QPushButton;
class TLogGrid;
class TLogVerbFilter;
class TRamLog;

// The log window: a log grid above a bar that reads, left to right, "Show date", "Show time",
// "Show log on error", the verbosity filter and "Clear"; the grid's pop-up menu copies the
// current line or every line, saves the log as RTF and opens a log file. The window is
// attached to a RAM log with AttachRamLog and detaches itself from it, and saves its
// placement, when it is destroyed.
//
// A log file (a runner's .ramlog, a saved periodic log) is shown read-only in a window of its
// own that holds the file's lines in its grid's private log: nothing can be added to it or
// cleared, and it keeps no placement, so the application's log window keeps its own.
class TfrmRamLog final : public TForm {
    Q_OBJECT

public:
    explicit TfrmRamLog(QWidget* Parent = nullptr);
    ~TfrmRamLog() override;

    // Shows Log in the grid; "Show log on error" then follows Log's ShowOnError.
    void AttachRamLog(TRamLog& RamLog);
    // A new window owned by Owner and attached to RamLog (the application object's way to
    // make its log window).
    static TForm* CreateAttached(QWidget* Owner, TRamLog& RamLog);
    // A new read-only window owned by Owner showing the log file FileName, not yet shown;
    // nothing when the file cannot be read or is not a log, which an error box then says.
    static TfrmRamLog* CreateForLogFile(QWidget* Owner, const QString& FileName);

    bool ReadOnly() const { return FReadOnly; }

    QWidget* Container = nullptr;
    QWidget* pnlBottom = nullptr;
    QCheckBox* chkShowDate = nullptr;
    QCheckBox* chkShowTime = nullptr;
    QCheckBox* chkLogOnError = nullptr;
    TLogVerbFilter* trkLogVerb = nullptr;
    QPushButton* btnClear = nullptr;
    TLogGrid* Log = nullptr;
    QMenu* PopupMenu = nullptr;
    QAction* mnuCopy = nullptr;
    QAction* mnuCopyFiltered = nullptr;
    QAction* mnuCopyAll = nullptr;
    QAction* mnuSaveRtf = nullptr;
    QAction* mnuOpenLog = nullptr;

private:
    void CreateControls();
    void CreateBottomBar();
    void CreatePopupMenu();
    void FormDestroy();
    void chkLogOnErrorClick();
    void btnClearClick();
    void chkShowTimeClick();
    void chkShowDateClick();
    void mnuCopyClick();
    void mnuCopyAllClick();
    void mnuSaveRtfClick();
    void mnuOpenLogClick();
    void MakeReadOnly(const QString& FileName);

    TRamLog* FAttached = nullptr;
    bool FReadOnly = false;
};
