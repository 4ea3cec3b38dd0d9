// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "controls/SpinEdit.h"

// A spin edit that turns orange while its value is out of range and then
// fires no OnChange. The lower limit always counts; the upper one only when
// both limits are non-zero.
class TVellSpinEdit : public TSpinEdit {
    Q_OBJECT

public:
    explicit TVellSpinEdit(QWidget* Owner = nullptr);

    bool OutOfRange() const;
    // Orange (255, 120, 0) out of range, else the system's window colour.
    QColor Color() const;

protected:
    void Change() override;
};
