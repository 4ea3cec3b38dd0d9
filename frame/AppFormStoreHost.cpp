// SPDX-License-Identifier: GPL-3.0-or-later
#include "frame/AppFormStoreHost.h"

#include "frame/AppLog.h"
#include "frame/AppPaths.h"
#include "frame/AppStartUp.h"
#include "frame/Desktop.h"
#include "frame/FilePrompts.h"
#include "frame/FormFactory.h"

// Answers the stores by passing each request on: paths and the start-up flag come from
// process-wide statics, the main form, the last folder and the log from objects held by reference,
// which must be alive at each such call.
QString TAppFormStoreHost::IniFile() const {
    return TAppPaths::IniFile();
}

bool TAppFormStoreHost::IsForm(const QObject* Comp) const {
    return qobject_cast<const TForm*>(Comp) != nullptr;
}

bool TAppFormStoreHost::HasDesignedPosition(const QWidget* Form) const {
    const auto* form = qobject_cast<const TForm*>(Form);
    // A widget that is not a TForm, or null, counts as designed.
    return !form || form->Position == poDesigned;
}

const QWidget* TAppFormStoreHost::MainForm() const {
    return FForms.MainForm();
}

QString TAppFormStoreHost::LastUsedFolder() const {
    return FPrompts.LastUsedFolder();
}

void TAppFormStoreHost::SetLastUsedFolder(const QString& Folder) {
    FPrompts.SetLastUsedFolder(Folder);
}

void TAppFormStoreHost::LogWarn(const QString& Msg) {
    FLog.LogWarn(Msg);
}

bool TAppFormStoreHost::Initializing() const {
    return TAppStartUp::Initializing;
}

bool TAppFormStoreHost::RunningHome() const {
    return TAppPaths::RunningHome();
}

// Without the leading :: the method would call itself instead of the free function.
void TAppFormStoreHost::KeepOnDesktop(QWidget* Form) const {
    ::KeepOnDesktop(Form);
}
