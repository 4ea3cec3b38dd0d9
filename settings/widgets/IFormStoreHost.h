// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class QObject;
class QWidget;

// What the form and control stores need from the application that uses them:
// its settings file, its forms, its last used folder and its warning log. The
// application object registers one for its lifetime; a store made while none
// is registered behaves as without an application object. The stores thus
// know nothing of the frame above them, and tests give them a host of their own.
class IFormStoreHost {
public:
    virtual ~IFormStoreHost() = default;

    // The settings file of a store made without a file name of its own.
    virtual QString IniFile() const = 0;
    // Whether Comp is a form: a window stored by its placement, or a form
    // embedded in another, whose own controls the full mode walks.
    virtual bool IsForm(const QObject* Comp) const = 0;
    // False when the form is placed by one of the automatic placements
    // instead of its designed or stored bounds.
    virtual bool HasDesignedPosition(const QWidget* Form) const = 0;
    virtual const QWidget* MainForm() const = 0;
    virtual QString LastUsedFolder() const = 0;
    virtual void SetLastUsedFolder(const QString& Folder) = 0;
    virtual void LogWarn(const QString& Msg) = 0;
    // True while the application is starting up: its main form is not saved then.
    virtual bool Initializing() const = 0;
    // True in a development installation, where closing during start-up is reported.
    virtual bool RunningHome() const = 0;
    // Moves a form lying off the desktop back onto it.
    virtual void KeepOnDesktop(QWidget* Form) const = 0;
};

// The registered host, or null.
IFormStoreHost* FormStoreHost();
void SetFormStoreHost(IFormStoreHost* Host);
