// SPDX-License-Identifier: GPL-3.0-or-later
#include "frame/FormFactory.h"

#include "frame/AppLog.h"
#include "frame/AppPaths.h"
#include "frame/AppSettings.h"
#include "frame/AppStartUp.h"
#include "frame/AppVersion.h"
#include "frame/Desktop.h"
#include "frame/InstallRecord.h"
#include "platform/Assert.h"
#include "platform/EPlatformError.h"
#include "platform/Exception.h"
#include "settings/widgets/FormPlacement.h"

#include <QApplication>
#include <QPointer>
#include <algorithm>

void TFormFactory::CheckMainFormGuards() const {
    Assert(!QCoreApplication::testAttribute(Qt::AA_DontUseNativeDialogs), "Assertion failure");
    Assert(!FMainForm, "MainForm already exists!");
    Assert(!FFontSet, "AppData.Font already assigned!");
}

void TFormFactory::CheckSecondaryFormGuards(bool CreateBeforeMainForm) const {
    if (!CreateBeforeMainForm && !FMainForm)
        throw Exception("Probably you forgot to create the main form with AppData.CreateMainForm!");
}

void TFormFactory::SetUpMainForm(TForm* Form, bool MainFormOnTaskbar, bool Show,
                                 TFormLoading Loading) {
    // Every window of ours is a top-level window with its own taskbar entry, so
    // MainFormOnTaskbar holds by construction.
    Q_UNUSED(MainFormOnTaskbar);
    FMainForm = Form;
    MainFormCaption("Initializing...");
    ApplyFormLook(Form);
    LoadStoredState(Form, Loading);
    // The application font is the main form's own: the user's stored font once
    // it is loaded, so that every form made later takes that one.
    FFont = Form->font();
    if (FSettings.RunningFirstTime())
        TInstallRecord::RegisterFirstRun();
    KeepOnDesktop(Form);
    if (FSettings.StartMinim)
        Form->showMinimized();
    else if (Show)
        Form->show();
    QCoreApplication::postEvent(Form, new QEvent(static_cast<QEvent::Type>(TForm::MSG_LateInit)));
    TAppStartUp::MainFormMade();
    MainFormCaption(QString());
}

void TFormFactory::SetUpForm(TForm* Form, bool Show, TFormLoading Loading, QWidget* Owner,
                             bool Parented) {
    if (Owner && Parented)
        CenterInParent(Form, Owner);
    else if (Owner)
        Form->setWindowFlag(Qt::Window);
    ApplyFormLook(Form);
    LoadStoredState(Form, Loading);
    if (Show)
        Form->show();
    QCoreApplication::postEvent(Form, new QEvent(static_cast<QEvent::Type>(TForm::MSG_LateInit)));
}

// A stored value the store rejects (a hot key or a colour edited by hand out
// of range) stops its load, but not the form: it opens with the state loaded
// so far, and the warning says why.
void TFormFactory::LoadStoredState(TForm* Form, TFormLoading Loading) {
    try {
        LoadFormState(Form, Loading);
    } catch (const EPlatformError& Error) {
        FLog.LogWarn("Cannot load the state of " + Form->objectName() + ": " + Error.Message());
    }
}

void TFormFactory::ShowModal(TForm* Form) {
    Form->setWindowModality(Qt::ApplicationModal);
    Form->show();
    // A form may free itself on closing: watch it through a guarded pointer.
    const QPointer<TForm> form(Form);
    while (form && form->isVisible())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

void TFormFactory::ApplyFormLook(TForm* Form) {
    if (Form == FMainForm)
        SetFont(Form->font());
    else if (FFontSet)
        Form->setFont(FFont);
    // Every desktop this runs on is a modern one: the short snap distance.
    Form->SnapBuffer = 4;
    // A stored opacity outside the byte range is brought back into it.
    const int opacity = std::clamp(FSettings.Opacity, 0, 255);
    Form->SetAlphaBlend(opacity < 255, opacity);
}

void TFormFactory::SetFont(const QFont& Value) {
    const bool wasSet = FFontSet;
    FFont = Value;
    FFontSet = true;
    if (!wasSet)
        return;
    for (QWidget* widget : QApplication::allWidgets())
        if (auto* form = qobject_cast<TForm*>(widget))
            form->setFont(Value);
}

void TFormFactory::MainFormCaption(const QString& Caption) {
    QString text = TAppPaths::AppName + TAppVersion::GetVersionInfoV();
    if (!Caption.isEmpty())
        text += " - " + Caption;
    FMainForm->setWindowTitle(text);
}
