// SPDX-License-Identifier: GPL-3.0-or-later
#include "frame/Form.h"

#include "frame/ScreenSnap.h"

#include <QCloseEvent>
#include <QScreen>

TForm::TForm(QWidget* Parent) : QWidget(Parent) {}

void TForm::SetAlphaBlend(bool Enabled, int Value) {
    FAlphaBlend = Enabled;
    FAlphaBlendValue = Value;
    setWindowOpacity(Enabled ? Value / 255.0 : 1.0);
}

bool TForm::event(QEvent* Event) {
    if (Event->type() != static_cast<QEvent::Type>(MSG_LateInit))
        return QWidget::event(Event);
    LateInit();
    return true;
}

void TForm::closeEvent(QCloseEvent* Event) {
    if (!FormCloseQuery()) {
        Event->ignore();
        return;
    }
    Event->accept();
    emit Closed();
}

// A maximised or full-screen window is where the window manager put it: moving it would drop
// it out of that state, and its frame margins may not be known yet.
void TForm::moveEvent(QMoveEvent* Event) {
    QWidget::moveEvent(Event);
    if (!ScreenSnap || !isWindow() || !screen())
        return;
    if (windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))
        return;
    const QRect frame = frameGeometry();
    const QPoint snapped = SnapToEdges(frame, screen()->availableGeometry(), SnapBuffer);
    if (snapped != frame.topLeft())
        move(snapped);
}

#include "moc_Form.cpp"
