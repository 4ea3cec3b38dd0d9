// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/ProfileFile.h"
#include "settings/FontStruct.h"

// A settings file bound to one section: every Read and Write names only the
// key. It holds no open file and nothing to flush; see TProfileFile for how
// the file is read and written, and for the section-and-key operations it
// keeps offering (derived stores write some keys to other sections).
//
// Stored forms: texts as they are; integers in decimal ("$1F" and "0x1F" are
// read too); booleans as "1" and "0" (any nonzero number reads as true);
// doubles and dates in the regional formats captured at start-up; a font as
// five keys (see Write(Ident, FontStruct)).
class TIniFileEx : public TProfileFile {
public:
    // Creates the folder of FileName with all missing parents (the file itself
    // is neither created nor opened). A FileName without a folder part, or
    // with characters not allowed in a path, raises EPlatformError
    // "The path is empty". A folder that cannot be created is no error here:
    // reads then give their defaults and writes raise EIniFileException.
    TIniFileEx(const QString& SectionName, const QString& FileName);

    const QString& Section() const { return FSection; }

    using TProfileFile::ReadDate;
    using TProfileFile::ValueExists;
    using TProfileFile::WriteDate;

    // Whether Ident exists in the section, also with an empty value.
    bool ValueExists(const QString& Ident) const;

    QString Read(const QString& Ident, const QString& Default) const;
    QString Read(const QString& Ident, const char* Default) const;
    qint32 Read(const QString& Ident, qint32 Default) const;
    bool Read(const QString& Ident, bool Default) const;
    double Read(const QString& Ident, double Default) const;
    TDateTime ReadDate(const QString& Ident, TDateTime Default) const;

    // The font stored under Ident. When Ident + "Name" exists, the keys that
    // are missing default to Arial, colour 0, 8 points, bold; when it does not,
    // the result is Arial, colour 255 (red), 77 points, bold, whatever else is
    // stored.
    FontStruct Read(const QString& Ident) const;

    void Write(const QString& Ident, const QString& Value);
    void Write(const QString& Ident, const char* Value);
    void Write(const QString& Ident, qint32 Value);
    void Write(const QString& Ident, bool Value);
    void Write(const QString& Ident, double Value);
    void WriteDate(const QString& Ident, TDateTime Value);

    // Writes, in this order: an empty Ident (so that ValueExists(Ident) finds
    // the font), Ident + "Name", Ident + "Color", Ident + "Size" and
    // Ident + "Style" (the style's ordinal).
    void Write(const QString& Ident, const FontStruct& Font);

protected:
    QString FSection;
};
