// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/linux/ProfileText.h"

namespace {

// Splits INI bytes into lines that keep their raw bytes and line break, answers lookups from the
// parsed fields beside them, and joins the raw parts again for output. The constructor and the
// edits both make lines through Parse, so a line's bytes and its parsed name and value stay in
// step. Lookups find a header first and then stay between it and the next one. Edits replace,
// insert or append whole lines.
const QByteArray Bom = "\xEF\xBB\xBF";

bool SameName(const QString& A, const QString& B) {
    return A.compare(B, Qt::CaseInsensitive) == 0;
}

} // namespace

TProfileText::TProfileText(const QByteArray& Bytes) {
    qsizetype start = 0;
    while (start < Bytes.size()) {
        const qsizetype lf = Bytes.indexOf('\n', start);
        const qsizetype end = lf < 0 ? Bytes.size() : lf;
        // Without the test end > start, an empty line would look at the byte before it, which at
        // the start of the text is index -1.
        const bool crlf = end > start && Bytes[end - 1] == '\r';
        const QByteArray raw = Bytes.mid(start, end - start - (crlf ? 1 : 0));
        const QByteArray eol = lf < 0 ? QByteArray() : QByteArray(crlf ? "\r\n" : "\n");
        FLines.append(Parse(raw, eol, start == 0));
        // Without a line feed end is the size, so this ends the loop. A final line feed makes no
        // extra empty line: "a\n" gives one line.
        start = end + 1;
    }
    // New lines follow the file's own line breaks.
    if (!FLines.isEmpty() && FLines.first().Eol == "\r\n")
        FEol = "\r\n";
}

TProfileText::RLine TProfileText::Parse(const QByteArray& Raw, QByteArray Eol, bool First) {
    RLine line;
    line.Raw = Raw;
    line.Eol = std::move(Eol);
    // The mark is left out of the parsed text only; Raw keeps it, so Bytes writes it back.
    const QByteArray content = First && Raw.startsWith(Bom) ? Raw.mid(Bom.size()) : Raw;
    const QString text = QString::fromUtf8(content).trimmed();
    if (text.startsWith('[')) {
        const qsizetype close = text.indexOf(']');
        // "[ Main ] x" gives the name "Main", and what follows the bracket is ignored. Without a
        // closing bracket the line stays Other, even when it holds an equals sign.
        if (close > 0) {
            line.Kind = TKind::Header;
            line.Name = text.mid(1, close - 1).trimmed();
        }
        return line;
    }
    const qsizetype eq = text.indexOf('=');
    // Splits at the first equals sign: "a = b=c" gives the name "a" and the value "b=c". A line
    // that starts with the sign has no key and stays Other.
    if (eq > 0 && !text.startsWith(';')) {
        line.Kind = TKind::Pair;
        line.Name = text.left(eq).trimmed();
        line.Value = text.mid(eq + 1).trimmed();
    }
    return line;
}

// Names stand trimmed in the file, so a name asked for is trimmed too: reads
// and writes then find the same line, whatever blanks the caller passed.
qsizetype TProfileText::FindSection(const QString& Section) const {
    const QString name = Section.trimmed();
    for (qsizetype i = 0; i < FLines.size(); ++i)
        if (FLines[i].Kind == TKind::Header && SameName(FLines[i].Name, name))
            return i;
    return -1;
}

qsizetype TProfileText::SectionEnd(qsizetype Header) const {
    qsizetype i = Header + 1;
    while (i < FLines.size() && FLines[i].Kind != TKind::Header)
        ++i;
    return i;
}

std::optional<QString> TProfileText::Value(const QString& Section, const QString& Key) const {
    const QString key = Key.trimmed();
    const qsizetype header = FindSection(Section);
    if (header < 0)
        return std::nullopt;
    const qsizetype end = SectionEnd(header);
    for (qsizetype i = header + 1; i < end; ++i)
        if (FLines[i].Kind == TKind::Pair && SameName(FLines[i].Name, key))
            return FLines[i].Value;
    return std::nullopt;
}

bool TProfileText::HasSection(const QString& Section) const {
    return FindSection(Section) >= 0;
}

void TProfileText::SetValue(const QString& Section, const QString& Key, const QString& Value) {
    const QString key = Key.trimmed();
    const QString pairText = key + '=' + Value;
    const qsizetype header = FindSection(Section);
    if (header < 0) {
        Append('[' + Section.trimmed() + ']');
        Append(pairText);
        return;
    }
    const qsizetype end = SectionEnd(header);
    // Moves past each pair seen, not past other lines. With the header at 0, pairs at 1 and 2 and
    // a blank line at 3, a new key goes in at 3, before the blank line.
    qsizetype insertAt = header + 1;
    for (qsizetype i = header + 1; i < end; ++i) {
        RLine& line = FLines[i];
        if (line.Kind != TKind::Pair)
            continue;
        if (SameName(line.Name, key)) {
            // The whole line is written anew, so the key takes the caller's spelling; only the
            // line break is kept. A pair found here follows a header, so it is never the first
            // line.
            line = Parse(pairText.toUtf8(), line.Eol, false);
            return;
        }
        insertAt = i + 1;
    }
    // The line before the new one may be a last line without a line break.
    if (FLines[insertAt - 1].Eol.isEmpty())
        FLines[insertAt - 1].Eol = FEol;
    FLines.insert(insertAt, Parse(pairText.toUtf8(), FEol, false));
}

void TProfileText::AddSection(const QString& Section) {
    if (!HasSection(Section))
        Append('[' + Section.trimmed() + ']');
}

void TProfileText::Append(const QString& Text) {
    if (!FLines.isEmpty() && FLines.last().Eol.isEmpty())
        FLines.last().Eol = FEol;
    FLines.append(Parse(Text.toUtf8(), FEol, FLines.isEmpty()));
}

// Without an edit in between, this gives back exactly the bytes the constructor got.
QByteArray TProfileText::Bytes() const {
    QByteArray bytes;
    for (const RLine& line : FLines)
        bytes += line.Raw + line.Eol;
    return bytes;
}
