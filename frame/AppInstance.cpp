// SPDX-License-Identifier: GPL-3.0-or-later
#include "frame/AppInstance.h"

#include "frame/AppLog.h"
#include "frame/FormFactory.h"
#include "frame/ProcessActions.h"
#include "frame/SingleInstance.h"
#include "platform/EPlatformError.h"
#include "platform/WindowMessages.h"

void TAppInstance::Identify(const QString& ClassName) {
    FClassName = ClassName;
    CopyDataID = RegisterWindowMessage("VellCopyDataID");
}

void TAppInstance::SetSingleInstanceName(QWidget& Window) {
    // A name another live instance holds stays with it: this window is then
    // simply not findable, as the second of two windows of one class would be.
    try {
        TSingleInstance::Listen(Window, FClassName);
    } catch (const EPlatformError& e) {
        FLog.LogWarn(e.Message());
    }
}

bool TAppInstance::InstanceRunning() const {
    return TSingleInstance::Running(FClassName);
}

void TAppInstance::ResurectInstance(const QString& CommandLine) const {
    TSingleInstance::Send(FClassName, CopyDataID, CommandLine);
}

bool TAppInstance::ExtractData(RCopyDataMessage& Msg, QString& s) {
    s.clear();
    if (Msg.dwData != CopyDataID)
        return false;
    const bool result = TSingleInstance::Extract(Msg, CopyDataID, s);
    TProcessActions::Restore(FForms.MainForm());
    return result;
}
