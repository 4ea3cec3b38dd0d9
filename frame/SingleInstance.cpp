// SPDX-License-Identifier: GPL-3.0-or-later
#include "frame/SingleInstance.h"

#include "frame/CopyDataEvent.h"
#include "platform/InstanceChannel.h"

#include <QCoreApplication>
#include <QWidget>
#include <QtEndian>

namespace {

// Two bytes for each UTF-16 unit, low byte first on every machine: "A" becomes 41 00. A character
// outside the basic plane is two units and takes four bytes.
QByteArray ToUtf16(const QString& Text) {
    QByteArray bytes(Text.size() * 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < Text.size(); ++i)
        qToLittleEndian<quint16>(Text[i].unicode(), bytes.data() + 2 * i);
    return bytes;
}

// An odd last byte is no character and is left out.
QString FromUtf16(const QByteArray& Bytes) {
    QString text(Bytes.size() / 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i)
        text[i] = QChar(qFromLittleEndian<quint16>(Bytes.constData() + 2 * i));
    return text;
}

} // namespace

void TSingleInstance::Listen(QWidget& Window, const QString& ClassName) {
    QWidget* window = &Window;
    // No pointer is kept, because the window passed last owns the server; the captured pointer is
    // therefore not used after the window is gone.
    new TInstanceServer(
        ClassName,
        [window](RCopyDataMessage& Message) {
            // The event lives on the stack, so it must be sent and not posted: sendEvent returns
            // once the window has handled it.
            TCopyDataEvent event(Message);
            QCoreApplication::sendEvent(window, &event);
        },
        window);
}

bool TSingleInstance::Running(const QString& ClassName) {
    return InstanceAlive(ClassName);
}

void TSingleInstance::Send(const QString& ClassName, quint32 Tag, const QString& CommandLine) {
    SendToInstance(ClassName, Tag, ToUtf16(CommandLine));
}

bool TSingleInstance::Extract(RCopyDataMessage& Msg, quint32 Tag, QString& s) {
    // Cleared before the checks, so that a false result does not leave an earlier text in s.
    s.clear();
    if (Msg.dwData != Tag || Msg.Data.isEmpty())
        return false;
    s = FromUtf16(Msg.Data);
    Msg.Result = CopyDataReply;
    return true;
}
