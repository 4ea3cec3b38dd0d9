// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/log/ManualClock.h"
#include "tests/streams/StreamFiles.h"

#include "log/EListError.h"
#include "log/LogLinesMultiThreaded.h"
#include "log/LogLinesSingleThreaded.h"
#include "platform/Exception.h"
#include "streams/EReadError.h"

#include <functional>

namespace {

TEST(Verbosity, NamesAndColoursOfTheSevenLevels) {
    // Colours are decimal here, with red in the low byte: 39372 is 0x0099CC, which is red 204,
    // green 153, blue 0.
    const struct {
        TLogVerbLvl Level;
        const char* Name;
        qint32 Color;
    } Rows[] = {
        {lvDebug, "Debug", 15987442},      {lvVerbose, "Verbose", 10526880},
        {lvHints, "Hints", 8421504},       {lvInfos, "Info", 0},
        {lvImportant, "Important", 39372}, {lvWarnings, "Warnings", 30975},
        {lvErrors, "Errors", 255},
    };
    for (const auto& Row : Rows) {
        EXPECT_EQ(VerbosityName(Row.Level), Row.Name);
        EXPECT_EQ(VerbosityColor(Row.Level), Row.Color) << Row.Name;
    }
    // The levels run from 0 to 6, so 7 is the first value that is not one. Both functions refuse
    // it, each with a message of its own.
    const auto Invalid = static_cast<TLogVerbLvl>(7);
    EXPECT_EQ(FailureOf<Exception>([&] { VerbosityName(Invalid); }), "Invalid verbosity");
    EXPECT_EQ(FailureOf<Exception>([&] { VerbosityColor(Invalid); }), "Invalid log verbosity!");
}

// Every behaviour is checked on both containers, which must not differ but in locking.
class LogLines : public ::testing::TestWithParam<bool> {
protected:
    std::unique_ptr<TAbstractLogLines> Make() const {
        if (GetParam())
            return std::make_unique<TLogLinesMultiThreaded>(Clock);
        return std::make_unique<TLogLinesSingleThreaded>(Clock);
    }

    // Each line's text is the name of its level, so a test can tell from the message which line it
    // got.
    std::unique_ptr<TAbstractLogLines> WithLevels(std::initializer_list<TLogVerbLvl> Levels) const {
        auto Lines = Make();
        for (TLogVerbLvl Level : Levels)
            Lines->AddNewLine(VerbosityName(Level), Level, false, -1);
        return Lines;
    }

    // A fixed time, so the stamp on a new line can be compared exactly. The fraction .25 is a
    // quarter of a day, 06:00, and has an exact binary form.
    TManualClock Clock{45123.25};
    TStreamFiles Files;
};

TEST_P(LogLines, NewLinesTakeTheirFieldsAndTheTime) {
    auto Lines = Make();
    const PLogLine Line = Lines->AddNewLine(QStringLiteral("m"), lvWarnings, true, 0x123456);
    EXPECT_EQ(Lines->Count(), 1);
    EXPECT_EQ(Lines->getItem(0), Line);
    EXPECT_EQ(Line->Msg, "m");
    EXPECT_EQ(Line->Level, lvWarnings);
    EXPECT_EQ(Line->Indent, 0);
    EXPECT_TRUE(Line->Bold);
    EXPECT_EQ(Line->Color, 0x123456);
    EXPECT_EQ(Line->Time, 45123.25);

    EXPECT_EQ(Lines->Add(RLogLine{}), 1);
    EXPECT_THROW(Lines->getItem(2), EListError);
    EXPECT_THROW(Lines->getItem(-1), EListError);
    Lines->Clear();
    EXPECT_EQ(Lines->Count(), 0);
    EXPECT_THROW(Lines->getItem(0), EListError);
}

TEST_P(LogLines, FilteredRowsMapToTheirLines) {
    const auto Lines = WithLevels({lvInfos, lvVerbose, lvWarnings, lvInfos});
    const int Expected[] = {0, 2, 3, -1};
    for (int Row = 0; Row < 4; ++Row)
        EXPECT_EQ(Lines->Row2FilteredRow(Row, lvInfos), Expected[Row]) << "row " << Row;
    // lvDebug is the lowest level, so every line passes and each row number equals its line
    // number.
    for (int Row = 0; Row < 4; ++Row)
        EXPECT_EQ(Lines->Row2FilteredRow(Row, lvDebug), Row);
    EXPECT_EQ(Lines->Row2FilteredRow(0, lvErrors), -1);

    const auto Empty = Make();
    // With no lines, a row of -1 and a row of 0 both have to give -1 and not raise.
    EXPECT_EQ(Empty->Row2FilteredRow(-1, lvDebug), -1);
    EXPECT_EQ(Empty->Row2FilteredRow(0, lvDebug), -1);
}

TEST_P(LogLines, StoredFormOfALine) {
    auto Lines = Make();
    // An empty log is stored as its count alone, four zero bytes.
    EXPECT_EQ(Files.Written([&](auto& S) { Lines->WriteToStream(S); }), Bytes({0, 0, 0, 0}));

    RLogLine Line;
    Line.Level = lvErrors;
    // As a double, 2.5 is 0x4004000000000000. Stored with the low byte first, it ends in 04 40, as
    // in the bytes below.
    Line.Time = 2.5;
    Lines->Add(Line);
    EXPECT_EQ(
        Files.Written([&](auto& S) { Lines->WriteToStream(S); }).toHex(' '),
        Bytes({1,    0,    0,    0,                                     // one line
               0,    0,    0,    0,    6, 0, 0, 0, 0, 0, 0,    0,    0, // msg, level, indent, bold
               0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0x04, 0x40,    // colour, time
               0,    0,    0,    0,    0, 0, 0, 0, 0})                  // reserved
            .toHex(' '));
}

TEST_P(LogLines, ReadingAppendsTheStoredLines) {
    const auto Source = Make();
    // The values are chosen to be easy to damage: accented letters, a character outside the 16-bit
    // range, a negative indent and a time with many decimals. The line after it has an empty
    // message.
    Source->Add({QStringLiteral("\u00e9t\u00e9 \U0001F600"), lvImportant, -7, true, 0x00ABCDEF,
                 45000.123456789});
    Source->AddNewLine(QString(), lvDebug, false, -1);
    Files.Written([&](auto& S) { Source->WriteToStream(S); });

    // The target already holds two lines, and reading must add to them. The stored lines therefore
    // arrive at indexes 2 and 3, and the count becomes 4.
    const auto Target = WithLevels({lvInfos, lvErrors});
    auto In = TVellBuffStream2::CreateRead(Files.Path());
    Target->ReadFromStream(In);
    ASSERT_EQ(Target->Count(), 4);
    EXPECT_EQ(Target->getItem(1)->Msg, "Errors");
    for (int I = 0; I < 2; ++I) {
        const PLogLine Read = Target->getItem(I + 2);
        const PLogLine Written = Source->getItem(I);
        EXPECT_EQ(Read->Msg, Written->Msg);
        EXPECT_EQ(Read->Level, Written->Level);
        EXPECT_EQ(Read->Indent, Written->Indent);
        EXPECT_EQ(Read->Bold, Written->Bold);
        EXPECT_EQ(Read->Color, Written->Color);
        EXPECT_EQ(Read->Time, Written->Time);
    }
    // The reader has to use up the reserved bytes of the last line as well, or data stored after
    // the log would be read from the wrong place.
    EXPECT_EQ(In.Position(), In.Size());
}

TEST_P(LogLines, StoredLevelKeepsOnlyItsLowByte) {
    QByteArray Stored = Files.Written([&](auto& S) { WithLevels({lvInfos})->WriteToStream(S); });
    // The count takes four bytes, the length of the message four, and the text "Info" four, so the
    // level begins at offset 12.
    const int LevelAt = 4 + 4 + 4; // count, message count, message
    Stored[LevelAt] = 6;
    // The stored number becomes 6 + 1 * 256 = 262. Its low byte is 6, which is lvErrors.
    Stored[LevelAt + 1] = 1; // 262
    auto In = Files.Over(Stored);
    const auto Lines = Make();
    Lines->ReadFromStream(In);
    EXPECT_EQ(Lines->getItem(0)->Level, lvErrors);
}

// A count larger than the stream holds reads the lines that are there, then fails.
TEST_P(LogLines, DamagedCountsEndInAReadError) {
    // Leaves out the first four bytes, the count, so that the same stored line can be put behind a
    // wrong one.
    const QByteArray OneLine =
        Files.Written([&](auto& S) { WithLevels({lvInfos})->WriteToStream(S); }).mid(4);
    const struct {
        const char* Behaviour;
        QByteArray Count;
        int LinesAfter;
    } Rows[] = {
        {"count 2^31-1", Bytes({0xFF, 0xFF, 0xFF, 0x7F}), 1},
        {"count 3", Bytes({3, 0, 0, 0}), 1},
        {"count cut short", Bytes({1, 0}), 0},
    };
    for (const auto& Row : Rows) {
        SCOPED_TRACE(Row.Behaviour);
        // A complete count is followed by one line. The short one is followed by nothing, because
        // the line's bytes would otherwise complete it.
        auto In = Files.Over(Row.Count + (Row.Count.size() == 4 ? OneLine : QByteArray()));
        const auto Lines = Make();
        EXPECT_THROW(Lines->ReadFromStream(In), EReadError);
        // Lines read before the error stay in the log: one when only the count is wrong, none when
        // the count itself cannot be read.
        EXPECT_EQ(Lines->Count(), Row.LinesAfter);
    }
    // Four bytes of 0xFF are the signed number -1. Only the count is consumed, so the position
    // stays at 4, in front of the line.
    auto Negative = Files.Over(Bytes({0xFF, 0xFF, 0xFF, 0xFF}) + OneLine);
    const auto Lines = Make();
    Lines->ReadFromStream(Negative);
    EXPECT_EQ(Lines->Count(), 0) << "a count below 1 reads no lines";
    EXPECT_EQ(Negative.Position(), 4);
}

// Lines are kept packed by the kind of their text; every kind must come back, and be stored,
// exactly as a string per line would.
TEST_P(LogLines, EveryKindOfTextIsKeptAndStoredExactly) {
    // ASCII, Latin-1 and wider text each appear, along with an empty message, unpaired surrogates
    // and texts too long for a shared block. The short message at the end shows that storing goes
    // on correctly after those.
    const QStringList Messages = {
        QString(),
        QStringLiteral("plain ASCII"),
        QStringLiteral("café ÿ"),
        QStringLiteral("中文 and 😀"),
        QString(QChar(0xD800)) + QStringLiteral("lone") + QChar(0xDFFF),
        QString(1 << 21, u'x'),   // longer than a text block
        QString(600000, u'\xe9'), // Latin-1 in a block of its own
        QStringLiteral("after the long ones"),
    };
    auto Lines = Make();
    // The address is taken before the long messages arrive, so a container that moved its lines
    // while growing would fail the comparison below.
    const PLogLine First = Lines->AddNewLine(Messages[0], lvInfos, false, -1);
    for (qsizetype I = 1; I < Messages.size(); ++I)
        Lines->AddNewLine(Messages[I], lvInfos, false, -1);
    EXPECT_EQ(Lines->getItem(0), First) << "an address stays valid while lines are added";
    for (qsizetype I = 0; I < Messages.size(); ++I) {
        EXPECT_EQ(Lines->getItem(static_cast<int>(I))->Msg, Messages[I]) << I;
        EXPECT_EQ(Lines->ItemCopy(static_cast<int>(I))->Msg, Messages[I]) << I;
    }
    // Outside the range ItemCopy() returns an empty optional, where getItem() raises EListError.
    EXPECT_FALSE(Lines->ItemCopy(-1).has_value());
    EXPECT_FALSE(Lines->ItemCopy(static_cast<int>(Messages.size())).has_value());

    const QByteArray Stored = Files.Written([&](auto& S) { Lines->WriteToStream(S); });
    // Writes the expected bytes field by field from a plain string per line, so the result does
    // not depend on how the container packs its text. The two integers and the boolean at the end
    // are the nine reserved bytes.
    const QByteArray Expected = Files.Written([&](auto& S) {
        S.WriteInteger(static_cast<qint32>(Messages.size()));
        Lines->ForEachLine([&](const RLogLine& Line) {
            S.WriteString(Line.Msg);
            S.WriteInteger(Line.Level);
            S.WriteInteger(Line.Indent);
            S.WriteBoolean(Line.Bold);
            S.WriteInteger(Line.Color);
            S.WriteDate(Line.Time);
            S.WriteInteger(0);
            S.WriteInteger(0);
            S.WriteBoolean(false);
        });
    });
    // Compared as a plain condition, so a failure prints this short text and not megabytes of
    // stored bytes.
    EXPECT_TRUE(Stored == Expected) << "stored bytes differ";
}

INSTANTIATE_TEST_SUITE_P(BothContainers, LogLines, ::testing::Bool(), [](const auto& Info) {
    return Info.param ? "MultiThreaded" : "SingleThreaded";
});

} // namespace
