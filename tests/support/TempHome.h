// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <map>
#include <optional>

// A throw-away home for one test: HOME, XDG_CONFIG_HOME, XDG_DATA_HOME,
// XDG_RUNTIME_DIR (a 0700 folder) and TMPDIR point into a fresh temporary
// folder for the fixture's lifetime, so the known folders, the key store, the
// autostart entries, the instance sockets and the Trash all land there. The
// previous values are put back afterwards.
class TempHome final {
public:
    TempHome();
    ~TempHome();
    TempHome(const TempHome&) = delete;
    TempHome& operator=(const TempHome&) = delete;

    // The home folder, ending in "/".
    QString Home() const { return FDir.path() + '/'; }
    QString Config() const { return Home() + ".config/"; }
    QString Data() const { return Home() + ".local/share/"; }
    QString Runtime() const { return Home() + "run/"; }

private:
    QTemporaryDir FDir;
    std::map<QByteArray, std::optional<QByteArray>> FSaved;
};
