// SPDX-License-Identifier: GPL-3.0-or-later
#include "log/RtfWriter.h"

TRtfWriter::TRtfWriter(const QString& FontName, int HalfPoints, const QList<qint32>& Colors) {
    FDocument = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1{\\fonttbl{\\f0\\fnil " + Escape(FontName) +
                ";}}\r\n{\\colortbl ;";
    for (const qint32 Color : Colors)
        FDocument += "\\red" + QByteArray::number(Color & 0xFF) + "\\green" +
                     QByteArray::number((Color >> 8) & 0xFF) + "\\blue" +
                     QByteArray::number((Color >> 16) & 0xFF) + ';';
    FDocument += "}\r\n\\pard\\f0\\fs" + QByteArray::number(HalfPoints) + "\r\n";
}

// Colour 0 of an RTF table is the reader's default, so the table given starts at 1.
void TRtfWriter::AddParagraph(const QString& Text, int ColorIndex, bool Bold) {
    FDocument += "\\cf" + QByteArray::number(ColorIndex + 1) + (Bold ? "\\b " : "\\b0 ") +
                 Escape(Text) + "\\par\r\n";
}

QByteArray TRtfWriter::Escape(const QString& Text) {
    QByteArray Result;
    Result.reserve(Text.size());
    for (const QChar C : Text) {
        const char16_t U = C.unicode();
        if (U == u'\\' || U == u'{' || U == u'}') {
            Result += '\\';
            Result += static_cast<char>(U);
        } else if (U == u'\t') {
            Result += "\\tab ";
        } else if (U >= 0x20 && U < 0x7F) {
            Result += static_cast<char>(U);
        } else {
            // RTF numbers are signed 16-bit; the '?' is what a reader without Unicode shows.
            Result += "\\u" + QByteArray::number(static_cast<qint16>(U)) + '?';
        }
    }
    return Result;
}
