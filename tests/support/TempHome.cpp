// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/TempHome.h"

#include <QDir>
#include <QFile>

namespace {

// The destructor restores just these names, so a variable newly set in the constructor must be
// listed here too.
const char* const Variables[] = {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "TMPDIR",
                                 "XDG_RUNTIME_DIR"};

} // namespace

TempHome::TempHome() {
    // An unset variable is saved as nullopt, which keeps it apart from one set to an empty text.
    // This must run before the first qputenv below, or the new values would be saved.
    for (const char* name : Variables)
        FSaved[name] =
            qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt;
    QDir().mkpath(Home() + "tmp");
    QDir().mkpath(Home() + "run");
    QFile::setPermissions(Home() + "run", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("HOME", FDir.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (Home() + ".config").toUtf8());
    qputenv("XDG_DATA_HOME", (Home() + ".local/share").toUtf8());
    qputenv("TMPDIR", (Home() + "tmp").toUtf8());
    qputenv("XDG_RUNTIME_DIR", (Home() + "run").toUtf8());
}

TempHome::~TempHome() {
    for (const auto& [name, value] : FSaved) {
        if (value)
            qputenv(name.constData(), *value);
        else
            qunsetenv(name.constData());
    }
}
