// SPDX-License-Identifier: GPL-3.0-or-later
#include "log/widgets/LogVerbFilter.h"

#include "log/widgets/LogGrid.h"
#include "system/MessageBoxes.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>

namespace {

// Lets a slider drive the verbosity of a log grid. Every change of the slider's value, by the user
// or through SetVerbosity, runs TrackBarChange, which passes the level to the grid, rewrites the
// caption and repopulates the grid. Setting the value it already has emits nothing, which ends the
// exchange between the two widgets.
const QString Caption = QStringLiteral("Log verbosity: ");
const QString Hint = QStringLiteral("Hide all messages below this level");

} // namespace

TLogVerbFilter::TLogVerbFilter(QWidget* Owner) : QFrame(Owner) {
    setFrameShape(QFrame::NoFrame);
    resize(260, 27);
    VerboLabel = new QLabel(Caption + VerbosityName(lvInfos), this);
    VerboLabel->setAlignment(Qt::AlignCenter);
    VerboLabel->setToolTip(QStringLiteral("Log verbosity\r\nHide all messages below this level."));
    FTrackBar = new QSlider(Qt::Horizontal, this);
    FTrackBar->setObjectName(QStringLiteral("VerbosityTrackbar"));
    FTrackBar->setRange(lvVerbose, lvErrors);
    FTrackBar->setValue(lvInfos);
    FTrackBar->setTickPosition(QSlider::TicksBelow);
    FTrackBar->setPageStep(1);
    FTrackBar->setFixedSize(120, 25);
    FTrackBar->setToolTip(Hint);
    auto* Layout = new QHBoxLayout(this);
    Layout->setContentsMargins(0, 0, 0, 0);
    Layout->addWidget(VerboLabel, 1);
    Layout->addWidget(FTrackBar);
    // Connected last, so that setRange and setValue above do not run TrackBarChange while no grid
    // is tied.
    connect(FTrackBar, &QSlider::valueChanged, this, &TLogVerbFilter::TrackBarChange);
}

void TLogVerbFilter::TrackBarChange() {
    if (!FLog) {
        MsgBoxError(QStringLiteral("No log assigned!"));
        return;
    }
    const auto Level = static_cast<TLogVerbLvl>(FTrackBar->value());
    FLog->SetVerbosity(Level);
    VerboLabel->setText(Caption + VerbosityName(Level));
    FLog->Populate();
}

TLogVerbLvl TLogVerbFilter::Verbosity() const {
    return static_cast<TLogVerbLvl>(FTrackBar->value());
}

void TLogVerbFilter::SetVerbosity(TLogVerbLvl Value) {
    FTrackBar->setValue(Value);
}

void TLogVerbFilter::SetLog(TLogGrid* Value) {
    // Stored before SetVerbosity, because a slider move runs TrackBarChange at once and that needs
    // the grid.
    FLog = Value;
    if (!Value)
        return;
    SetVerbosity(Value->Verbosity());
    Value->RegisterVerbFilter(this);
}

void TLogVerbFilter::SetShowDebugMsg(bool Value) {
    FShowDebugMsg = Value;
    // Raising the minimum from 0 to 1 while the slider stands at 0 makes Qt move it to 1, so
    // TrackBarChange runs and a tied grid changes level too.
    FTrackBar->setMinimum(Value ? lvDebug : lvVerbose);
}

#include "moc_LogVerbFilter.cpp"
