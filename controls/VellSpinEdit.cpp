// SPDX-License-Identifier: GPL-3.0-or-later
#include "controls/VellSpinEdit.h"

#include <QApplication>
#include <QLineEdit>

namespace {

// Recolours the control on each change before the inherited Change may run; an out-of-range value
// stops there.
const QColor Orange(255, 120, 0);

} // namespace

TVellSpinEdit::TVellSpinEdit(QWidget* Owner) : TSpinEdit(Owner) {}

bool TVellSpinEdit::OutOfRange() const {
    // With limits 0 and 100, 150 passes but -1 does not.
    const bool bothLimits = MinValue() != 0 && MaxValue() != 0;
    return (bothLimits && Value() > MaxValue()) || Value() < MinValue();
}

QColor TVellSpinEdit::Color() const {
    return palette().color(QPalette::Base);
}

void TVellSpinEdit::Change() {
    QPalette colors = palette();
    const bool outOfRange = OutOfRange();
    // Taken from the application palette, since the control's own may still hold the orange.
    colors.setColor(QPalette::Base,
                    outOfRange ? Orange : QApplication::palette(this).color(QPalette::Base));
    setPalette(colors);
    lineEdit()->setPalette(colors);
    if (!outOfRange)
        TSpinEdit::Change();
}

#include "moc_VellSpinEdit.cpp"
