// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "controls/IControlTimer.h"
#include "controls/SpinEdit.h"

#include <memory>

// A spin edit with a second, delayed change event: OnChanged fires once the
// value has been left alone for Delay milliseconds (1200 by default). OnChange
// still fires at every change. The delay runs from construction, so OnChanged
// fires once even when nothing changed, unless StopTimer is called. When the
// delay has passed, a value beyond a non-zero limit is set back to it first.
class TVellSpinEditD : public TSpinEdit {
    Q_OBJECT

public:
    explicit TVellSpinEditD(QWidget* Owner = nullptr,
                            std::unique_ptr<IControlTimer> Timer = MakeQtControlTimer());

    int Delay() const { return FDelay; }
    // A negative delay raises ERangeError; 0 switches the delayed event off.
    void SetDelay(int Value);

    // Cancels a pending OnChanged.
    void StopTimer();

    std::function<void(QObject* Sender)> OnChanged;

protected:
    void Change() override;

private:
    void TimerFired();

    std::unique_ptr<IControlTimer> FTimer;
    int FDelay = 1200;
};
