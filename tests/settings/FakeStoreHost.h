// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "settings/widgets/IFormStoreHost.h"

#include <QStringList>
#include <QWidget>

// A form as the stores see it in these tests: a named widget.
class TTestForm : public QWidget {
public:
    explicit TTestForm(const QString& Name, QWidget* Parent = nullptr) : QWidget(Parent) {
        setObjectName(Name);
    }
};

// The application as the stores see it, on a settings file of the test's own;
// registered for its lifetime.
class FakeStoreHost final : public IFormStoreHost {
public:
    explicit FakeStoreHost(QString File) : FFile(std::move(File)) { SetFormStoreHost(this); }
    ~FakeStoreHost() override { SetFormStoreHost(nullptr); }
    FakeStoreHost(const FakeStoreHost&) = delete;
    FakeStoreHost& operator=(const FakeStoreHost&) = delete;

    QString IniFile() const override { return FFile; }
    bool IsForm(const QObject* Comp) const override {
        return dynamic_cast<const TTestForm*>(Comp) != nullptr;
    }
    bool HasDesignedPosition(const QWidget*) const override { return true; }
    const QWidget* MainForm() const override { return Main; }
    QString LastUsedFolder() const override { return Folder; }
    void SetLastUsedFolder(const QString& Value) override { Folder = Value; }
    void LogWarn(const QString& Msg) override { Warnings << Msg; }
    bool Initializing() const override { return false; }
    bool RunningHome() const override { return false; }
    void KeepOnDesktop(QWidget*) const override {}

    const QWidget* Main = nullptr;
    QString Folder;
    QStringList Warnings;

private:
    QString FFile;
};
