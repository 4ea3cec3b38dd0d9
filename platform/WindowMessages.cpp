// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/WindowMessages.h"

#include <QByteArray>

unsigned RegisterWindowMessage(const QString& Name) {
    // Names match without regard to case, as registered messages always have.
    const QByteArray key = Name.toLower().toUtf8();
    return 0xC000u + (qChecksum(key) % 0x4000u);
}
