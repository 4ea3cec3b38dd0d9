// SPDX-License-Identifier: GPL-3.0-or-later
#include "frame/Application.h"

#include "platform/Failure.h"
#include "system/MessageBoxes.h"

#include <cstdio>

TApplication::TApplication(int& Argc, char** Argv) : QApplication(Argc, Argv) {}

namespace {

// Showing an error must not raise one in turn (the box is logged, and logging may fail): an error
// leaving here would end the program. What cannot be shown goes to the standard error stream.
void ShowError(const QString& Text) noexcept {
    try {
        MsgBoxError(Text);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n(and while showing it: %s)\n", qPrintable(Text), error.what());
    }
}

} // namespace

bool TApplication::notify(QObject* Receiver, QEvent* Event) {
    try {
        return QApplication::notify(Receiver, Event);
    } catch (const Failure& error) {
        ShowError(error.Message());
    } catch (const std::exception& error) {
        ShowError(QString::fromUtf8(error.what()));
    }
    return false;
}

#include "moc_Application.cpp"
