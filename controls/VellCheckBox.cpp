// SPDX-License-Identifier: GPL-3.0-or-later
#include "controls/VellCheckBox.h"

#include <QEvent>
#include <QFontMetrics>

namespace {

// Fits the width of a check box to its caption, with SetCaption, SetAutoSize and font changes all
// leading to AdjustWidth.
constexpr int CheckMarkWidth = 21;
constexpr int Slack = 4;

} // namespace

TVellCheckBox::TVellCheckBox(QWidget* Owner) : QCheckBox(Owner) {}

void TVellCheckBox::SetAutoSize(bool Value) {
    if (Value == FAutoSize)
        return;
    // Set first, because AdjustWidth resizes only when the flag is already on.
    FAutoSize = Value;
    if (Value)
        AdjustWidth();
}

void TVellCheckBox::SetCaption(const QString& Caption) {
    setText(Caption);
    update();
    AdjustWidth();
}

void TVellCheckBox::AdjustWidth() {
    // A caption 60 pixels wide gives 60 + 21 + 4 = 85.
    if (FAutoSize)
        resize(QFontMetrics(font()).horizontalAdvance(text()) + CheckMarkWidth + Slack, height());
    FAutoSize = true;
}

void TVellCheckBox::changeEvent(QEvent* Event) {
    QCheckBox::changeEvent(Event);
    // Tested here because AdjustWidth would switch auto-sizing on.
    if (Event->type() == QEvent::FontChange && FAutoSize)
        AdjustWidth();
}

#include "moc_VellCheckBox.cpp"
