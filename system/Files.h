// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringConverter>
#include <optional>

class IFileDialogs;

// Free helpers for paths, folders, text files, file dialogs and the Trash.
// They keep no state. Paths use "/" as the delimiter, and a folder returned
// here ends in one. Positions in texts are 1-based. The error boxes go
// through MsgBoxError.

// ---- Paths and texts ----

// Path with "/" appended when it does not already end in one; an empty Path
// stays empty.
QString Trail(const QString& Path);

// True when Path is not empty and holds none of the characters " * < > ? |
// (the delimiter "/" is allowed, and so are colons, backslashes and control
// characters).
bool HasValidPathChars(const QString& Path);

// The folder part of FullPath (everything before its last "/") with a
// trailing "/"; empty for a bare file name. An empty FullPath or one with
// characters not allowed in a path gives an empty text when
// ReturnEmptyIfInvalid is true and raises Exception
// "The path is invalid!\r\n<FullPath>" otherwise.
QString ExtractPath(const QString& FullPath, bool ReturnEmptyIfInvalid);

// The file name of FullPath (after its last "/") without its last extension:
// "my.tool.exe" gives "my.tool", ".profile" gives an empty text.
QString ExtractOnlyName(const QString& FullPath);

// 9 after a "\\?\UNC\" prefix, 5 after a "\\?\" prefix, else 1 (case
// sensitive; the position where the path proper starts).
int PosAfterLongPathPrefix(const QString& Path);

// False when a colon follows the drive part of Path ("C:" after an optional
// long-path prefix); a Path of blanks and control characters only is valid.
bool PathHasValidColon(const QString& Path);

// The user's documents folder with a trailing "/", or empty when the system
// cannot name it.
QString GetMyDocuments();

// The temporary folder, with a trailing "/".
QString GetTempFolder();

// The last character of Text as a text, empty for an empty Text.
QString LastChar(const QString& Text);

// The position of the last Ch in Text, 0 when there is none.
int LastPos(QChar Ch, const QString& Text);

// The characters FromPos ... ToPos of Text, both included.
QString CopyTo(const QString& Text, int FromPos, int ToPos);

// Every LF, then every CR, replaced by ReplaceWith (so CR LF gives it twice).
QString ReplaceEnters(const QString& Text, const QString& ReplaceWith);

// Text without one trailing line break: a last CR or LF is removed, and so is
// a CR or LF just before it.
QString RemoveLastEnter(const QString& Text);

// Every character above code 255 replaced by ReplaceWith; a character outside
// the basic plane (a surrogate pair) counts as one character.
QString ReplaceUnicodeChars(const QString& Text, QChar ReplaceWith);

// ---- Folders and files ----

// False for an empty Folder and for a Folder that ends in a blank (such a name
// is never reported as existing); otherwise whether Folder names a folder.
// With FollowLink a symbolic link counts by its target; without, a link is
// never a folder.
bool DirectoryExists(const QString& Folder, bool FollowLink = true);

// Creates Folder with all missing parents: 0 when it existed, 1 when it was
// created, -1 when it could not be. An empty Folder fails the assertion
// "ForceDirectories - Parameter is empty!".
int ForceDirectories(const QString& Folder);

// DirectoryExists, telling the user in an error box when the folder is
// missing: no folder given, a full path that does not exist, or a relative
// path where a full one was expected.
bool DirectoryExistMsg(const QString& Folder);

// ForceDirectories, telling the user in an error box when it failed.
bool ForceDirectoriesMsg(const QString& Folder);

// Whether FileName exists (following links), telling the user in an error box
// when it does not.
bool FileExistsMsg(const QString& FileName);

// Writes Text as UTF-8 to FileName, creating the file's folder first (a bare
// file name fails the assertion of ForceDirectories). Overwrite replaces the
// file as a whole (SaveWholeFile), so a reader never sees part of it and a
// failure leaves the old file; otherwise Text is appended to it and no
// byte-order mark is ever written. WriteBom (only with Overwrite): 0 never,
// 1 always, 2 when Text holds a character above code 127. Nothing is added to
// Text. A failure to open or write raises Exception "Error writing to file
// <name>: <reason>".
void StringToFile(const QString& FileName, const QString& Text, bool Overwrite, int WriteBom);

// The whole text of FileName. Without Encoding a byte-order mark (UTF-8,
// UTF-16 LE or BE) chooses the encoding and is skipped, and text without one
// is decoded in the system's encoding. With Encoding, a mark of that encoding
// is skipped. A file that cannot be read raises EPlatformError.
QString StringFromFile(const QString& FileName,
                       std::optional<QStringConverter::Encoding> Encoding = std::nullopt);

// ---- Drives ----
// Linux has no drive letters: the root "/" is the one drive, always ready.

// True for a full path (its drive is the root); false for an empty or
// relative Path and for a Windows drive path such as "C:\".
bool ValidDrive(const QString& Path);

// True for drive 0, the current drive; no lettered drive exists.
bool DiskInDrive(int DriveNumber);

// A or a gives 1, B 2, ... Z 26, and "@" 0 (the current drive); any other
// character raises EPlatformError "Not a drive letter: " and the character.
int DriveLetterToNumber(QChar Letter);

// ---- Dialogs and the Trash ----

// Installs the service that shows the file dialogs and returns the previous
// one. Until one is installed, every dialog answers as if cancelled.
IFileDialogs* SetFileDialogs(IFileDialogs* Dialogs);

// Lets the user choose a folder starting at Folder. On a choice Folder
// becomes it, with a trailing "/", and the result is true; on cancel Folder
// is left alone. Options are TFolderDialogOption bits.
bool SelectAFolder(QString& Folder, const QString& Title, unsigned Options);

// An open dialog that starts in FileName when it is a folder, else in the
// folder of FileName.
bool PromptToLoadFile(QString& FileName, const QString& Filter, const QString& Title);

// An open or save dialog. An empty Filter offers "All files (*.*)|*.*"; an
// empty InitialDir starts in the documents folder. On a choice FileName
// becomes the chosen file's full path and the result is true.
bool PromptForFileName(QString& FileName, bool SaveDialog, const QString& Filter,
                       const QString& DefaultExt, const QString& Title, const QString& InitialDir);

// Moves ItemName (a file, folder or link) to the Trash when DeleteToRecycle,
// else deletes it for good. Unless TotalSilence, ShowConfirm first asks the
// user and a failure is shown in an error box. True when the item is gone.
bool RecycleItem(const QString& ItemName, bool DeleteToRecycle, bool ShowConfirm,
                 bool TotalSilence);
