// SPDX-License-Identifier: GPL-3.0-or-later
#include "frame/ScreenSnap.h"

#include <cstdlib>

namespace {

// The new start of a span [Start, Start + Size) snapped to [Low, High).
int Snap(int Start, int Size, int Low, int High, int Buffer) {
    if (std::abs(Start - Low) <= Buffer)
        return Low;
    if (std::abs(Start + Size - High) <= Buffer)
        return High - Size;
    return Start;
}

} // namespace

QPoint SnapToEdges(const QRect& Frame, const QRect& Area, int Buffer) {
    return {Snap(Frame.x(), Frame.width(), Area.x(), Area.x() + Area.width(), Buffer),
            Snap(Frame.y(), Frame.height(), Area.y(), Area.y() + Area.height(), Buffer)};
}
