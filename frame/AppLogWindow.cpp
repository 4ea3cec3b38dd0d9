// SPDX-License-Identifier: GPL-3.0-or-later
#include "frame/AppLogWindow.h"

#include "frame/AppLog.h"
#include "frame/AppStartUp.h"
#include "frame/FormFactory.h"
#include "log/ILogObserver.h"
#include "log/RamLog.h"

#include <QScopedValueRollback>

namespace {

// Stands for the log window while none is open: a warning or an error asks it to show the
// window, and it opens one. A window that fails to open cannot ask again from inside.
class TLogWindowOpener final : public ILogObserver {
public:
    explicit TLogWindowOpener(TAppLogWindow& Owner) : FOwner(Owner) {}

    void Populate() override {}
    void PopUpWindow() override {
        if (FOpening || TAppStartUp::Initializing)
            return;
        const QScopedValueRollback Guard(FOpening, true);
        FOwner.PopUp();
    }

private:
    TAppLogWindow& FOwner;
    bool FOpening = false;
};

} // namespace

TAppLogWindow::TAppLogWindow(TAppLog& Log, TFormFactory& Forms)
    : FLog(Log), FForms(Forms), FOpener(std::make_unique<TLogWindowOpener>(*this)) {}

TAppLogWindow::~TAppLogWindow() = default;

void TAppLogWindow::SetFactory(TFactory Factory) {
    FFactory = std::move(Factory);
    if (!FFactory && FLog.RamLog->LogObserver() == FOpener.get())
        FLog.RamLog->UnregisterLogObserver();
    else if (FFactory && !FWindow)
        WatchForErrors();
}

void TAppLogWindow::PopUp() {
    if (!FWindow && FFactory)
        Open();
    FLog.RamLog->PopUpWindow();
}

void TAppLogWindow::Close() {
    FFactory = nullptr;
    delete FWindow;
    FLog.RamLog->UnregisterLogObserver();
}

// The window attaches itself to the log; once it is gone the opener stands in again.
void TAppLogWindow::Open() {
    TForm* window = FFactory(FForms.MainForm(), *FLog.RamLog);
    FWindow = window;
    QObject::connect(window, &QObject::destroyed, [this] { WatchForErrors(); });
    FForms.SetUpForm(window, false, flPosOnly, FForms.MainForm(), false);
}

void TAppLogWindow::WatchForErrors() {
    if (FFactory && !FLog.RamLog->LogObserver())
        FLog.RamLog->RegisterLogObserver(FOpener.get());
}
