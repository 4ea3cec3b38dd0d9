// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/KnownFolders.h"

#include <QDir>
#include <QStandardPaths>

namespace {

// Answers where settings, data, documents and temporary files belong, with a slash at the end so
// that callers can append a name directly. An empty path stays empty instead of turning into the
// root folder. The environment is read at each call, and an unset or relative variable gives way
// to the default.
QString WithSlash(const QString& Folder) {
    return Folder.isEmpty() || Folder.endsWith('/') ? Folder : Folder + '/';
}

// An absolute folder from the environment variable Name, else HomeRelative
// inside the home folder.
QString XdgFolder(const char* Name, const QString& HomeRelative) {
    const QString value = qEnvironmentVariable(Name);
    if (QDir::isAbsolutePath(value))
        return WithSlash(value);
    return WithSlash(QDir::homePath() + '/' + HomeRelative);
}

} // namespace

QString SettingsFolder() {
    return XdgFolder("XDG_CONFIG_HOME", ".config");
}

QString AllUsersDataFolder() {
    return XdgFolder("XDG_DATA_HOME", ".local/share");
}

QString DocumentsFolder() {
    return WithSlash(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
}

QString TempFolder() {
    const QString value = qEnvironmentVariable("TMPDIR");
    return QDir::isAbsolutePath(value) ? WithSlash(value) : QStringLiteral("/tmp/");
}
