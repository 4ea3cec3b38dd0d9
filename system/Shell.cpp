// SPDX-License-Identifier: GPL-3.0-or-later
#include "system/Shell.h"

#include "platform/ILauncher.h"
#include "system/Files.h"
#include "system/MessageBoxes.h"

#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

namespace {

// Opens programs, documents, folders and addresses through Launcher and turns a failure into a
// message. Results follow one rule: above 32 the request was accepted, and 32 or less is an error
// code, which ShellErrorMessage puts into words. ExecuteShell joins the two, and OpenURL goes
// through it. GetTaskManagerPath and GetTaskManagerParams search separately but must agree, since
// the parameters fit only the program that the first one finds.
constexpr int FileNotFound = 2;
constexpr int PathNotFound = 3;

const QStringList SystemMonitors{"gnome-system-monitor", "plasma-systemmonitor",
                                 "xfce4-taskmanager", "mate-system-monitor", "lxtask"};
const QStringList Terminals{"x-terminal-emulator", "xterm"};

// "https://...", "mailto:...", "file:///...": a scheme of two or more letters
// (one letter would be a drive) followed by a colon.
bool IsAddress(const QString& target) {
    static const QRegularExpression scheme("^[A-Za-z][A-Za-z0-9+.-]+:");
    return scheme.match(target).hasMatch();
}

// The order of names is the order of preference: the first one installed wins, and an empty text
// means none is.
QString FindFirst(const QStringList& names) {
    for (const QString& name : names) {
        QString path = QStandardPaths::findExecutable(name);
        if (!path.isEmpty())
            return path;
    }
    return QString();
}

// A bare name is looked up on the PATH first, as a shell would.
QString Resolve(const QString& fileName) {
    if (fileName.contains('/'))
        return fileName;
    const QString found = QStandardPaths::findExecutable(fileName);
    return found.isEmpty() ? fileName : found;
}

// A file missing from an existing folder gives 2; when the folder is missing as well, the code is
// 3.
int MissingCode(const QFileInfo& info) {
    return QFileInfo(info.absolutePath()).isDir() ? FileNotFound : PathNotFound;
}

} // namespace

int ShellOpen(const QString& FileName, const QString& Params, const QString& WorkDir) {
    if (FileName.isEmpty())
        return FileNotFound;
    if (IsAddress(FileName))
        return Launcher().OpenWithDefault(FileName);
    const QFileInfo info(Resolve(FileName));
    if (!info.exists())
        return MissingCode(info);
    // isFile is tested too because folders usually carry the execute permission; without it a
    // folder would be started as a program.
    if (info.isFile() && info.isExecutable())
        return Launcher().StartProgram(info.absoluteFilePath(), QProcess::splitCommand(Params),
                                       WorkDir);
    return Launcher().OpenWithDefault(info.absoluteFilePath());
}

QString ShellErrorMessage(int Code, const QString& FileName) {
    static const QMap<int, QString> messages{
        {0, "The operating system is out of memory or resources."},
        {3, "Path not found!"},
        {5, "The operating system denied access! Do you have admin rights?"},
        {8, "Out of memory!"},
        {12, "Application was designed for a different operating system."},
        {13, "Application was designed for MS-DOS 4.0"},
        {15, "Attempt to load a real-mode program."},
        {16,
         "Attempt to load a second instance of an application with non-readonly data segments."},
        {19, "Attempt to load a compressed application file."},
        {20, "Dynamic-link library (DLL) file failure."},
        {26, "A sharing violation occurred!"},
        {27, "The file name association is incomplete or invalid!"},
        {28, "The DDE transaction could not be completed because the request timed out!"},
        {29, "The DDE transaction failed!"},
        {30, "The DDE transaction could not be completed because other DDE transactions were being "
             "processed!"},
        {31, "There is no application associated with the given file name extension!"},
        {32, "The specified DLL was not found!"},
    };
    if (Code == FileNotFound)
        return "Exe file not found!" + FileName;
    return messages.value(Code, "ShellExecute error " + QString::number(Code));
}

bool ExecuteShell(const QString& FileName, const QString& Params, bool ShowError, int ShowCmd) {
    Q_UNUSED(ShowCmd);
    // A bare name or a path with characters not allowed gives an empty working folder here instead
    // of an exception.
    const int code = ShellOpen(FileName, Params, ExtractPath(FileName, true));
    const bool accepted = code > 32;
    if (!accepted && ShowError)
        MsgBoxError(ShellErrorMessage(code, FileName));
    return accepted;
}

void OpenURL(const QString& Address) {
    // replace changes the text it is called on, so it needs a copy of the const Address.
    QString quoted = Address;
    ExecuteShell(quoted.replace('"', "%22"), QString(), true, SW_SHOWNORMAL);
}

void ExploreFolder(const QString& Folder) {
    if (DirectoryExistMsg(Folder))
        Launcher().OpenWithDefault(Folder);
}

bool SelectInExplorer(const QString& Path) {
    const QFileInfo info(Path);
    if (Path.isEmpty() || !info.exists())
        return false;
    // absolutePath is the folder that holds the item, so "/home/a.txt" opens "/home".
    return Launcher().OpenWithDefault(info.absolutePath()) > 32;
}

QString GetSystemDir() {
    return "/usr/bin/";
}

QString GetTaskManagerPath() {
    QString path = FindFirst(SystemMonitors);
    if (path.isEmpty())
        path = FindFirst(Terminals);
    // With nothing installed the bare first name is returned, so the result is never empty.
    return path.isEmpty() ? SystemMonitors.first() : path;
}

QString GetTaskManagerParams() {
    // A system monitor needs no parameters, and without a terminal there is nothing to pass them
    // to. Only a terminal gets -e with the program to run: htop when installed, else top.
    if (!FindFirst(SystemMonitors).isEmpty() || FindFirst(Terminals).isEmpty())
        return QString();
    return QStandardPaths::findExecutable("htop").isEmpty() ? "-e top" : "-e htop";
}
