// SPDX-License-Identifier: GPL-3.0-or-later
#include "controls/VellSpinEditD.h"

#include "platform/EPlatformError.h"

// While the delay is positive, each change restarts one timer, so a burst of changes ends in a
// single pass that applies the limits and then calls OnChanged.
TVellSpinEditD::TVellSpinEditD(QWidget* Owner, std::unique_ptr<IControlTimer> Timer)
    : TSpinEdit(Owner), FTimer(std::move(Timer)) {
    FTimer->SetInterval(FDelay);
    FTimer->OnTimer = [this] { TimerFired(); };
    FTimer->Start();
}

void TVellSpinEditD::SetDelay(int Value) {
    if (Value < 0)
        throw EPlatformError("Range check error");
    FDelay = Value;
    FTimer->SetInterval(Value);
    // A positive delay set after 0 does not start the timer; the next Change does.
    if (Value == 0)
        FTimer->Stop();
}

void TVellSpinEditD::StopTimer() {
    FTimer->Stop();
}

void TVellSpinEditD::Change() {
    if (FDelay > 0) {
        FTimer->Stop();
        FTimer->Start();
    }
    TSpinEdit::Change();
}

void TVellSpinEditD::TimerFired() {
    // Stopped first, so one start gives one pass.
    FTimer->Stop();
    if (MaxValue() != 0 && Value() > MaxValue())
        setValue(MaxValue());
    if (MinValue() != 0 && Value() < MinValue())
        setValue(MinValue());
    if (OnChanged)
        OnChanged(this);
}

#include "moc_VellSpinEditD.cpp"
