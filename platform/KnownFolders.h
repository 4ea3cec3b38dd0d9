// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The user's folders, each ending in "/". They are looked up on every call
// from the environment, so a test (or a program started with another HOME)
// redirects them by setting HOME and the XDG variables. A relative XDG
// variable is ignored, as the XDG base-directory rules ask.

// Where per-user settings live: $XDG_CONFIG_HOME, else ~/.config/.
QString SettingsFolder();

// Data shared by every program of the user: $XDG_DATA_HOME, else
// ~/.local/share/ (a user cannot write to a system-wide folder).
QString AllUsersDataFolder();

// The user's documents folder as xdg-user-dirs names it, else ~/Documents/;
// empty when the system cannot name one.
QString DocumentsFolder();

// The temporary folder: $TMPDIR when it is an absolute path, else /tmp/.
QString TempFolder();
