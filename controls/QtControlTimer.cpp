// SPDX-License-Identifier: GPL-3.0-or-later
#include "controls/QtControlTimer.h"

// Passes each timeout of the QTimer on to whichever OnTimer handler is set at that moment.
TQtControlTimer::TQtControlTimer() {
    QObject::connect(&FTimer, &QTimer::timeout, [this] {
        if (OnTimer)
            OnTimer();
    });
}

std::unique_ptr<IControlTimer> MakeQtControlTimer() {
    return std::make_unique<TQtControlTimer>();
}
