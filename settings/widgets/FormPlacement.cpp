// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/widgets/FormPlacement.h"

#include "platform/Assert.h"
#include "platform/EIniFileException.h"
#include "settings/widgets/IFormStoreHost.h"
#include "settings/widgets/IniFileApp.h"
#include "settings/widgets/IniFileVCL.h"
#include "system/MessageBoxes.h"

#include <QWidget>

// Both functions build a store on a section named after the form, run one load or save through it,
// and turn only EIniFileException into a logged warning. The store is built before the try block,
// so an error raised while it is constructed goes to the caller.
void LoadFormState(QWidget* Form, TFormLoading Loading) {
    IFormStoreHost* host = FormStoreHost();
    TIniFileApp store(Form->objectName(), QString(), host);
    try {
        store.LoadForm(Form, Loading);
        host->KeepOnDesktop(Form);
    } catch (const EIniFileException&) {
        host->LogWarn("Cannot load INI file: " + store.FileName());
    }
}

void SaveFormState(QWidget* Form, TFormLoading Loading) {
    IFormStoreHost* host = FormStoreHost();
    // The host is tested before it is used, so a null host skips this block and meets the Assert
    // below.
    if (host && host->Initializing() && Form == host->MainForm()) {
        if (host->RunningHome())
            MsgBoxError("Closing application while still initializing!");
        return;
    }
    Assert(host, "!!!");
    TIniFileVCL store(Form->objectName(), QString(), host);
    try {
        store.SaveForm(Form, Loading);
    } catch (const EIniFileException&) {
        host->LogWarn("Cannot save INI file: " + store.FileName());
    }
}
