// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "frame/Form.h"

#include <QPointer>
#include <functional>
#include <memory>

class ILogObserver;
class TAppLog;
class TFormFactory;
class TRamLog;

// The application's log window over its RAM log. The program says how to make one (the
// factory): a form owned by Owner that shows Log and detaches from it when it is destroyed.
// Once one is given, a stand-in observer waits on the log while no window is open, and a
// warning or an error opens the window while "show log on error" is on.
class TAppLogWindow final {
public:
    using TFactory = std::function<TForm*(QWidget* Owner, TRamLog& Log)>;

    TAppLogWindow(TAppLog& Log, TFormFactory& Forms);
    ~TAppLogWindow();
    TAppLogWindow(const TAppLogWindow&) = delete;
    TAppLogWindow& operator=(const TAppLogWindow&) = delete;

    // A null factory stops windows from being opened, and the stand-in from waiting.
    void SetFactory(TFactory Factory);
    TForm* Window() const { return FWindow; }
    // Shows the window attached to the RAM log, opening one first when none is open.
    void PopUp();
    // Closes the window for good: nothing opens one afterwards.
    void Close();

private:
    void Open();
    void WatchForErrors();

    TAppLog& FLog;
    TFormFactory& FForms;
    TFactory FFactory;
    QPointer<TForm> FWindow;
    // Stands for the window while none is open.
    std::unique_ptr<ILogObserver> FOpener;
};
