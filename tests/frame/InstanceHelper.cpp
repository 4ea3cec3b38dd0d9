// SPDX-License-Identifier: GPL-3.0-or-later
// A small program of the frame for the tests that need two real processes:
// it makes the application object and, depending on its first argument,
// listens as a single instance, hands a text to one, or ends itself with one
// of the process actions. It reports on its standard output, line by line.
//   listen <class>        findable under <class>; "quit" on stdin ends it
//   send <class> <text>   prints "running 0|1", then hands <text> over
//   selfdelete | restart  does that once the event loop runs
//   hidetaskbar           asks to be left out of the taskbar, then shows
//   (no argument)         the restarted program: touches $HOME/restarted
#include "frame/AppData.h"
#include "frame/Application.h"
#include "frame/CopyDataEvent.h"
#include "platform/FixedFileInfo.h"

#include <QFile>
#include <QSocketNotifier>
#include <cstdio>
#include <unistd.h>

PYRO_DEFINE_VERSION_RECORD(3, 1, 0, 7);

namespace {

void Say(const QString& Line) {
    std::fputs(qPrintable(Line + "\n"), stdout);
    std::fflush(stdout);
}

class HelperForm final : public TForm {
public:
    explicit HelperForm(QWidget* Parent = nullptr) : TForm(Parent) {
        setObjectName("HelperForm");
        Mode = QCoreApplication::arguments().value(1);
        if (Mode == "listen")
            AppData->SetSingleInstanceName(*this);
    }

    QString Mode;

protected:
    bool event(QEvent* Event) override {
        if (Event->type() != TCopyDataEvent::EventType())
            return TForm::event(Event);
        RCopyDataMessage& message = static_cast<TCopyDataEvent*>(Event)->Message;
        QString text;
        const bool extracted = AppData->ExtractData(message, text);
        Say(QString("extract %1 result %2 bytes %3 minimized %4 [%5]")
                .arg(extracted)
                .arg(message.Result)
                .arg(message.Data.size())
                .arg(isMinimized())
                .arg(text));
        // Minimised again, so every transfer shows whether it restored the window.
        showMinimized();
        return true;
    }

    void LateInit() override {
        if (Mode == "listen") {
            showMinimized();
            Say("ready");
        } else if (Mode == "selfdelete") {
            AppData->SelfDelete();
        } else if (Mode == "restart") {
            AppData->Restart();
        } else if (Mode == "hidetaskbar") {
            AppData->HideFromTaskbar();
            show();
        }
    }
};

HelperForm* MainForm = nullptr;

int Send(const QStringList& Args) {
    Say(QString("running %1").arg(AppData->InstanceRunning()));
    AppData->ResurectInstance(Args.value(3));
    Say("sent");
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    TApplication application(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() < 2) {
        QFile marker(qEnvironmentVariable("HOME") + "/restarted");
        return marker.open(QIODevice::WriteOnly) ? 0 : 1;
    }
    TAppData appData("InstanceHelper", args.value(2), true, false);
    AppData = &appData;
    if (args[1] == "send")
        return Send(args);
    AppData->CreateMainForm(MainForm, true, false, flPosOnly);
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&input] {
        char buffer[64];
        if (::read(STDIN_FILENO, buffer, sizeof buffer) <= 0) {
            input.setEnabled(false);
            QCoreApplication::quit();
        }
    });
    const int result = application.exec();
    delete MainForm;
    AppData = nullptr;
    return result;
}
