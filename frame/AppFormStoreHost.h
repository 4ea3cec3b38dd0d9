// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "settings/widgets/IFormStoreHost.h"

class TAppLog;
class TFilePrompts;
class TFormFactory;

// The application object as the form and control stores see it: its forms, the folder its
// file prompts last used and its log. The application object registers one for its lifetime.
class TAppFormStoreHost final : public IFormStoreHost {
public:
    TAppFormStoreHost(const TFormFactory& Forms, TFilePrompts& Prompts, TAppLog& Log)
        : FForms(Forms), FPrompts(Prompts), FLog(Log) {}

    QString IniFile() const override;
    bool IsForm(const QObject* Comp) const override;
    bool HasDesignedPosition(const QWidget* Form) const override;
    const QWidget* MainForm() const override;
    QString LastUsedFolder() const override;
    void SetLastUsedFolder(const QString& Folder) override;
    void LogWarn(const QString& Msg) override;
    bool Initializing() const override;
    bool RunningHome() const override;
    void KeepOnDesktop(QWidget* Form) const override;

private:
    const TFormFactory& FForms;
    TFilePrompts& FPrompts;
    TAppLog& FLog;
};
