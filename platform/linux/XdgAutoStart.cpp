// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/XdgAutoStart.h"

#include "platform/FileSystem.h"
#include "platform/KnownFolders.h"
#include "platform/WholeFile.h"

#include <QFile>

namespace {

// The escapes of a desktop-entry string value.
QString EscapeString(const QString& Text) {
    QString result;
    for (const QChar ch : Text) {
        if (ch == '\\')
            result += "\\\\";
        else if (ch == '\n')
            result += "\\n";
        else if (ch == '\r')
            result += "\\r";
        else if (ch == '\t')
            result += "\\t";
        else
            result += ch;
    }
    // A leading blank would be taken for space around "=".
    if (result.startsWith(' '))
        result.replace(0, 1, "\\s");
    return result;
}

// One argument of an Exec line: quoted, with the four characters that keep a
// meaning inside quotes escaped, and "%" doubled so it is no field code.
QString QuoteArgument(const QString& Argument) {
    QString quoted = "\"";
    for (const QChar ch : Argument) {
        if (ch == '"' || ch == '`' || ch == '$' || ch == '\\')
            quoted += '\\';
        quoted += ch;
        if (ch == '%')
            quoted += '%';
    }
    return quoted + '"';
}

bool IsEntryName(const QString& Name) {
    return !Name.isEmpty() && Name != "." && Name != ".." && !Name.contains('/') &&
           !Name.contains(QChar(0));
}

} // namespace

TXdgAutoStart::TXdgAutoStart(const QString& Folder) : FFolder(Folder) {
    if (!FFolder.endsWith('/'))
        FFolder += '/';
}

QString TXdgAutoStart::DefaultFolder() {
    return SettingsFolder() + "autostart/";
}

QString TXdgAutoStart::EntryFileName(const QString& Name) const {
    return FFolder + Name + ".desktop";
}

QString TXdgAutoStart::ExecValue(const QString& FilePath) {
    return EscapeString(QuoteArgument(FilePath));
}

bool TXdgAutoStart::Add(const QString& Name, const QString& FilePath) {
    if (!IsEntryName(Name) || !CreateDirectoryPath(FFolder))
        return false;
    // TryExec makes the desktop skip the entry once the program is removed.
    const QString entry = "[Desktop Entry]\nType=Application\nName=" + EscapeString(Name) +
                          "\nTryExec=" + EscapeString(FilePath) + "\nExec=" + ExecValue(FilePath) +
                          "\n";
    return SaveWholeFile(EntryFileName(Name), entry.toUtf8()).isEmpty();
}

bool TXdgAutoStart::Remove(const QString& Name) {
    if (!IsEntryName(Name))
        return false;
    QFile file(EntryFileName(Name));
    return !file.exists() || file.remove();
}
