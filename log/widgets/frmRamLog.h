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
// current line or every line. The window is attached to a RAM log with AttachRamLog and
// detaches itself from it, and saves its placement, when it is destroyed.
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

    TRamLog* FAttached = nullptr;
};
