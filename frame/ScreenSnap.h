// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPoint>
#include <QRect>

// Where a window whose frame is Frame goes when it snaps to the edges of Area:
// each edge of the frame within Buffer pixels of the same edge of Area (inside
// or outside) is put on it; left and top win over right and bottom when the
// window is as large as the area. The frame's position otherwise.
QPoint SnapToEdges(const QRect& Frame, const QRect& Area, int Buffer);
