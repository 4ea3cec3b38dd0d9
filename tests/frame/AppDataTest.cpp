// SPDX-License-Identifier: GPL-3.0-or-later
#include "frame/AppData.h"
#include "frame/Application.h"
#include "log/RamLog.h"
#include "platform/EAssertionFailed.h"
#include "platform/EPlatformError.h"
#include "platform/Exception.h"
#include "settings/widgets/FormPlacement.h"
#include "system/MessageBoxes.h"
#include "tests/support/FakeMessageBoxes.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/main/FreshProcess.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>

namespace {

// A form that writes down what it sees while the application object builds it.
class ProbeForm final : public TForm {
public:
    // Runs inside the application object's creation call, so it copies the state of that moment
    // into members; by the time a test can look at the form, the initializing phase may be over.
    explicit ProbeForm(QWidget* Parent = nullptr) : TForm(Parent) {
        setObjectName("ProbeForm");
        InitializingAtCreation = TAppData::Initializing;
        // The exception is caught here so that its text can be compared later and the creation
        // under test goes on. RaisedAtCreation stays empty when nothing is thrown.
        try {
            TAppData::RaiseIfStillInitializing();
        } catch (const Exception& e) {
            RaisedAtCreation = e.Message();
        }
    }

    bool InitializingAtCreation = false;
    QString RaisedAtCreation;
    QStringList Captions;
    bool VisibleAtLateInit = false;
    int LateInits = 0;

protected:
    void changeEvent(QEvent* Event) override {
        TForm::changeEvent(Event);
        // Qt sends this event after the title has changed, so windowTitle() is already the new one
        // and Captions lists the titles in the order they were set.
        if (Event->type() == QEvent::WindowTitleChange)
            Captions << windowTitle();
    }
    // Counts the calls instead of setting a flag, so that a second late initialization would show
    // as well.
    void LateInit() override { ++LateInits; }
};

// A form that closes itself as soon as it is up, and frees itself on closing.
class SelfClosingForm final : public TForm {
public:
    explicit SelfClosingForm(QWidget* Parent = nullptr) : TForm(Parent) {
        setObjectName("SelfClosingForm");
        // Closing now deletes the form, so a pointer to it must not be used once its close has
        // been worked off.
        setAttribute(Qt::WA_DeleteOnClose);
    }

protected:
    void LateInit() override { close(); }
};

} // namespace

// Everything that needs the program's one application object, in the order of
// its life: construction, the main form, destruction.
TEST(AppData, LifeOfTheApplicationObject) {
    FakeMessageBoxes boxes;
    const QString configHome = qEnvironmentVariable("XDG_CONFIG_HOME");
    auto* appData = new TAppData("Pyrolane", QString(), true, false);
    // The test sets the global pointer itself right after construction and clears it again before
    // the object is deleted.
    AppData = appData;

    EXPECT_TRUE(TAppData::Initializing);
    EXPECT_EQ(appData->SingleInstClassName(), "Pyrolane");
    EXPECT_EQ(TAppData::AppDataFolder(false), configHome + "/Pyrolane/");
    EXPECT_TRUE(QFileInfo(configHome + "/Pyrolane").isDir());
    EXPECT_EQ(TAppData::IniFile(), configHome + "/Pyrolane/Pyrolane.ini");
    EXPECT_GE(appData->CopyDataID, 0xC000u);

    // First start: no settings file yet.
    EXPECT_TRUE(appData->RunningFirstTime());
    EXPECT_TRUE(appData->AutoStartUp);
    EXPECT_FALSE(appData->StartMinim);
    EXPECT_TRUE(appData->Minimize2Tray);
    EXPECT_EQ(appData->HintType, htTooltips);
    EXPECT_EQ(appData->HideHint(), 4000);
    // This value is below 255, so the main form made further down must come out blended, with 250
    // as its blend value.
    EXPECT_EQ(appData->Opacity, 250);
    EXPECT_EQ(appData->UserPath, TAppData::AppDataFolder(false));
    EXPECT_FALSE(appData->ShowLogOnError());
    EXPECT_EQ(appData->CompanyName, "Keldrum");

    // An ASSERT, because the next checks read item 0 and must not run on an empty list.
    ASSERT_EQ(appData->RamLog->Lines->Count(), 1);
    EXPECT_EQ(appData->RamLog->Lines->getItem(0)->Msg, "Pyrolane v2.5.7 started.");
    EXPECT_EQ(appData->RamLog->Lines->getItem(0)->Level, lvVerbose);
    EXPECT_EQ(TAppData::GetVersionInfo(false), "2.5.7");
    EXPECT_EQ(TAppData::GetVersionInfo(true), "2.5.7.1234");

    ProbeForm* probe = nullptr;
    // With the last argument false, a form asked for before the main form is refused.
    // OpacityDecidesAlphaBlending passes true there and gets its form without any main form.
    EXPECT_EQ(MessageOf<Exception>(
                  [&] { appData->CreateForm(probe, false, flPosOnly, nullptr, false, false); }),
              "Probably you forgot to create the main form with AppData.CreateMainForm!");

    appData->CreateMainForm(probe, true, false, flPosOnly);
    EXPECT_EQ(appData->MainForm(), probe);
    EXPECT_TRUE(probe->InitializingAtCreation);
    EXPECT_EQ(probe->RaisedAtCreation,
              "Application not properly initialized.\r\n\r\nPLEASE REPORT the steps "
              "necessary to reproduce this bug and restart the application.");
    // The whole list is compared, so an additional title change during creation would fail the
    // test just as a missing one would.
    EXPECT_EQ(probe->Captions,
              (QStringList{"Pyrolane v2.5.7 - Initializing...", "Pyrolane v2.5.7"}));
    EXPECT_FALSE(TAppData::Initializing);
    EXPECT_NO_THROW(TAppData::RaiseIfStillInitializing());
    EXPECT_FALSE(probe->isVisible());
    EXPECT_TRUE(probe->AlphaBlend());
    EXPECT_EQ(probe->AlphaBlendValue(), 250);
    // The count has to be read on both sides of processEvents: 0 before shows that the call did
    // not happen during creation, 1 after shows that it was waiting in the event queue.
    EXPECT_EQ(probe->LateInits, 0) << "late initialization must be posted, not sent";
    QCoreApplication::processEvents();
    EXPECT_EQ(probe->LateInits, 1);

    // The refused call gets the existing probe pointer, which is still needed for the rest of the
    // test.
    EXPECT_EQ(MessageOf<EAssertionFailed>(
                  [&] { appData->CreateMainForm(probe, true, false, flPosOnly); }),
              "MainForm already exists!");

    ProbeForm* before = nullptr;
    // A further form made with the last argument true exists beside the main form and does not
    // take its place.
    appData->CreateForm(before, false, flPosOnly, nullptr, false, true);
    EXPECT_NE(appData->MainForm(), before);
    delete before;

    // The forms go first, while the application object still exists; then the global pointer is
    // cleared, and only then is the object deleted.
    delete probe;
    AppData = nullptr;
    delete appData;
    // Construction is refused even after the first object is gone: it is allowed once per process.
    // The tests below that construct a TAppData therefore do so within InFreshProcess, and this
    // one has to cover the whole life in one go.
    EXPECT_EQ(MessageOf<Exception>([] { TAppData("Pyrolane", QString(), true, false); }),
              "Error! AppData aready constructed!");
}

TEST(AppData, NameChecks) {
    // Adjacent literals join without a separator, so the first text expected is "Invalid
    // characters in AppNamea|b". The colon case has a wording of its own, which ends in ": "
    // before the name.
    const struct {
        const char* Name;
        const char* Failure;
    } cases[] = {
        {"a|b", "Invalid characters in AppName"
                "a|b"},
        {"a*b", "Invalid characters in AppName"
                "a*b"},
        {"", "AppName is empty!"},
        {"a:b", "Invalid chars in AppName: "
                "a:b"},
    };
    // Each name needs its own process, as a construction in one case could otherwise decide the
    // outcome of the next.
    for (const auto& c : cases)
        InFreshProcess([&] {
            return Expect(
                MessageOf<EAssertionFailed>([&] { TAppData(c.Name, QString(), true, false); }),
                c.Failure);
        });
}

TEST(AppData, SecondConstructionFailsInTheSameProcess) {
    InFreshProcess([] {
        TAppData first("Pyrolane", "PyroWindow", true, false);
        // A window class name that is given is kept, while LifeOfTheApplicationObject passes an
        // empty one and gets the application name. The lambda reports by its string: text is a
        // failure, an empty string a pass.
        if (first.SingleInstClassName() != "PyroWindow")
            return QString("window class name not kept");
        return Expect(MessageOf<Exception>([] { TAppData("Other", QString(), true, false); }),
                      "Error! AppData aready constructed!");
    });
}

TEST(AppData, OpacityDecidesAlphaBlending) {
    InFreshProcess([] {
        TAppData appData("Pyrolane", QString(), true, false);
        AppData = &appData;
        QString failure;
        // The three values lie around the limit: 255 gives no blending and 255, 254 gives blending
        // and 254, and 300 gives no blending with the value cut to 255.
        for (const int opacity : {255, 254, 300}) {
            appData.Opacity = opacity;
            ProbeForm* form = nullptr;
            appData.CreateForm(form, false, flPosOnly, nullptr, false, true);
            const bool wantBlend = opacity < 255;
            const int wantValue = std::min(opacity, 255);
            // Mismatches are gathered instead of returned at once, so one run names every opacity
            // that went wrong.
            if (form->AlphaBlend() != wantBlend || form->AlphaBlendValue() != wantValue)
                failure += QString("opacity %1 gave %2/%3; ")
                               .arg(opacity)
                               .arg(form->AlphaBlend())
                               .arg(form->AlphaBlendValue());
            delete form;
        }
        return failure;
    });
}

TEST(AppData, DialogSwitchOffFailsTheMainFormAssertion) {
    InFreshProcess([] {
        TAppData appData("Pyrolane", QString(), true, false);
        AppData = &appData;
        // Set after the application object is made and before the main form, since CreateMainForm
        // is the call expected to fail on it.
        QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs, true);
        ProbeForm* form = nullptr;
        return Expect(MessageOf<EAssertionFailed>(
                          [&] { appData.CreateMainForm(form, true, false, flPosOnly); }),
                      "Assertion failure");
    });
}

// A settings folder that cannot be made (a file stands in its way) must not
// stop the program from starting or from closing; what cannot be saved is logged.
TEST(AppData, UnwritableSettingsFolderNeitherStopsTheStartNorTheClose) {
    InFreshProcess([] {
        // A plain file where a folder is expected makes creating anything below it fail whatever
        // the user's rights, which withdrawn write permission would not do for root.
        const QString blocker = qEnvironmentVariable("HOME") + "/blocker";
        QFile file(blocker);
        file.open(QIODevice::WriteOnly);
        file.close();
        // The variable must point at the blocker before TAppData is constructed. The change is
        // meant for this process alone, another reason to run it in a fresh one.
        qputenv("XDG_CONFIG_HOME", blocker.toLocal8Bit());
        auto* appData = new TAppData("Pyrolane", QString(), true, false);
        AppData = appData;
        ProbeForm* form = nullptr;
        appData->CreateMainForm(form, true, false, flPosOnly);
        SaveFormState(form, flPosOnly); // what the main window does when it closes
        delete form;
        QString failure;
        const auto& lines = *appData->RamLog->Lines;
        // Looks at the last log line only, so the warning from SaveFormState must be the newest
        // entry when the check runs.
        if (lines.getItem(lines.Count() - 1)->Msg != "Cannot save INI file: " + TAppData::IniFile())
            failure = "no warning for the form's placement";
        AppData = nullptr;
        delete appData;
        return failure;
    });
}

// The application font is the main form's font as stored, so the forms made after it take the
// user's font, not the designed one.
TEST(AppData, SecondaryFormsTakeTheStoredMainFormFont) {
    InFreshProcess([] {
        const QString folder = qEnvironmentVariable("XDG_CONFIG_HOME") + "/Pyrolane/";
        QDir().mkpath(folder);
        QFile file(folder + "Pyrolane.ini");
        file.open(QIODevice::WriteOnly);
        // Written before the application object exists, so the settings are there from its start.
        // The checks below expect style 2 to come back as italic and 17 as the size in points.
        file.write("[ProbeForm]\nFormFont=\nFormFontName=DejaVu Serif\nFormFontSize=17\n"
                   "FormFontStyle=2\n");
        file.close();
        auto* appData = new TAppData("Pyrolane", QString(), true, false);
        AppData = appData;
        ProbeForm* main = nullptr;
        appData->CreateMainForm(main, true, false, flPosOnly);
        // The file has a section for ProbeForm and none for this form, so a matching font here can
        // only have come by way of the main form.
        SelfClosingForm* other = nullptr;
        appData->CreateForm(other, false, flPosOnly, nullptr, false, false);
        const QFont font = other->font();
        QString failure;
        if (font.family() != "DejaVu Serif" || font.pointSize() != 17 || !font.italic())
            failure = "the secondary form has " + font.toString();
        // Compares with the font the main form really has, not with the stored values, so the two
        // must agree in every attribute of QFont.
        if (appData->Font() != main->font())
            failure += "; the application font is " + appData->Font().toString();
        delete other;
        delete main;
        AppData = nullptr;
        delete appData;
        return failure;
    });
}

TEST(AppData, ModalFormThatFreesItselfEndsTheWait) {
    InFreshProcess([] {
        TAppData appData("Pyrolane", QString(), true, false);
        AppData = &appData;
        ProbeForm* main = nullptr;
        appData.CreateMainForm(main, true, false, flPosOnly);
        // The form closes and frees itself while this call is waiting for it. The test passes by
        // getting past this line: a wait that missed the end of the form would never return.
        appData.CreateFormModal<SelfClosingForm>(flPosOnly, main);
        delete main;
        return QString();
    });
}

namespace {

// A box that cannot be shown, as when logging its text fails.
class ThrowingBoxes final : public IMessageBoxService {
public:
    int Show(const QString&, const QString&, int) override {
        // Stands for a second error, raised while the first one is being reported.
        throw EPlatformError("Cannot create file: Not a directory");
    }
};

class ThrowingHandler final : public QObject {
public:
    bool event(QEvent*) override { throw Exception("the handler failed"); }
};

} // namespace

// An error from an event handler is shown; an error while showing it must not end the program.
TEST(Application, AnErrorWhileShowingAnErrorStaysInside) {
    // sendEvent passes through the application object's notify, so the test says something about
    // TApplication only if the running instance is one.
    ASSERT_TRUE(qobject_cast<TApplication*>(QCoreApplication::instance()));
    ThrowingBoxes boxes;
    // The earlier service is kept and put back at the end, because boxes is a local object and the
    // registered pointer would outlive it.
    IMessageBoxService* previous = SetMessageBoxService(&boxes);
    ThrowingHandler target;
    QEvent event(QEvent::User);
    // Two exceptions arise in this one call: the handler's own, and then the one from the box
    // meant to show it. Neither may reach the caller.
    EXPECT_NO_THROW(QCoreApplication::sendEvent(&target, &event));
    SetMessageBoxService(previous);
}
