// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/IniFileEx.h"

#include "platform/FileSystem.h"
#include "system/Files.h"

namespace {

// Creates the folder before the file is bound, as the folder must exist for
// the first write.
QString WithFolderCreated(const QString& FileName) {
    // Called from the constructor's initialiser list, because the base class is constructed before
    // the constructor's body runs.
    CreateDirectoryPath(ExtractPath(FileName, true));
    return FileName;
}

} // namespace

TIniFileEx::TIniFileEx(const QString& SectionName, const QString& FileName)
    : TProfileFile(WithFolderCreated(FileName)), FSection(SectionName) {}

bool TIniFileEx::ValueExists(const QString& Ident) const {
    // Calls the base's overload with a section, which stays visible through the using line in the
    // class.
    return ValueExists(FSection, Ident);
}

QString TIniFileEx::Read(const QString& Ident, const QString& Default) const {
    return ReadString(FSection, Ident, Default);
}

// Without this overload a string literal as default would pick the bool one, as a pointer converts
// to bool before it converts to QString.
QString TIniFileEx::Read(const QString& Ident, const char* Default) const {
    return ReadString(FSection, Ident, QString::fromUtf8(Default));
}

qint32 TIniFileEx::Read(const QString& Ident, qint32 Default) const {
    return ReadInteger(FSection, Ident, Default);
}

bool TIniFileEx::Read(const QString& Ident, bool Default) const {
    return ReadBool(FSection, Ident, Default);
}

double TIniFileEx::Read(const QString& Ident, double Default) const {
    return ReadFloat(FSection, Ident, Default);
}

TDateTime TIniFileEx::ReadDate(const QString& Ident, TDateTime Default) const {
    return TProfileFile::ReadDate(FSection, Ident, Default);
}

FontStruct TIniFileEx::Read(const QString& Ident) const {
    FontStruct font;
    // The "Name" key decides, not the bare Ident that Write also stores. In this branch Style
    // keeps the fsBold set by FontStruct.
    if (!ValueExists(Ident + "Name")) {
        font.Name = "Arial";
        font.Color = 255;
        font.Size = 77;
        return font;
    }
    font.Name = Read(Ident + "Name", "Arial");
    font.Color = Read(Ident + "Color", 0);
    font.Size = Read(Ident + "Size", 8);
    // Keeps the low byte, the width of TFontStyle: a stored 257 becomes 1, fsItalic.
    font.Style = static_cast<TFontStyle>(Read(Ident + "Style", 0) & 0xFF);
    return font;
}

void TIniFileEx::Write(const QString& Ident, const QString& Value) {
    WriteString(FSection, Ident, Value);
}

// Needed for the same reason as in Read: a literal would otherwise be stored as a boolean.
void TIniFileEx::Write(const QString& Ident, const char* Value) {
    WriteString(FSection, Ident, QString::fromUtf8(Value));
}

void TIniFileEx::Write(const QString& Ident, qint32 Value) {
    WriteInteger(FSection, Ident, Value);
}

void TIniFileEx::Write(const QString& Ident, bool Value) {
    WriteBool(FSection, Ident, Value);
}

void TIniFileEx::Write(const QString& Ident, double Value) {
    WriteFloat(FSection, Ident, Value);
}

void TIniFileEx::WriteDate(const QString& Ident, TDateTime Value) {
    TProfileFile::WriteDate(FSection, Ident, Value);
}

void TIniFileEx::Write(const QString& Ident, const FontStruct& Font) {
    Write(Ident, QString());
    // Written before the other three keys, so if a later write raises, Read finds the font and
    // fills the missing keys with its defaults.
    Write(Ident + "Name", Font.Name);
    Write(Ident + "Color", Font.Color);
    Write(Ident + "Size", Font.Size);
    // Stored as the enumerator's number, so fsUnderline is 2; reordering TFontStyle would change
    // what existing files mean.
    Write(Ident + "Style", static_cast<qint32>(Font.Style));
}
