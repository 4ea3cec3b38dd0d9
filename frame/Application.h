// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QApplication>

// The platform application object. An error that leaves an event handler is
// shown to the user in an error box and the program carries on, instead of
// ending the process.
class TApplication final : public QApplication {
    Q_OBJECT

public:
    TApplication(int& Argc, char** Argv);

    bool notify(QObject* Receiver, QEvent* Event) override;
};
