// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/InstanceTransfer.h"

#include <QEvent>

// A transfer from another instance, sent to the window that SetSingleInstanceName
// made findable. The window's event handler passes Message to
// TAppData::ExtractData; the result left in it goes back to the sender.
class TCopyDataEvent final : public QEvent {
public:
    explicit TCopyDataEvent(RCopyDataMessage& Message) : QEvent(EventType()), Message(Message) {}

    static QEvent::Type EventType() {
        static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
        return type;
    }

    RCopyDataMessage& Message;
};
