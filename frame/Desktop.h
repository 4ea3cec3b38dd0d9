// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QWidget;

// A rectangle as the placement rules see it: position and size in pixels.
struct TBounds {
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;

    bool operator==(const TBounds&) const = default;
};

// Brings a form back inside a desktop of MaxWidth × MaxHeight whose origin is
// 0, 0: each step sees the effect of the ones before, and a form left of or
// above the origin is moved to 0.
TBounds KeepInsideBounds(TBounds Control, int MaxWidth, int MaxHeight);
void KeepInsideBounds(QWidget* Control, int MaxWidth, int MaxHeight);

// KeepInsideBounds against the virtual desktop that spans all screens.
void KeepOnDesktop(QWidget* Control);

// Centres a control of the given size in a parent's client area. Where the
// control is larger than the parent, the offset is taken from the parent's own
// position rather than from 0.
TBounds CenterInParent(TBounds Control, TBounds Parent, int ParentClientWidth,
                       int ParentClientHeight);
void CenterInParent(QWidget* Control, QWidget* Parent);
