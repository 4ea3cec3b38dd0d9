// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/KeyStore.h"

#include "platform/EIniFileException.h"
#include "platform/ERegistryException.h"
#include "platform/FileSystem.h"
#include "platform/KnownFolders.h"
#include "platform/ProfileFile.h"

#include <QFileInfo>

namespace {

QString KeyPath(const QString& Key) {
    return Key.split('\\', Qt::SkipEmptyParts).join('\\');
}

} // namespace

TKeyStore::TKeyStore(const QString& FileName) : FFileName(FileName) {}

QString TKeyStore::DefaultFileName() {
    return SettingsFolder() + "Vellworks/registry.ini";
}

bool TKeyStore::MakeFolder() const {
    return CreateDirectoryPath(QFileInfo(FFileName).absolutePath());
}

bool TKeyStore::CreateKey(const QString& Key) {
    if (!MakeFolder())
        return false;
    try {
        TProfileFile(FFileName).AddSection(KeyPath(Key));
    } catch (const EIniFileException&) {
        return false;
    }
    return true;
}

void TKeyStore::WriteText(const QString& Key, const QString& Name, const QString& Value) {
    try {
        MakeFolder();
        TProfileFile(FFileName).WriteString(KeyPath(Key), Name, Value);
    } catch (const EIniFileException&) {
        throw ERegistryException(QString("Failed to set data for '%1'").arg(Name));
    }
}

std::optional<QString> TKeyStore::ReadText(const QString& Key, const QString& Name) const {
    const TProfileFile file(FFileName);
    // Existence is asked first, because the default of ReadString alone could not tell a missing
    // value from an empty one.
    if (!file.ValueExists(KeyPath(Key), Name))
        return std::nullopt;
    return file.ReadString(KeyPath(Key), Name, QString());
}
