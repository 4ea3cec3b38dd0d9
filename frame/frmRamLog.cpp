// SPDX-License-Identifier: GPL-3.0-or-later
#include "frame/frmRamLog.h"

#include "frame/AppData.h"
#include "log/RamLog.h"
#include "log/widgets/LogGrid.h"
#include "log/widgets/LogVerbFilter.h"
#include "platform/Failure.h"
#include "settings/widgets/FormPlacement.h"
#include "system/MessageBoxes.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>

namespace {

constexpr int Margin = 3;
// A viewer opens this far right of and below the window it was opened from.
constexpr int ViewerOffset = 30;

// Descriptions and patterns alternate, separated by bars; several patterns for one description are
// separated by semicolons, as in the next filter.
const QString RtfFilter = QStringLiteral("Rich Text Format (*.rtf)|*.rtf|All files (*.*)|*.*");
const QString LogFileFilter =
    QStringLiteral("Logs (*.ramlog *.txt)|*.ramlog;*.txt|All files (*.*)|*.*");

// With the widths fixed, a wider window gives its extra room to the verbosity filter, which alone
// has a stretch in the row.
QCheckBox* MakeCheckBox(QWidget* Parent, const QString& Caption, int Width) {
    auto* Box = new QCheckBox(Caption, Parent);
    Box->setFixedWidth(Width);
    return Box;
}

} // namespace

// Sets the defaults and builds the controls, but attaches no log: until AttachRamLog is called,
// the grid works on a log of its own.
TfrmRamLog::TfrmRamLog(QWidget* Parent) : TForm(Parent) {
    setObjectName(QStringLiteral("frmRamLog"));
    setWindowTitle(QStringLiteral("Log"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    // The window deletes itself on closing, so it must be made with new, and a pointer kept
    // elsewhere is invalid after that.
    setAttribute(Qt::WA_DeleteOnClose);
    QFont Font(QStringLiteral("Segoe UI"));
    Font.setPixelSize(13);
    setFont(Font);
    setBackgroundRole(QPalette::Button);
    setAutoFillBackground(true);
    SetAlphaBlend(true, 255);
    ScreenSnap = true;
    SnapBuffer = 3;
    move(549, 450);
    resize(604, 513);
    CreateControls();
}

// Here the child controls still exist, as Qt deletes them later in the base class destructor;
// FormDestroy needs the grid's pointer and the window's placement.
TfrmRamLog::~TfrmRamLog() {
    FormDestroy();
}

// The grid and the bottom bar have to exist before the menu, the filter's link to the grid and the
// tab order, which all refer to them.
void TfrmRamLog::CreateControls() {
    Container = new QWidget(this);
    (new QVBoxLayout(this))->setContentsMargins(0, 0, 0, 0);
    layout()->addWidget(Container);
    auto* Column = new QVBoxLayout(Container);
    Column->setContentsMargins(0, 0, 0, 0);
    Column->setSpacing(0);

    Log = new TLogGrid(Container);
    Log->setObjectName(QStringLiteral("Log"));
    QFont GridFont(QStringLiteral("Tahoma"));
    GridFont.setPixelSize(11);
    Log->setFont(GridFont);
    Log->setColumnWidth(0, 594);
    Log->SetVerbosity(lvErrors);
    auto* GridMargins = new QHBoxLayout;
    GridMargins->setContentsMargins(Margin, Margin, Margin, Margin);
    GridMargins->addWidget(Log);
    // The stretch gives the grid's row all the height that the bar leaves: in a window 513 pixels
    // high the bar takes 31 and the row 482, its own margins included.
    Column->addLayout(GridMargins, 1);

    CreateBottomBar();
    Column->addWidget(pnlBottom);
    CreatePopupMenu();

    // The filter's own level wins over the grid's stored one when the window opens.
    trkLogVerb->SetLog(Log);
    trkLogVerb->SetVerbosity(lvInfos);

    // Each call puts its second control right after its first, so the calls form a chain and must
    // keep their order: error box, Clear, filter, time, date, grid.
    setTabOrder(chkLogOnError, btnClear);
    setTabOrder(btnClear, trkLogVerb->TrackBar());
    setTabOrder(trkLogVerb->TrackBar(), chkShowTime);
    setTabOrder(chkShowTime, chkShowDate);
    setTabOrder(chkShowDate, Log);
}

void TfrmRamLog::CreateBottomBar() {
    pnlBottom = new QWidget(Container);
    pnlBottom->setObjectName(QStringLiteral("pnlBottom"));
    // Room for the 29-pixel Clear button and the row's margin of 1 pixel above and below.
    pnlBottom->setFixedHeight(31);
    chkShowDate = MakeCheckBox(pnlBottom, QStringLiteral("Show date"), 94);
    chkShowTime = MakeCheckBox(pnlBottom, QStringLiteral("Show time"), 95);
    chkLogOnError = MakeCheckBox(pnlBottom, QStringLiteral("Show log on error"), 138);
    // Ticked before the signals are connected below, so that this default does not run
    // chkLogOnErrorClick and overwrite a log's setting.
    chkLogOnError->setChecked(true);
    chkLogOnError->setToolTip(
        QStringLiteral("Show this Log window when it displays error or warning messages."));
    trkLogVerb = new TLogVerbFilter(pnlBottom);
    trkLogVerb->setObjectName(QStringLiteral("trkLogVerb"));
    btnClear = new QPushButton(QStringLiteral("Clear"), pnlBottom);
    btnClear->setFixedSize(68, 29);
    btnClear->setToolTip(QStringLiteral("Clear log"));

    auto* Row = new QHBoxLayout(pnlBottom);
    Row->setContentsMargins(Margin, 1, Margin, 1);
    for (QWidget* Control : {static_cast<QWidget*>(chkShowDate), static_cast<QWidget*>(chkShowTime),
                             static_cast<QWidget*>(chkLogOnError)})
        Row->addWidget(Control);
    Row->addWidget(trkLogVerb, 1);
    Row->addWidget(btnClear);

    // The state change, not the click: a box ticked by assistive technology or from code
    // must take effect as well.
    connect(chkShowDate, &QCheckBox::toggled, this, &TfrmRamLog::chkShowDateClick);
    connect(chkShowTime, &QCheckBox::toggled, this, &TfrmRamLog::chkShowTimeClick);
    connect(chkLogOnError, &QCheckBox::toggled, this, &TfrmRamLog::chkLogOnErrorClick);
    connect(btnClear, &QPushButton::clicked, this, &TfrmRamLog::btnClearClick);
}

void TfrmRamLog::CreatePopupMenu() {
    PopupMenu = new QMenu(this);
    PopupMenu->setToolTipsVisible(true);
    mnuCopy = PopupMenu->addAction(QStringLiteral("Copy line"));
    mnuCopyFiltered = PopupMenu->addAction(QStringLiteral("Copy all (filtered)"));
    mnuCopyFiltered->setEnabled(false);
    mnuCopyAll = PopupMenu->addAction(QStringLiteral("Copy all (unfiltered)"));
    mnuCopyAll->setToolTip(QStringLiteral("Returns all lines, even if a filter is applied."));
    PopupMenu->addSeparator();
    mnuSaveRtf = PopupMenu->addAction(QStringLiteral("Save as RTF\u2026"));
    mnuOpenLog = PopupMenu->addAction(QStringLiteral("Open log file\u2026"));
    mnuOpenLog->setToolTip(
        QStringLiteral("Shows a saved log or a log from pyrolane-run in a window of its own."));
    connect(mnuCopy, &QAction::triggered, this, &TfrmRamLog::mnuCopyClick);
    connect(mnuCopyAll, &QAction::triggered, this, &TfrmRamLog::mnuCopyAllClick);
    connect(mnuSaveRtf, &QAction::triggered, this, &TfrmRamLog::mnuSaveRtfClick);
    connect(mnuOpenLog, &QAction::triggered, this, &TfrmRamLog::mnuOpenLogClick);
    // With this policy a right click only emits the signal, which leaves the moment before the
    // menu opens for updating its items.
    Log->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Log, &QWidget::customContextMenuRequested, this, [this](const QPoint& At) {
        // Decided anew at each opening, by the same test as in mnuCopyClick: only a row above 0
        // counts as a line to copy.
        mnuCopy->setEnabled(Log->Row() > 0);
        // For a scroll area the position is relative to the viewport, hence the mapping through
        // it. popup returns at once and does not wait for a choice.
        PopupMenu->popup(Log->viewport()->mapToGlobal(At));
    });
}

// The window is returned hidden, so showing it is left to the caller; freeing it is not, as it
// goes when it is closed or with Owner.
TForm* TfrmRamLog::CreateAttached(QWidget* Owner, TRamLog& RamLog) {
    auto* Window = new TfrmRamLog(Owner);
    Window->AttachRamLog(RamLog);
    return Window;
}

// FormDestroy goes back to RamLog through FAttached, so the log must still exist when the window
// is destroyed.
void TfrmRamLog::AttachRamLog(TRamLog& RamLog) {
    Log->AssignExternalRamLog(&RamLog);
    FAttached = &RamLog;
    Log->Populate();
    // A change of the box runs chkLogOnErrorClick, which acts on the grid's current log. This
    // therefore follows AssignExternalRamLog, and the value written back is the one just read.
    chkLogOnError->setChecked(RamLog.ShowOnError);
}

TfrmRamLog* TfrmRamLog::CreateForLogFile(QWidget* Owner, const QString& FileName) {
    // The pointer owns the window until the file is loaded, so both failure returns free it. After
    // release, closing the window or the end of Owner does.
    auto Viewer = std::make_unique<TfrmRamLog>(Owner);
    // Done before loading, so that a viewer discarded after a failed load is already marked
    // read-only and FormDestroy does not save its position.
    Viewer->MakeReadOnly(FileName);
    // The lines go into the grid's own log, which lives as long as the window.
    try {
        // False stands for a file that was read but is no log; one that cannot be read raises a
        // Failure instead.
        if (!Viewer->Log->RamLog()->LoadFromFile(FileName)) {
            MsgBoxError(QStringLiteral("This is not a log file of this program: ") + FileName);
            return nullptr;
        }
    } catch (const Failure& Error) {
        MsgBoxError(QStringLiteral("Cannot read the log file ") + FileName + ": " +
                    Error.Message());
        return nullptr;
    }
    Viewer->Log->Populate();
    return Viewer.release();
}

void TfrmRamLog::MakeReadOnly(const QString& FileName) {
    FReadOnly = true;
    setWindowTitle(QStringLiteral("Log - ") + QFileInfo(FileName).fileName());
    // Unticking runs chkLogOnErrorClick, which clears the flag in the viewer's own log. The
    // application's setting stays as it is, because the grid does not hold the application's log
    // here.
    chkLogOnError->setChecked(false);
    chkLogOnError->setEnabled(false);
    btnClear->setEnabled(false);
}

// Closing frees the window (it is deleted on close), so this also runs when it is closed.
void TfrmRamLog::FormDestroy() {
    // The observer is removed only while it is still this window's grid; if another one has taken
    // its place on the log, that one must go on receiving lines.
    if (FAttached && FAttached->LogObserver() == Log)
        FAttached->UnregisterLogObserver();
    FAttached = nullptr;
    // A viewer skips this, as it is the same kind of form under the same object name and its
    // position would replace that of the ordinary log window.
    if (AppData && !FReadOnly)
        SaveFormState(this, flPosOnly);
}

// The application's log keeps the choice in its settings.
void TfrmRamLog::chkLogOnErrorClick() {
    const bool Show = chkLogOnError->isChecked();
    if (AppData && AppData->RamLog.get() == Log->RamLog())
        AppData->SetShowLogOnError(Show);
    else
        Log->RamLog()->ShowOnError = Show;
}

void TfrmRamLog::btnClearClick() {
    Log->Clear();
}

void TfrmRamLog::chkShowTimeClick() {
    Log->SetShowTime(chkShowTime->isChecked());
}

void TfrmRamLog::chkShowDateClick() {
    Log->SetShowDate(chkShowDate->isChecked());
}

void TfrmRamLog::mnuCopyClick() {
    // Tested again because the menu does not block: the grid can change between its opening and
    // the click.
    if (Log->Row() > 0)
        Log->CopyCurLine();
}

void TfrmRamLog::mnuCopyAllClick() {
    Log->CopyAll();
}

void TfrmRamLog::mnuSaveRtfClick() {
    if (!AppData)
        return;
    // FileName carries the proposal into the dialog, Log.rtf in the last used folder, and is then
    // the path to save to.
    QString FileName = AppData->LastUsedFolder() + QStringLiteral("Log.rtf");
    if (!AppData->PromptToSaveFile(FileName, RtfFilter, QStringLiteral("rtf"),
                                   QStringLiteral("Save the log as RTF")))
        return;
    // Qt does not support exceptions that leave a slot, so a failed save has to end here, as a
    // message.
    try {
        Log->SaveAsRtf(FileName);
    } catch (const Failure& Error) {
        MsgBoxError(QStringLiteral("Cannot save the log: ") + Error.Message());
    }
}

void TfrmRamLog::mnuOpenLogClick() {
    if (!AppData)
        return;
    QString FileName = AppData->LastUsedFolder();
    if (!AppData->PromptToLoadFile(FileName, LogFileFilter, QStringLiteral("Open log file")))
        return;
    // A viewer goes with the window this one goes with (the main window), so that it stays
    // when this one is closed.
    QWidget* Owner = parentWidget() ? parentWidget() : this;
    // On null the user has already been told the reason, so nothing more is shown.
    TfrmRamLog* Viewer = CreateForLogFile(Owner, FileName);
    if (!Viewer)
        return;
    // Opened from a window at 549, 450, the viewer appears at 579, 480, which keeps the title bar
    // of the first in sight.
    Viewer->move(pos() + QPoint(ViewerOffset, ViewerOffset));
    Viewer->show();
}

#include "moc_frmRamLog.cpp"
