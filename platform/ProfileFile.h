// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/DateTime.h"

#include <QString>
#include <memory>
#include <optional>

class TProfileText;

// An INI file read and written key by key, with no copy kept in memory: every
// read parses the file afresh and every write has reached the file when it
// returns, so two objects (or two programs) on one file never disagree. While
// a TProfileBatch holds the file, reads and writes go to the batch's text
// instead, and the batch writes the file when it ends.
//
// Sections and keys match without regard to case. A missing file, section or
// key, or a value that does not convert, reads as the caller's default. Text
// is UTF-8; a value read back is at most MaxValueLength characters long, with
// blanks around it trimmed. A write edits only its own line: the lines of
// every other key and section survive unchanged. It replaces the file as a
// whole (SaveWholeFile), so a crash or a full disk never leaves a
// half-written file; the folder must therefore be writable. A failed write
// raises EIniFileException "Unable to write to <file name>".
//
// Between BeginUpdate and the matching EndUpdate the file is read once and
// the writes collect in memory, where reads see them; EndUpdate writes the
// file once, so a store of many keys costs one replacement instead of one
// per key. Other objects see the changes only then.
class TProfileFile {
public:
    static constexpr int MaxValueLength = 2047;

    explicit TProfileFile(const QString& FileName);
    virtual ~TProfileFile();
    TProfileFile(const TProfileFile&) = delete;
    TProfileFile& operator=(const TProfileFile&) = delete;

    const QString& FileName() const { return FFileName; }

    QString ReadString(const QString& Section, const QString& Key, const QString& Default) const;

    // A value with line breaks is stored with blanks in their place, since a
    // line break would end the value inside the file. A Section holding "]" or
    // a line break, or a Key that is empty or holds "=" or a line break,
    // cannot be stored and raises Exception; so does a Key starting with "["
    // or ";", which would read back as a section or a comment.
    void WriteString(const QString& Section, const QString& Key, const QString& Value);

    // Decimal, or hexadecimal after "$" or "0x" (up to eight digits, taken as
    // a 32-bit pattern, so "$FF000008" is negative); an optional sign first.
    qint32 ReadInteger(const QString& Section, const QString& Key, qint32 Default) const;
    void WriteInteger(const QString& Section, const QString& Key, qint32 Value);

    // An integer: any nonzero value is true. Written as "1" or "0".
    bool ReadBool(const QString& Section, const QString& Key, bool Default) const;
    void WriteBool(const QString& Section, const QString& Key, bool Value);

    // Numbers and dates in the regional formats (TRegionalFormats::Current).
    // An empty value reads as the default.
    double ReadFloat(const QString& Section, const QString& Key, double Default) const;
    void WriteFloat(const QString& Section, const QString& Key, double Value);
    TDateTime ReadDate(const QString& Section, const QString& Key, TDateTime Default) const;
    void WriteDate(const QString& Section, const QString& Key, TDateTime Value);

    // Whether Key is present in Section, even with an empty value.
    bool ValueExists(const QString& Section, const QString& Key) const;

    // Makes sure Section exists, adding it empty at the end when missing.
    void AddSection(const QString& Section);

    // Updates nest; the outermost EndUpdate writes what changed and raises
    // EIniFileException when that fails (or when the file could not be read).
    void BeginUpdate();
    void EndUpdate();
    // Ends an update that failed on its way: what changed is still written,
    // as key-by-key writes would have kept it, and a failure is not raised.
    void AbandonUpdate() noexcept;

private:
    QByteArray Load(bool ForWriting) const;
    // The file's text as it stands: that of the file's open TProfileBatch, else the file's.
    // ForWriting, a file that cannot be read raises EIniFileException.
    TProfileText Current(bool ForWriting) const;
    void Save(const TProfileText& Text) const;
    std::optional<QString> Lookup(const QString& Section, const QString& Key) const;

    QString FFileName;
    std::unique_ptr<TProfileText> FBatch;
    int FUpdates = 0;
    bool FDirty = false;
    bool FUnreadable = false;
};
