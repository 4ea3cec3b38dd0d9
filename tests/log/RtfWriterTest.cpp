// SPDX-License-Identifier: GPL-3.0-or-later
#include "log/RtfWriter.h"

#include <gtest/gtest.h>

namespace {

// Reads the paragraphs' text back the way a word processor does: control words are
// formatting, \uN is the UTF-16 unit N (its '?' fallback skipped), \tab a tab, \par the end
// of a paragraph, and the font and colour tables are not text.
QStringList ReadParagraphs(const QByteArray& Rtf) {
    QStringList Paragraphs;
    QString Text;
    int Depth = 0;
    // -1 while text is being read; otherwise the depth of the table group being skipped, which
    // ends only when that same group closes.
    int SkipDepth = -1;
    for (qsizetype I = 0; I < Rtf.size(); ++I) {
        const char C = Rtf[I];
        if (C == '{') {
            ++Depth;
            if (Rtf.mid(I, 9) == "{\\fonttbl" || Rtf.mid(I, 10) == "{\\colortbl")
                SkipDepth = SkipDepth < 0 ? Depth : SkipDepth;
            continue;
        }
        if (C == '}') {
            // Depth still counts the group being closed here. In {\fonttbl{\f0 ...}} the table
            // sits at depth 2, so the inner brace at depth 3 does not end the skipping and the
            // outer one does.
            if (Depth-- == SkipDepth)
                SkipDepth = -1;
            continue;
        }
        if (C == '\r' || C == '\n' || SkipDepth >= 0)
            continue;
        if (C != '\\') {
            Text += QChar(C);
            continue;
        }
        const char Next = Rtf[I + 1];
        if (Next == '\\' || Next == '{' || Next == '}') {
            Text += QChar(Next);
            ++I;
            continue;
        }
        qsizetype End = I + 1;
        while (End < Rtf.size() && std::isalpha(static_cast<unsigned char>(Rtf[End])))
            ++End;
        const QByteArray Word = Rtf.mid(I + 1, End - I - 1);
        qsizetype NumberEnd = End;
        while (NumberEnd < Rtf.size() && (Rtf[NumberEnd] == '-' || std::isdigit(Rtf[NumberEnd])))
            ++NumberEnd;
        const int Number = Rtf.mid(End, NumberEnd - End).toInt();
        // Stops on the last character of the control word, because the loop's own increment then
        // moves on to what follows it.
        I = NumberEnd - 1;
        if (NumberEnd < Rtf.size() && Rtf[NumberEnd] == ' ')
            ++I; // the delimiting blank belongs to the control word
        if (Word == "u") {
            // Units above 32767 are written as negative numbers, and the cast wraps them back:
            // -10179 becomes 0xD83D.
            Text += QChar(static_cast<char16_t>(Number));
            ++I; // the fallback character
        } else if (Word == "tab") {
            Text += u'\t';
        } else if (Word == "par") {
            Paragraphs.append(std::exchange(Text, {}));
        }
    }
    return Paragraphs;
}

TEST(RtfWriter, WritesTheDocumentByteForByte) {
    // The low byte of a colour is red, so 0x000078FF comes out as red 255, green 120. Colour index
    // 1 is selected with \cf2, since the empty entry before the table's first semicolon takes
    // number 0.
    TRtfWriter Writer(QStringLiteral("Tahoma"), 16, {0x000000FF, 0x000078FF});
    Writer.AddParagraph(QStringLiteral("Disk full"), 0, false);
    Writer.AddParagraph(QStringLiteral("Saved"), 1, true);
    EXPECT_EQ(Writer.Document(),
              "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1{\\fonttbl{\\f0\\fnil Tahoma;}}\r\n"
              "{\\colortbl ;\\red255\\green0\\blue0;\\red255\\green120\\blue0;}\r\n"
              "\\pard\\f0\\fs16\r\n"
              "\\cf1\\b0 Disk full\\par\r\n"
              "\\cf2\\b Saved\\par\r\n"
              "}\r\n");
    EXPECT_EQ(TRtfWriter(QStringLiteral("A"), 16, {}).Document(),
              "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1{\\fonttbl{\\f0\\fnil A;}}\r\n"
              "{\\colortbl ;}\r\n\\pard\\f0\\fs16\r\n}\r\n");
}

TEST(RtfWriter, EscapesReservedAndNonAsciiCharacters) {
    // The blank after \tab ends the control word; without it the b would be read as part of its
    // name. From 32768 on, the number is the unit minus 65536: 0xFFFD is 65533, written as -3.
    const struct {
        const char* Case;
        QString Text;
        QByteArray Escaped;
    } Rows[] = {
        {"backslash and braces", QStringLiteral("a\\b{c}d"), "a\\\\b\\{c\\}d"},
        {"tab", QStringLiteral("a\tb"), "a\\tab b"},
        {"control character", QString(QChar(1)), "\\u1?"},
        {"delete", QString(QChar(0x7F)), "\\u127?"},
        {"Latin-1", QStringLiteral("é"), "\\u233?"},
        {"CJK above 32767", QStringLiteral("中"), "\\u20013?"},
        {"above 32767", QString(QChar(0xFFFD)), "\\u-3?"},
        {"surrogate pair", QStringLiteral("😀"), "\\u-10179?\\u-8704?"},
        {"lone surrogate", QString(QChar(0xD800)), "\\u-10240?"},
        {"right-to-left", QStringLiteral("שלום"), "\\u1513?\\u1500?\\u1493?\\u1501?"},
    };
    for (const auto& Row : Rows)
        EXPECT_EQ(TRtfWriter::Escape(Row.Text), Row.Escaped) << Row.Case;
}

TEST(RtfWriter, AnyMessageReadsBackAsWritten) {
    QString Every;
    for (char16_t U = 1; U < 0x3000; ++U)
        Every += QChar(U);
    const QStringList Messages = {
        QString(),
        QStringLiteral("\\par {\\b not bold} \\u65?"),
        QStringLiteral("mixed עברית and English, 😀 and \t tab"),
        QString(QChar(0xDC00)) + QStringLiteral("lone low, then high") + QChar(0xD800),
        Every,
        QString(100000, u'x'),
    };
    TRtfWriter Writer(QStringLiteral("Tahoma"), 16, {0});
    for (const QString& Message : Messages)
        Writer.AddParagraph(Message, 0, false);
    const QByteArray Document = Writer.Document();
    // Holds whether char is signed or not: a byte from 0x80 up is either negative or above 0x7F.
    EXPECT_TRUE(std::all_of(Document.begin(), Document.end(), [](char C) {
        return C > 0 && C < 0x7F;
    })) << "the document is plain ASCII";
    EXPECT_EQ(ReadParagraphs(Document), Messages);
}

} // namespace
