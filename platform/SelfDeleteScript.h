// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

// The shell script that removes a program's executable once the program has
// ended, and then itself. Every path is a single-quoted shell word (a quote
// inside is written '\''), so no character of a path, not a blank, a quote, a
// "$(…)" or a line break, can change what the script does. Removing is tried
// once a second while the file is still there, for at most a minute, so a
// file that can never be removed does not keep the script alive for ever.
QByteArray SelfDeleteScript(const QString& Executable, const QString& Script);

// Writes Text to FileName as an executable script, replacing whatever had that
// name: the bytes go to a new private file beside it, which is then renamed
// over the name (a link in the way is replaced, never followed). Raises
// EPlatformError, with nothing left behind, when that fails.
void WriteScriptFile(const QString& FileName, const QByteArray& Text);

// A path as one single-quoted shell word.
QByteArray ShellQuote(const QString& Path);
