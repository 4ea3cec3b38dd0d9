// SPDX-License-Identifier: GPL-3.0-or-later
#include "system/Files.h"

#include "platform/Assert.h"
#include "platform/EPlatformError.h"
#include "platform/Exception.h"
#include "platform/FileSystem.h"
#include "platform/KnownFolders.h"
#include "platform/Trash.h"
#include "platform/WholeFile.h"
#include "system/IFileDialogs.h"
#include "system/MessageBoxes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QtGlobal>

namespace {

// Helpers that split and check paths, create folders, read and write text files, and run the file
// dialogs and deletions. Text positions are 1-based, so LastPos and CopyTo fit together, while the
// Qt calls beneath them count from 0. Failures come back as a result value, as Exception for
// invalid paths and failed writes, or as EPlatformError for failed reads and bad drive letters.
// The one variable shared between calls is Dialogs, which SetFileDialogs must set before a prompt
// can return a choice.
const QString InvalidPathChars = QStringLiteral("\"*<>?|");
const QString LongPathPrefix = QStringLiteral("\\\\?\\");
// This prefix itself begins with LongPathPrefix, so PosAfterLongPathPrefix has to test it first;
// the other order would answer 5 for a UNC path instead of 9.
const QString LongUncPrefix = QStringLiteral("\\\\?\\UNC\\");
const QString DefaultFilter = QStringLiteral("All files (*.*)|*.*");
constexpr char Utf8Bom[] = "\xEF\xBB\xBF";

// Not owned: nothing here deletes it, so the installer keeps it alive until another one, or null,
// takes its place.
IFileDialogs* Dialogs = nullptr;

bool HasCharAbove(const QString& Text, char16_t Code) {
    for (const QChar ch : Text)
        if (ch.unicode() > Code)
            return true;
    return false;
}

// A WriteBom of 2 marks only text that plain ASCII cannot hold: "é" is code 233 and gets the mark,
// "abc" does not. A value other than 1 or 2 means no mark.
bool WantsBom(const QString& Text, int WriteBom) {
    return WriteBom == 1 || (WriteBom == 2 && HasCharAbove(Text, 127));
}

// Both values go into one arg() call, which fills the places in a single pass, so a file name that
// contains %2 is not taken for the place of the reason.
[[noreturn]] void RaiseWriteError(const QString& FileName, const QString& Reason) {
    throw Exception(QString("Error writing to file %1: %2").arg(FileName, Reason));
}

bool IsLineBreak(QChar Ch) {
    return Ch == '\r' || Ch == '\n';
}

bool IsAsciiLetter(QChar Ch) {
    return (Ch >= 'A' && Ch <= 'Z') || (Ch >= 'a' && Ch <= 'z');
}

// The encoding named by a byte-order mark at the start of Bytes, if any.
std::optional<QStringConverter::Encoding> EncodingOfBom(const QByteArray& Bytes) {
    if (Bytes.startsWith(Utf8Bom))
        return QStringConverter::Utf8;
    if (Bytes.startsWith("\xFF\xFE"))
        return QStringConverter::Utf16LE;
    if (Bytes.startsWith("\xFE\xFF"))
        return QStringConverter::Utf16BE;
    return std::nullopt;
}

// A full path starts at the root; a colon marks a Windows drive path, which is
// reported the same way.
bool LooksLikeFullPath(const QString& Folder) {
    return Folder.startsWith('/') || Folder.contains(':');
}

bool DeleteForGood(const QString& Item, QString& Reason) {
    const QFileInfo info(Item);
    // A link, even to a folder, is removed as the link: its target is not ours.
    if (info.isDir() && !info.isSymLink()) {
        if (QDir(Item).removeRecursively())
            return true;
        // removeRecursively goes on past items it cannot delete and returns only a bool, so there
        // is no system reason to pass on, and part of the folder may already be gone.
        Reason = "Some items could not be deleted";
        return false;
    }
    QFile file(Item);
    if (file.remove())
        return true;
    Reason = file.errorString();
    return false;
}

bool UserConfirms(const QString& Item, bool DeleteToRecycle) {
    const QString question = DeleteToRecycle ? "Do you want to move this item to the Trash?\r\n"
                                             : "Do you want to delete this item for good?\r\n";
    // Any answer but IDYES counts as no, including the 0 that MsgBoxGeneric returns when no
    // message box service is installed.
    return MsgBoxGeneric(question + Item, "Confirm", MB_YESNO | MB_ICONQUESTION) == IDYES;
}

} // namespace

// ---- Paths and texts ----

QString Trail(const QString& Path) {
    if (Path.isEmpty() || Path.endsWith('/'))
        return Path;
    return Path + '/';
}

bool HasValidPathChars(const QString& Path) {
    if (Path.isEmpty())
        return false;
    for (const QChar ch : Path)
        if (InvalidPathChars.contains(ch))
            return false;
    return true;
}

QString ExtractPath(const QString& FullPath, bool ReturnEmptyIfInvalid) {
    if (!HasValidPathChars(FullPath)) {
        if (ReturnEmptyIfInvalid)
            return QString();
        throw Exception("The path is invalid!\r\n" + FullPath);
    }
    // "/home/a.txt" has its last delimiter at 5 and gives "/home/"; "/a.txt" has it at 0 and gives
    // "/"; "/home/" gives itself.
    const qsizetype slash = FullPath.lastIndexOf('/');
    if (slash < 0)
        return QString();
    // The root keeps its only delimiter.
    return Trail(FullPath.left(slash == 0 ? 1 : slash));
}

QString ExtractOnlyName(const QString& FullPath) {
    const QString name = FullPath.mid(FullPath.lastIndexOf('/') + 1);
    const int dot = LastPos('.', name);
    // For "my.tool.exe" dot is 8 and characters 1 to 7 remain. For ".profile" dot is 1, so CopyTo
    // gets the range 1 to 0 and returns an empty text. A name without a dot has dot 0 and is kept
    // whole.
    return dot > 0 ? CopyTo(name, 1, dot - 1) : name;
}

int PosAfterLongPathPrefix(const QString& Path) {
    if (Path.startsWith(LongUncPrefix))
        return LongUncPrefix.size() + 1;
    if (Path.startsWith(LongPathPrefix))
        return LongPathPrefix.size() + 1;
    return 1;
}

bool PathHasValidColon(const QString& Path) {
    if (Path.trimmed().isEmpty())
        return true;
    qsizetype start = PosAfterLongPathPrefix(Path) - 1; // 0-based from here on
    // Only a single ASCII letter at the start of the path proper may have a colon after it. "C:/a"
    // moves start from 0 to 2 and passes; "C:/a:b" still has a colon at 4 and fails. The size test
    // comes first so that a bare prefix is not read past its end.
    if (start + 1 < Path.size() && IsAsciiLetter(Path[start]) && Path[start + 1] == ':')
        start += 2;
    return Path.indexOf(':', start) < 0;
}

QString GetMyDocuments() {
    return Trail(DocumentsFolder());
}

QString GetTempFolder() {
    return TempFolder();
}

QString LastChar(const QString& Text) {
    return Text.isEmpty() ? QString() : Text.right(1);
}

int LastPos(QChar Ch, const QString& Text) {
    // lastIndexOf gives -1 for no match, which the added 1 turns into 0, a value no real position
    // has.
    return static_cast<int>(Text.lastIndexOf(Ch) + 1);
}

QString CopyTo(const QString& Text, int FromPos, int ToPos) {
    // A negative count would make mid() take the rest of the text.
    if (ToPos < FromPos)
        return QString();
    return Text.mid(FromPos - 1, ToPos - FromPos + 1);
}

QString ReplaceEnters(const QString& Text, const QString& ReplaceWith) {
    QString result = Text;
    result.replace('\n', ReplaceWith);
    result.replace('\r', ReplaceWith);
    return result;
}

QString RemoveLastEnter(const QString& Text) {
    QString result = Text;
    if (result.isEmpty() || !IsLineBreak(result.back()))
        return result;
    result.chop(1);
    // "a\r\n" becomes "a", and so does "a\n\n". The emptiness test is needed again because the
    // text may have been a single break.
    if (!result.isEmpty() && IsLineBreak(result.back()))
        result.chop(1);
    return result;
}

QString ReplaceUnicodeChars(const QString& Text, QChar ReplaceWith) {
    QString result;
    result.reserve(Text.size());
    for (qsizetype i = 0; i < Text.size(); ++i) {
        const QChar ch = Text[i];
        if (ch.unicode() <= 255) {
            result += ch;
            continue;
        }
        result += ReplaceWith;
        // Skipping the low half keeps a pair from giving two replacements. A half without its
        // partner is replaced on its own.
        if (ch.isHighSurrogate() && i + 1 < Text.size() && Text[i + 1].isLowSurrogate())
            ++i;
    }
    return result;
}

// ---- Folders and files ----

bool DirectoryExists(const QString& Folder, bool FollowLink) {
    if (Folder.isEmpty() || Folder.back() == ' ')
        return false;
    const QFileInfo info(Folder);
    // isDir looks through a link to its target, so a link has to be turned away first when
    // FollowLink is false.
    if (!FollowLink && info.isSymLink())
        return false;
    return info.isDir();
}

int ForceDirectories(const QString& Folder) {
    Assert(!Folder.isEmpty(), "ForceDirectories - Parameter is empty!");
    if (DirectoryExists(Folder, true))
        return 0;
    try {
        CreateDirectoryPath(Folder);
    } catch (const EPlatformError&) {
        return -1; // a name no folder can have
    }
    // Success is judged by looking at the disk again, so a creation that ends without an exception
    // but leaves no folder still gives -1.
    return DirectoryExists(Folder, true) ? 1 : -1;
}

bool DirectoryExistMsg(const QString& Folder) {
    if (DirectoryExists(Folder, true))
        return true;
    if (Folder.isEmpty())
        MsgBoxError("DirectoryExistMsg: No folder specified!");
    else if (LooksLikeFullPath(Folder))
        MsgBoxError("Folder does not exist:\r\n" + Folder);
    else
        MsgBoxError("A relative path was provided instead of a full path!\r\n" + Folder);
    return false;
}

bool ForceDirectoriesMsg(const QString& Folder) {
    const int result = ForceDirectories(Folder);
    if (result < 0)
        MsgBoxError("Cannot create folder: " + Folder +
                    "\r\nProbably you are trying to write to a folder to which you don't have "
                    "write permissions, or, the folder you want to create is invalid.");
    return result >= 0;
}

bool FileExistsMsg(const QString& FileName) {
    if (QFileInfo(FileName).isFile())
        return true;
    MsgBoxError(FileName.isEmpty() ? QString("No file specified!")
                                   : "File does not exist!\r\n" + FileName);
    return false;
}

void StringToFile(const QString& FileName, const QString& Text, bool Overwrite, int WriteBom) {
    // The folder part as it stands: every character but "/" is allowed in a
    // Linux name, and a bare file name goes to the current folder.
    const qsizetype slash = FileName.lastIndexOf('/');
    if (slash >= 0)
        ForceDirectories(FileName.left(slash + 1));
    if (Overwrite) {
        const QByteArray mark = WantsBom(Text, WriteBom) ? QByteArray(Utf8Bom) : QByteArray();
        const QString reason = SaveWholeFile(FileName, mark + Text.toUtf8());
        if (!reason.isEmpty())
            RaiseWriteError(FileName, reason);
        return;
    }
    QFile file(FileName);
    const QByteArray bytes = Text.toUtf8();
    // The steps run in order and stop at the first failure. The count is compared in bytes, since
    // "é" is one character but two bytes in UTF-8. QFile buffers its writes, so flush brings a
    // late error such as a full disk to light before the file is closed.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append) || file.write(bytes) != bytes.size() ||
        !file.flush())
        RaiseWriteError(FileName, file.errorString());
}

QString StringFromFile(const QString& FileName,
                       std::optional<QStringConverter::Encoding> Encoding) {
    QFile file(FileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EPlatformError(QString("Cannot open file %1: %2").arg(FileName, file.errorString()));
    const QByteArray bytes = file.readAll();
    // readAll cannot report a failure itself; without this check a file read only in part would be
    // returned as complete text.
    if (file.error() != QFileDevice::NoError)
        throw EPlatformError(QString("Cannot read file %1: %2").arg(FileName, file.errorString()));
    if (!Encoding)
        Encoding = EncodingOfBom(bytes);
    if (!Encoding)
        return QString::fromLocal8Bit(bytes);
    // The decoder skips a leading mark of its own encoding.
    QStringDecoder decoder(*Encoding);
    return decoder.decode(bytes);
}

// ---- Drives ----

bool ValidDrive(const QString& Path) {
    return Path.startsWith('/');
}

bool DiskInDrive(int DriveNumber) {
    return DriveNumber == 0;
}

int DriveLetterToNumber(QChar Letter) {
    // Only the ASCII letters name drives: the upper case of another letter
    // would give a number that no drive has.
    if (Letter == '@')
        return 0;
    if (!IsAsciiLetter(Letter))
        throw EPlatformError("Not a drive letter: " + QString(Letter));
    // A has code 65, so 65 - 64 gives 1; z is first raised to Z, code 90, and gives 26.
    return Letter.toUpper().unicode() - 64;
}

// ---- Dialogs and the Trash ----

IFileDialogs* SetFileDialogs(IFileDialogs* NewDialogs) {
    IFileDialogs* previous = Dialogs;
    Dialogs = NewDialogs;
    return previous;
}

bool SelectAFolder(QString& Folder, const QString& Title, unsigned Options) {
    if (!Dialogs)
        return false;
    const std::optional<QString> chosen = Dialogs->SelectFolder(Folder, Title, Options);
    if (!chosen)
        return false;
    Folder = Trail(*chosen);
    return true;
}

bool PromptToLoadFile(QString& FileName, const QString& Filter, const QString& Title) {
    // Stays empty for an empty or bare name and for a path with characters not allowed;
    // PromptForFileName then starts in the documents folder.
    QString initialDir;
    if (DirectoryExists(FileName))
        initialDir = FileName;
    else if (!FileName.isEmpty())
        initialDir = ExtractPath(FileName, true);
    return PromptForFileName(FileName, false, Filter, QString(), Title, initialDir);
}

bool PromptForFileName(QString& FileName, bool SaveDialog, const QString& Filter,
                       const QString& DefaultExt, const QString& Title, const QString& InitialDir) {
    if (!Dialogs)
        return false;
    RFileDialogRequest request;
    request.SaveDialog = SaveDialog;
    // The last option depends on the direction: a save dialog gets 0x1 + 0x2 + 0x4 + 0x8 = 0xF, an
    // open dialog 0x17.
    request.Options = ofHideReadOnly | ofEnableSizing | ofForceShowHidden |
                      (SaveDialog ? ofOverwritePrompt : ofFileMustExist);
    request.Title = Title;
    request.DefaultExt = DefaultExt;
    request.Filter = Filter.isEmpty() ? DefaultFilter : Filter;
    request.InitialDir = InitialDir.isEmpty() ? GetMyDocuments() : InitialDir;
    request.FileName = FileName;
    const std::optional<QString> chosen = Dialogs->SelectFile(request);
    if (!chosen)
        return false;
    FileName = *chosen;
    return true;
}

bool RecycleItem(const QString& ItemName, bool DeleteToRecycle, bool ShowConfirm,
                 bool TotalSilence) {
    // TotalSilence also silences the question, so the item is then deleted unasked even when
    // ShowConfirm is true. A no from the user returns false without an error box.
    if (ShowConfirm && !TotalSilence && !UserConfirms(ItemName, DeleteToRecycle))
        return false;
    QString reason;
    bool done = false;
    // exists() follows links and is false for a link whose target is gone; the isSymLink test lets
    // such a link still be deleted.
    if (!QFileInfo(ItemName).exists() && !QFileInfo(ItemName).isSymLink())
        reason = "The item does not exist";
    else if (!DeleteToRecycle)
        done = DeleteForGood(ItemName, reason);
    else
        try {
            // MoveToTrash reports failure by throwing, so done is set only after it returns.
            MoveToTrash(ItemName);
            done = true;
        } catch (const EPlatformError& e) {
            reason = e.Message();
        }
    if (!done && !TotalSilence)
        MsgBoxError("Cannot delete " + ItemName + "\r\n" + reason);
    return done;
}
