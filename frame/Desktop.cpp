// SPDX-License-Identifier: GPL-3.0-or-later
#include "frame/Desktop.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

// Computes window placement on plain TBounds values, apart from any widget. The QWidget overloads
// read the current geometry, call the value version and apply its result, and KeepOnDesktop
// supplies the desktop size to them.
TBounds KeepInsideBounds(TBounds Control, int MaxWidth, int MaxHeight) {
    if (Control.Top < 0)
        Control.Top = 0;
    // A top edge less than 10 pixels above the bottom, or below it, is pulled up by half the
    // height: with MaxHeight 1000, Top 995 and Height 400 it becomes 800. The height used is the
    // one before the cut further down.
    if (Control.Top > MaxHeight - 10)
        Control.Top = MaxHeight - Control.Height / 2;
    if (Control.Left < 0)
        Control.Left = 0;
    if (Control.Left > MaxWidth - 10)
        Control.Left = MaxWidth - Control.Width / 2;
    if (Control.Height > MaxHeight)
        Control.Height = MaxHeight;
    if (Control.Width > MaxWidth)
        Control.Width = MaxWidth;
    return Control;
}

void KeepInsideBounds(QWidget* Control, int MaxWidth, int MaxHeight) {
    const TBounds before{Control->x(), Control->y(), Control->width(), Control->height()};
    const TBounds after = KeepInsideBounds(before, MaxWidth, MaxHeight);
    // Bounds that already fit cause no move or resize, and so no needless events.
    if (after == before)
        return;
    Control->move(after.Left, after.Top);
    Control->resize(after.Width, after.Height);
}

void KeepOnDesktop(QWidget* Control) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QSize desktop = screen->virtualSize();
    KeepInsideBounds(Control, desktop.width(), desktop.height());
}

TBounds CenterInParent(TBounds Control, TBounds Parent, int ParentClientWidth,
                       int ParentClientHeight) {
    // Half the spare client width is the left offset: 800 and 300 give 250. Parent's own position
    // counts only when the control is wider than the client area.
    int x = (ParentClientWidth - Control.Width) / 2;
    if (x < 0)
        x = Parent.Left - x;
    int y = (ParentClientHeight - Control.Height) / 2;
    if (y < 0)
        y = Parent.Top - y;
    Control.Left = x;
    Control.Top = y;
    return Control;
}

void CenterInParent(QWidget* Control, QWidget* Parent) {
    const TBounds placed =
        CenterInParent({Control->x(), Control->y(), Control->width(), Control->height()},
                       {Parent->x(), Parent->y(), Parent->width(), Parent->height()},
                       Parent->contentsRect().width(), Parent->contentsRect().height());
    Control->move(placed.Left, placed.Top);
}
