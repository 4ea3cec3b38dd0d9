// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "log/ILogObserver.h"

#include <QStringList>
#include <mutex>
#include <utility>

// Records the calls a log makes to its observer, in order.
class TObserverSpy final : public ILogObserver {
public:
    void Populate() override { Record(QStringLiteral("Populate")); }
    void PopUpWindow() override { Record(QStringLiteral("PopUpWindow")); }

    // The calls so far, and forgets them.
    QStringList Take() {
        const std::lock_guard Guard(FLock);
        return std::exchange(FCalls, {});
    }

private:
    void Record(const QString& Call) {
        const std::lock_guard Guard(FLock);
        FCalls.append(Call);
    }

    std::mutex FLock;
    QStringList FCalls;
};
