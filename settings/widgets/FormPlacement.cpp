#include "settings/widgets/FormPlacement.h"

#include "frame/AppData.h"
#include "frame/Desktop.h"
#include "platform/Assert.h"
#include "platform/EIniFileException.h"
#include "settings/widgets/IniFileApp.h"
#include "system/MessageBoxes.h"

void LoadFormState(TForm* Form, TFormLoading Loading) {
    TIniFileApp store(Form->Name(), QString());
    try {
        store.LoadForm(Form, Loading);
        KeepOnDesktop(Form);
    } catch (const EIniFileException&) {
        if (AppData)
            AppData->LogWarn("Cannot load INI file: " + store.FileName());
    }
}

void SaveFormState(TForm* Form, TFormLoading Loading) {
    if (TAppData::Initializing && AppData && Form == AppData->MainForm()) {
        if (TAppData::RunningHome())
            MsgBoxError("Closing application while still initializing!");
        return;
    }
    Assert(AppData, "!!!");
    TIniFileApp store(Form->Name(), QString());
    try {
        store.SaveForm(Form, Loading);
    } catch (const EIniFileException&) {
        AppData->LogWarn("Cannot save INI file: " + store.FileName());
    }
}
