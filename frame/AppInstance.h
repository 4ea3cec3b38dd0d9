// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class QWidget;
class TAppLog;
class TFormFactory;
struct RCopyDataMessage;

// The application as one instance among others of its kind: the class name under which its
// main window is findable, and the registered message number that tags what one instance
// hands another. SetSingleInstanceName makes the main form findable; a later instance asks
// InstanceRunning and hands its command line over with ResurectInstance; the window passes
// each TCopyDataEvent's message to ExtractData. See frame/SingleInstance.h for the channel.
class TAppInstance final {
public:
    // A name that cannot be taken is a warning in Log; a transfer brings Forms' main form up.
    TAppInstance(TAppLog& Log, TFormFactory& Forms) : FLog(Log), FForms(Forms) {}

    // Takes ClassName, then registers the message number.
    void Identify(const QString& ClassName);
    const QString& ClassName() const { return FClassName; }

    // Makes Window (the main form, while it is being made) findable under ClassName.
    void SetSingleInstanceName(QWidget& Window);
    bool InstanceRunning() const;
    // Hands CommandLine to the instance running under ClassName.
    void ResurectInstance(const QString& CommandLine) const;
    // The receiving side: s becomes the transferred text of a message tagged CopyDataID,
    // and the main form is brought up; false for any other message.
    bool ExtractData(RCopyDataMessage& Msg, QString& s);

    unsigned CopyDataID = 0;

private:
    TAppLog& FLog;
    TFormFactory& FForms;
    QString FClassName;
};
