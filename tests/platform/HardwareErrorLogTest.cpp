// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/HardwareErrorLog.h"
#include "tests/support/Fixtures.h"

#include <gtest/gtest.h>

namespace {

using TKind = TMachineCheckKind;

// The status alone decides whether a record counts and as which kind. Its top bit, 63, has to be
// set: 8000000000000000 counts and 1000000000000005 does not. Bit 61 then makes the error
// uncorrected: a leading b is 1011 and has it, while 8, 9 and d (1000, 1001, 1101) do not. Both
// wordings, "CPU 2: ... Bank 5:" and "CPU:1 ... MC27_STATUS", have to give processor and bank.
TEST(MachineCheck, RecordsThatCountAndThoseThatDoNot) {
    const struct {
        const char* Name;
        const char* Record;
        int Processor; // -1: not a machine check
        int Bank;
        TKind Kind;
    } cases[] = {
        {"corrected",
         "0,7,6000000,-;mce: [Hardware Error]: CPU 2: Machine Check: 0 Bank 5: "
         "9000004000010005",
         2, 5, TKind::mkCorrected},
        {"uncorrected exception",
         "0,8,1,-;mce: [Hardware Error]: CPU 3: Machine Check Exception: "
         "5 Bank 4: b200000000070005",
         3, 4, TKind::mkUncorrected},
        {"decoder's report",
         "0,9,1,c;[Hardware Error]: CPU:1 (17:71:0) MC27_STATUS[-|CE|MiscV]: "
         "0xd82000000002080b",
         1, 27, TKind::mkCorrected},
        {"later header fields",
         "0,9,1,-,caller=T1;mce: [Hardware Error]: CPU 0: Machine Check: 0 "
         "Bank 0: 8000000000000000",
         0, 0, TKind::mkCorrected},
        {"status not valid",
         "0,1,1,-;mce: [Hardware Error]: CPU 1: Machine Check: 0 Bank 2: "
         "1000000000000005",
         -1,
         0,
         {}},
        {"status too long",
         "0,1,1,-;mce: [Hardware Error]: CPU 1: Machine Check: 0 Bank 2: "
         "90000000000000050",
         -1,
         0,
         {}},
        {"cut short", "0,1,1,-;mce: [Hardware Error]: CPU 1: Machine Check: 0 Bank", -1, 0, {}},
        {"processor too large",
         "0,1,1,-;mce: [Hardware Error]: CPU 8192: Machine Check: 0 Bank "
         "2: 9000000000000005",
         -1,
         0,
         {}},
        {"negative processor",
         "0,1,1,-;mce: [Hardware Error]: CPU -1: Machine Check: 0 Bank 2: "
         "9000000000000005",
         -1,
         0,
         {}},
        {"bank too large",
         "0,1,1,-;mce: [Hardware Error]: CPU 1: Machine Check: 0 Bank 256: "
         "9000000000000005",
         -1,
         0,
         {}},
        {"no header",
         "mce: [Hardware Error]: CPU 1: Machine Check: 0 Bank 2: 9000000000000005",
         -1,
         0,
         {}},
        {"bad header",
         "x,1,1,-;mce: [Hardware Error]: CPU 1: Machine Check: 0 Bank 2: "
         "9000000000000005",
         -1,
         0,
         {}},
        {"no processor named",
         "4,1,1,-;mce: [Hardware Error]: Machine check events logged",
         -1,
         0,
         {}},
        {"other message", "6,1,1,-;Linux version 6.8.0", -1, 0, {}},
        {"empty", "", -1, 0, {}},
    };
    for (const auto& c : cases) {
        const std::optional<RMachineCheck> check = RMachineCheck::Parse(c.Record);
        // Processor 0 is a real one, so only -1 stands for a rejected record. The assertion stops
        // the test on a mismatch, and for rejected rows Bank and Kind are not compared.
        ASSERT_EQ(check.has_value(), c.Processor >= 0) << c.Name;
        if (!check)
            continue;
        EXPECT_EQ(check->Processor, c.Processor) << c.Name;
        EXPECT_EQ(check->Bank, c.Bank) << c.Name;
        EXPECT_EQ(check->Kind, c.Kind) << c.Name;
    }
}

TEST(MachineCheck, KeepsTheRecordsTimeAndAPrintableBoundedText) {
    // The header before the semicolon holds the sequence number second and the time in
    // microseconds third; the text kept is what follows the semicolon.
    const std::string record = "0,42,6000123,-;mce: [Hardware Error]: CPU 2: Machine Check: 0 Bank"
                               " 5: 9000004000010005";
    const std::optional<RMachineCheck> check = RMachineCheck::Parse(record);
    ASSERT_TRUE(check);
    EXPECT_EQ(check->Sequence, 42u);
    EXPECT_EQ(check->Microseconds, 6000123u);
    EXPECT_EQ(check->Status, 0x9000004000010005u);
    EXPECT_EQ(check->Text, record.substr(record.find(';') + 1));

    // The status comes after the 300 dashes, so the record has to be parsed in full before its
    // text is shortened to MaxText. The two unprintable bytes each become one question mark, which
    // keeps the length unchanged.
    const std::string decoder = "0,9,1,c;[Hardware Error]: CPU:1 (\x01\xff) MC2_STATUS[" +
                                std::string(300, '-') + "]: 0x9000000000000005";
    const std::optional<RMachineCheck> long_ = RMachineCheck::Parse(decoder);
    ASSERT_TRUE(long_);
    EXPECT_EQ(long_->Text.size(), RMachineCheck::MaxText);
    EXPECT_EQ(long_->Text.substr(0, 28), "[Hardware Error]: CPU:1 (?"
                                         "?)");
}

// The fixture's log holds four machine checks among other records, garbage,
// cut records and a last record without its line end.
TEST(HardwareErrorLog, CountsTheFixturesMachineChecksPerProcessorAndKind) {
    // The second argument limits how many events are kept, not how many are counted: of the four
    // machine checks three are stored and the last only raises its processor's count and NotKept.
    THardwareErrorLog log(FixturePath("hwerrors/dev/kmsg").toStdString(), 3);
    log.Open(TLogStart::lsBeginning);
    EXPECT_EQ(log.Poll(), 4u);
    EXPECT_TRUE(log.IsReadable());
    EXPECT_EQ(log.Problem(), "");
    ASSERT_EQ(log.Counts().size(), 3u);
    EXPECT_EQ(log.Counts().at(1).Corrected, 1u);
    EXPECT_EQ(log.Counts().at(2).Corrected, 2u);
    EXPECT_EQ(log.Counts().at(3).Uncorrected, 1u);
    EXPECT_EQ(log.Counts().at(3).Corrected, 0u);
    ASSERT_EQ(log.Events().size(), 3u); // the first three, the fourth counted only
    EXPECT_EQ(log.NotKept(), 1u);
    EXPECT_EQ(log.Events()[0].Sequence, 1002u);
    EXPECT_EQ(log.Events()[1].Sequence, 1005u);
    EXPECT_EQ(log.Events()[2].Sequence, 1006u);
    // A poll returns only what is new since the one before, so reading the same file again must
    // not count its records twice.
    EXPECT_EQ(log.Poll(), 0u);
}

// Opened "now", the log counts only what the kernel writes after; a record
// written in pieces counts once it is whole, and a line longer than any
// record is skipped without losing the record after it.
TEST(HardwareErrorLog, CountsOnlyWhatArrivesAfterItOpens) {
    TFixtureCopy tree("hwerrors");
    QFile kmsg(tree.File("dev/kmsg"));
    ASSERT_TRUE(kmsg.open(QIODevice::Append));
    kmsg.write("\n"); // ends the fixture's cut record
    // QFile buffers its writes, and the log reads the file through a handle of its own, so each
    // step has to be flushed before it polls.
    kmsg.flush();
    THardwareErrorLog log(tree.File("dev/kmsg").toStdString());
    log.Open(TLogStart::lsNow);
    EXPECT_EQ(log.Poll(), 0u);

    // Breaks off inside the word "Bank". The poll must hold these bytes back without counting or
    // dropping them, so that "nk 1: b0..." can complete the same record.
    kmsg.write("0,2000,1,-;mce: [Hardware Error]: CPU 0: Machine Check: 0 Ba");
    kmsg.flush();
    EXPECT_EQ(log.Poll(), 0u);
    kmsg.write("nk 1: b000000000000005\n");
    kmsg.write(QByteArray(3 * THardwareErrorLog::MaxRecord, 'x') + "\n");
    kmsg.write("0,2002,1,-;mce: [Hardware Error]: CPU 1: Machine Check: 0 Bank 1: "
               "9000000000000005\n");
    kmsg.flush();
    // The two are the record completed across the polls and number 2002 after the overlong line.
    // The first is uncorrected although its text does not say "Exception", because its status
    // begins with b.
    EXPECT_EQ(log.Poll(), 2u);
    EXPECT_EQ(log.Counts().at(0).Uncorrected, 1u);
    EXPECT_EQ(log.Counts().at(1).Corrected, 1u);
    EXPECT_EQ(log.Counts().size(), 2u);
}

// An unreadable log says so and why; it never reads as a log without errors.
TEST(HardwareErrorLog, AnUnreadableLogIsReportedNotCountedAsClean) {
    QTemporaryDir dir;
    const struct {
        std::string Path;
        const char* Problem;
    } cases[] = {
        {dir.filePath("missing").toStdString(),
         "hardware error log not readable: No such file or directory"},
        {dir.path().toStdString(), "hardware error log not readable: Is a directory"},
    };
    for (const auto& c : cases) {
        THardwareErrorLog log(c.Path);
        log.Open(TLogStart::lsBeginning);
        // Polled before the checks because the two paths can fail at different steps: a missing
        // file cannot be opened, while Linux lets a directory be opened for reading and refuses
        // only the read itself.
        log.Poll();
        EXPECT_FALSE(log.IsReadable()) << c.Path;
        EXPECT_EQ(log.Problem(), c.Problem);
        // Empty counts look the same as those of a log without errors, so a caller has to ask
        // IsReadable before trusting them.
        EXPECT_TRUE(log.Counts().empty());
    }
}

} // namespace
