// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/IKeyStore.h"

// The key store as an INI file, by default ~/.config/Vellworks/registry.ini
// (inside SettingsFolder()): one section per key path, one key=value line per
// value. Leading, trailing and doubled "\" of a key path are ignored, so
// "\Software\X" and "Software\X" are the same key. As in any INI file, blanks
// around a value are not kept and a line break in it is stored as a blank.
class TKeyStore final : public IKeyStore {
public:
    explicit TKeyStore(const QString& FileName = DefaultFileName());

    static QString DefaultFileName();

    const QString& FileName() const { return FFileName; }

    bool CreateKey(const QString& Key) override;
    void WriteText(const QString& Key, const QString& Name, const QString& Value) override;
    std::optional<QString> ReadText(const QString& Key, const QString& Name) const override;

private:
    bool MakeFolder() const;

    QString FFileName;
};
