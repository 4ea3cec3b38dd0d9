// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ProfileFile.h"

#include "platform/EIniFileException.h"
#include "platform/Exception.h"
#include "platform/ProfileBatch.h"
#include "platform/RegionalFormats.h"
#include "platform/WholeFile.h"
#include "platform/linux/ProfileText.h"

#include <QFile>
#include <optional>

namespace {

// Reads and writes typed values in an INI file. Reads go through Lookup, which asks the update in
// progress if there is one and otherwise the text from Current. Writes outside an update change a
// copy from Current and hand it to Save; between BeginUpdate and the matching EndUpdate they
// gather in FBatch and are saved once. If a TProfileBatch is open for the same file, Current and
// Save use its shared text, and the disk write waits for that batch to end.
bool HasLineBreak(const QString& Text) {
    return Text.contains('\n') || Text.contains('\r');
}

// Refuses names that would not read back as written, such as a section holding ']' or a key
// holding '='. The key is judged trimmed because WriteString stores it that way.
void CheckStorable(const QString& Section, const QString& Key) {
    if (HasLineBreak(Section) || Section.contains(']'))
        throw Exception("Cannot store the INI section name: " + Section);
    const QString key = Key.trimmed();
    // A key read back as a section header or a comment would be lost.
    if (key.isEmpty() || key.startsWith('[') || key.startsWith(';') || HasLineBreak(key) ||
        key.contains('='))
        throw Exception("Cannot store the INI key name: " + Key);
}

// A line break would end the entry early, so each one becomes a space; "\r\n" gives two.
QString OneLine(QString Value) {
    Value.replace('\r', ' ');
    Value.replace('\n', ' ');
    return Value;
}

// Cuts Text to at most Length characters without splitting a surrogate pair.
QString Limited(const QString& Text, qsizetype Length) {
    if (Text.size() <= Length)
        return Text;
    // With Length 4 and a high surrogate at index 3, only 3 characters are kept.
    return Text.left(Text[Length - 1].isHighSurrogate() ? Length - 1 : Length);
}

// Accepts decimal and, after '$' or "0x", up to eight hex digits taken as a bit pattern:
// "$FFFFFFFF" gives -1 and "-$10" gives -16. A decimal outside the qint32 range gives nullopt.
std::optional<qint32> ParseInteger(QString Text) {
    Text = Text.trimmed();
    const bool negative = Text.startsWith('-');
    const QString body = negative || Text.startsWith('+') ? Text.mid(1) : Text;
    bool ok = false;
    if (body.startsWith('$') || body.startsWith("0x", Qt::CaseInsensitive)) {
        const QString digits = body.mid(body.startsWith('$') ? 1 : 2);
        const uint pattern = digits.size() <= 8 ? digits.toUInt(&ok, 16) : 0;
        if (!ok || digits.startsWith('+') || digits.startsWith('-'))
            return std::nullopt;
        return static_cast<qint32>(negative ? 0u - pattern : pattern);
    }
    const qint32 value = Text.toInt(&ok, 10);
    return ok ? std::optional<qint32>(value) : std::nullopt;
}

} // namespace

TProfileFile::TProfileFile(const QString& FileName) : FFileName(FileName) {}

TProfileFile::~TProfileFile() = default;

// Calls nest: only the outermost one loads the text and resets the flags.
void TProfileFile::BeginUpdate() {
    if (FUpdates++ > 0)
        return;
    FDirty = false;
    FUnreadable = false;
    try {
        FBatch = std::make_unique<TProfileText>(Current(true));
    } catch (const EIniFileException&) {
        // Reads give their defaults; a write fails when the update ends.
        FUnreadable = true;
        FBatch = std::make_unique<TProfileText>(QByteArray());
    }
}

void TProfileFile::EndUpdate() {
    if (FUpdates == 0 || --FUpdates > 0)
        return;
    // FBatch is emptied before anything can throw, so the update is over even when saving fails.
    const std::unique_ptr<TProfileText> batch = std::move(FBatch);
    if (!FDirty)
        return;
    if (FUnreadable)
        throw EIniFileException("Unable to write to " + FFileName);
    Save(*batch);
}

// Still saves what was gathered, since it ends the update through EndUpdate.
void TProfileFile::AbandonUpdate() noexcept {
    try {
        EndUpdate();
    } catch (const EIniFileException&) {
        // The error that ended the update is the one the caller hears of.
    }
}

std::optional<QString> TProfileFile::Lookup(const QString& Section, const QString& Key) const {
    if (FBatch)
        return FBatch->Value(Section, Key);
    return Current(false).Value(Section, Key);
}

// A missing file counts as empty in either mode, so a first write starts from empty text.
QByteArray TProfileFile::Load(bool ForWriting) const {
    QFile file(FFileName);
    if (!file.exists())
        return QByteArray();
    if (!file.open(QIODevice::ReadOnly)) {
        // Rewriting a file that cannot be read would lose what it holds.
        if (ForWriting)
            throw EIniFileException("Unable to write to " + FFileName);
        return QByteArray();
    }
    return file.readAll();
}

TProfileText TProfileFile::Current(bool ForWriting) const {
    TProfileBatch* batch = TProfileBatch::Find(FFileName);
    if (!batch)
        return TProfileText(Load(ForWriting));
    // The first access loads the text for the whole batch. Loading as if for writing, even on a
    // read, brings out an unreadable file, and FUnreadable keeps that for later writes.
    if (!batch->FText) {
        try {
            batch->FText = std::make_unique<TProfileText>(Load(true));
        } catch (const EIniFileException&) {
            batch->FUnreadable = true;
            batch->FText = std::make_unique<TProfileText>(QByteArray());
        }
    }
    if (ForWriting && batch->FUnreadable)
        throw EIniFileException("Unable to write to " + FFileName);
    // This is a copy, so a change reaches the batch only through Save.
    return *batch->FText;
}

// Under a batch the file is only checked here; the batch writes it when it ends.
void TProfileFile::Save(const TProfileText& Text) const {
    TProfileBatch* batch = TProfileBatch::Find(FFileName);
    const QString reason =
        batch ? TWholeFile(FFileName).Open() : SaveWholeFile(FFileName, Text.Bytes());
    if (!reason.isEmpty())
        throw EIniFileException("Unable to write to " + FFileName);
    // Later reads see the new text at once, though the file is not rewritten until the batch ends.
    if (batch) {
        batch->FText = std::make_unique<TProfileText>(Text);
        batch->FDirty = true;
    }
}

QString TProfileFile::ReadString(const QString& Section, const QString& Key,
                                 const QString& Default) const {
    const std::optional<QString> value = Lookup(Section, Key);
    return value ? Limited(*value, MaxValueLength) : Default;
}

void TProfileFile::WriteString(const QString& Section, const QString& Key, const QString& Value) {
    CheckStorable(Section, Key);
    if (FBatch) {
        FBatch->SetValue(Section.trimmed(), Key.trimmed(), OneLine(Value));
        FDirty = true;
        return;
    }
    TProfileText text = Current(true);
    text.SetValue(Section.trimmed(), Key.trimmed(), OneLine(Value));
    Save(text);
}

// A missing value or one that is no valid integer gives Default.
qint32 TProfileFile::ReadInteger(const QString& Section, const QString& Key, qint32 Default) const {
    const std::optional<QString> value = Lookup(Section, Key);
    const std::optional<qint32> number = value ? ParseInteger(*value) : std::nullopt;
    return number.value_or(Default);
}

void TProfileFile::WriteInteger(const QString& Section, const QString& Key, qint32 Value) {
    WriteString(Section, Key, QString::number(Value));
}

// Any nonzero integer counts as true, while text such as "yes" is no integer and gives Default.
bool TProfileFile::ReadBool(const QString& Section, const QString& Key, bool Default) const {
    return ReadInteger(Section, Key, Default ? 1 : 0) != 0;
}

void TProfileFile::WriteBool(const QString& Section, const QString& Key, bool Value) {
    WriteString(Section, Key, Value ? "1" : "0");
}

double TProfileFile::ReadFloat(const QString& Section, const QString& Key, double Default) const {
    const QString value = ReadString(Section, Key, QString());
    if (value.isEmpty())
        return Default;
    return TRegionalFormats::Current().StrToFloat(value).value_or(Default);
}

void TProfileFile::WriteFloat(const QString& Section, const QString& Key, double Value) {
    WriteString(Section, Key, TRegionalFormats::Current().FloatToStr(Value));
}

// The result is midnight of the stored day; missing, empty or unparsable text gives Default.
TDateTime TProfileFile::ReadDate(const QString& Section, const QString& Key,
                                 TDateTime Default) const {
    const QString value = ReadString(Section, Key, QString());
    if (value.isEmpty())
        return Default;
    const std::optional<QDate> date = TRegionalFormats::Current().StrToDate(value);
    return date ? ToTDateTime(QDateTime(*date, QTime(0, 0))) : Default;
}

// The time of day is dropped before storing.
void TProfileFile::WriteDate(const QString& Section, const QString& Key, TDateTime Value) {
    WriteString(Section, Key, TRegionalFormats::Current().DateToStr(FromTDateTime(Value).date()));
}

bool TProfileFile::ValueExists(const QString& Section, const QString& Key) const {
    return Lookup(Section, Key).has_value();
}

void TProfileFile::AddSection(const QString& Section) {
    // The key "-" passes every key check, so just the section name is tested.
    CheckStorable(Section, "-");
    if (FBatch) {
        FDirty = FDirty || !FBatch->HasSection(Section);
        FBatch->AddSection(Section);
        return;
    }
    TProfileText text = Current(true);
    // An existing section needs no change, so the file is not rewritten.
    if (text.HasSection(Section))
        return;
    text.AddSection(Section.trimmed());
    Save(text);
}
