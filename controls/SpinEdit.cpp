// SPDX-License-Identifier: GPL-3.0-or-later
#include "controls/SpinEdit.h"

#include <algorithm>
#include <limits>

// Keeps an integer within limits the QSpinBox base does not know: SetValue, stepBy and
// focusOutEvent pass through Clamped, while typed text stays until focus leaves.
TSpinEdit::TSpinEdit(QWidget* Owner) : QSpinBox(Owner) {
    // The box itself never stops a value: the limits are ours.
    setRange(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    connect(this, &QSpinBox::valueChanged, this, [this] { Change(); });
}

int TSpinEdit::Clamped(qint64 Value) const {
    const qint64 low = FMinValue == FMaxValue ? minimum() : FMinValue;
    const qint64 high = FMinValue == FMaxValue ? maximum() : FMaxValue;
    // With MinValue 5 above MaxValue 3, high becomes 5 too, as std::clamp needs ordered bounds.
    return int(std::clamp(Value, low, std::max(low, high)));
}

void TSpinEdit::SetValue(int NewValue) {
    setValue(Clamped(NewValue));
}

void TSpinEdit::stepBy(int Steps) {
    // Summed in 64 bits, so a step near the int limits clamps instead of overflowing.
    SetValue(Clamped(qint64(value()) + qint64(Steps) * singleStep()));
}

void TSpinEdit::Change() {
    if (OnChange)
        OnChange(this);
}

void TSpinEdit::focusOutEvent(QFocusEvent* Event) {
    QSpinBox::focusOutEvent(Event);
    SetValue(value());
}

#include "moc_SpinEdit.cpp"
