// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/InstanceTransfer.h"

#include <QString>

class QWidget;

// The single-instance pieces of the application object over the instance
// channel (platform/InstanceChannel.h): a window is made findable under a
// class name, a later instance finds it and hands it its command line as
// UTF-16 text, tagged with the registered message number.
class TSingleInstance final {
public:
    // Makes Window findable under ClassName: every whole transfer reaches it
    // as a TCopyDataEvent while the sender waits. The listener lives as long
    // as Window. Raises EPlatformError when the name cannot be taken.
    static void Listen(QWidget& Window, const QString& ClassName);

    static bool Running(const QString& ClassName);

    // Hands CommandLine to the instance under ClassName and waits until it
    // has handled it, at most the channel's time-out. Nothing happens when
    // none runs. A text of more than half a million characters (over the
    // channel's 1 MB) raises EPlatformError.
    static void Send(const QString& ClassName, quint32 Tag, const QString& CommandLine);

    // The receiving side's check: false when Msg is not tagged Tag or carries
    // no text; otherwise s is the text and Msg's result the reply 2006.
    static bool Extract(RCopyDataMessage& Msg, quint32 Tag, QString& s);

    static constexpr qint32 CopyDataReply = 2006;
};
