// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "log/LogVerbLvl.h"

#include <QFrame>
#include <QPointer>

class QLabel;
class QSlider;
class TLogGrid;

// A panel with which the user picks the lowest level a log grid shows: a caption at the left
// ("Log verbosity: " and the level's name) and a track bar at the right whose position is the
// level's ordinal, from Verbose (1) to Errors (6), or from Debug (0) with ShowDebugMsg.
//
// The filter and its grid keep each other in step without running in a circle: the grid moves
// the track bar only when it shows another level, and moving the track bar sets the grid to
// the level just chosen and rebuilds it. A filter without a grid answers every move with the
// error box "No log assigned!".
class TLogVerbFilter final : public QFrame {
    Q_OBJECT
    Q_PROPERTY(bool ShowDebugMsg READ ShowDebugMsg WRITE SetShowDebugMsg)

public:
    explicit TLogVerbFilter(QWidget* Owner = nullptr);

    bool ShowDebugMsg() const { return FShowDebugMsg; }
    void SetShowDebugMsg(bool Value);
    QSlider* TrackBar() const { return FTrackBar; }
    TLogVerbLvl Verbosity() const;
    void SetVerbosity(TLogVerbLvl Value);
    TLogGrid* Log() const { return FLog; }
    // Ties the filter to Value and takes over its level.
    void SetLog(TLogGrid* Value);

    QLabel* VerboLabel = nullptr;

private:
    void TrackBarChange();

    QPointer<TLogGrid> FLog;
    QSlider* FTrackBar = nullptr;
    bool FShowDebugMsg = false;
};
