// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/HardwareWatch.h"
#include "tests/support/Fixtures.h"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

// A failed assertion here returns from this helper only, so the calling test goes on. The file
// closes as the helper returns, which puts the records on disk before the next Poll reads them.
// Each record must bring its own newline.
void Append(const TFixtureCopy& Tree, const QByteArray& Records) {
    QFile kmsg(Tree.File("dev/kmsg"));
    ASSERT_TRUE(kmsg.open(QIODevice::Append));
    kmsg.write(Records);
}

// The fixture's log already holds machine checks: they came before the run
// and are not its. Those written during the run are, per processor.
TEST(HardwareWatch, CountsWhatTheRunMeetsPerProcessorAndGivesItsVerdict) {
    TFixtureCopy tree("hwerrors");
    Append(tree, "\n"); // ends the fixture's cut last record
    THardwareWatch watch(tree.RootText(), tree.File("dev/kmsg").toStdString());
    watch.Start(0s);
    EXPECT_TRUE(watch.Poll(1s).isEmpty());
    EXPECT_FALSE(watch.AnyFailure(TCorrectedErrors::ceFail));
    EXPECT_TRUE(watch.Problems().isEmpty());

    // Both records name the same processor, bank and status and differ only in their sequence
    // numbers, 3000 and 3001. They must count as two checks, not as one repeated.
    Append(tree, "0,3000,1,-;mce: [Hardware Error]: CPU 2: Machine Check: 0 Bank 5: "
                 "9000004000010005\n"
                 "0,3001,1,-;mce: [Hardware Error]: CPU 2: Machine Check: 0 Bank 5: "
                 "9000004000010005\n");
    const QStringList lines = watch.Poll(2s);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0], "Corrected machine check on cpu2, bank 5: mce: [Hardware Error]: CPU 2: "
                        "Machine Check: 0 Bank 5: 9000004000010005");
    // The count runs over the whole watch, and a processor without checks gives an empty text
    // rather than a zero.
    EXPECT_EQ(watch.ErrorText(2), "2 corrected machine checks");
    EXPECT_EQ(watch.ErrorText(1), "");
    // The same two checks are judged under both settings: the setting is passed with each
    // question, so it changes the verdict and not what was counted.
    EXPECT_TRUE(watch.Failed(2, TCorrectedErrors::ceFail));
    EXPECT_FALSE(watch.Failed(2, TCorrectedErrors::ceIgnore));
    EXPECT_FALSE(watch.AnyFailure(TCorrectedErrors::ceIgnore));

    // An uncorrected check fails its processor even under ceIgnore, which excuses corrected ones
    // only.
    Append(tree, "0,3002,1,-;mce: [Hardware Error]: CPU 3: Machine Check Exception: 5 Bank 4: "
                 "b200000000070005\n");
    watch.Poll(3s);
    EXPECT_EQ(watch.ErrorText(3), "1 uncorrected machine check");
    EXPECT_TRUE(watch.Failed(3, TCorrectedErrors::ceIgnore));
    EXPECT_TRUE(watch.AnyFailure(TCorrectedErrors::ceIgnore));
}

// A memory error is the run's failure though it names no processor; the
// DIMMs' counts are part of their controller's and count once.
TEST(HardwareWatch, MemoryErrorsThrottlingAndPowerOverTheRun) {
    TFixtureCopy tree("hwerrors");
    THardwareWatch watch(tree.RootText(), tree.File("dev/kmsg").toStdString());
    watch.Start(0s);
    // The files hold running totals, and what the watch reports is their rise since Start. That is
    // why the expectations below are 2 and 3 and not the 9 and 13 written here, and why Start must
    // come before these writes.
    tree.Write("sys/devices/system/edac/mc/mc0/ce_count", "9\n");
    tree.Write("sys/devices/system/edac/mc/mc0/dimm0/dimm_ce_count", "7\n");
    tree.Write("sys/devices/system/cpu/cpu1/thermal_throttle/core_throttle_count", "13\n");
    tree.Write("sys/class/powercap/intel-rapl:1/energy_uj", "105000000\n");
    watch.Poll(1s);
    // The counter is in microjoules: from 105000000 to 305000000 is 200 J in the second between
    // the polls, so 200 W, the highest. The interval before gave 100 W, and 300 J over 2 s make
    // the mean of 150 W.
    tree.Write("sys/class/powercap/intel-rapl:1/energy_uj", "305000000\n");
    watch.Poll(2s);

    EXPECT_EQ(watch.MemoryErrors().Corrected, 2u);
    EXPECT_TRUE(watch.AnyFailure(TCorrectedErrors::ceFail));
    EXPECT_FALSE(watch.AnyFailure(TCorrectedErrors::ceIgnore));
    EXPECT_EQ(watch.Throttles(1), 3u);
    EXPECT_EQ(watch.Throttles(0), 0u);
    // A processor without a throttle count gives no value, which is distinct from processor 0's
    // known count of zero.
    EXPECT_EQ(watch.Throttles(7), std::nullopt);

    const std::vector<THardwareWatch::RPower> power = watch.Power();
    ASSERT_EQ(power.size(), 2u);
    EXPECT_EQ(power[1].Name, "package-1");
    EXPECT_DOUBLE_EQ(power[1].MinWatts, 100.0);
    EXPECT_DOUBLE_EQ(power[1].MaxWatts, 200.0);
    EXPECT_DOUBLE_EQ(power[1].MeanWatts, 150.0);
    EXPECT_EQ(power[0].MaxWatts, 0.0); // package 0 used nothing
}

TEST(HardwareWatch, NamesTheSourcesItCannotRead) {
    TFixtureCopy tree("hwerrors");
    // The file must go before Start, so that the watch never gets a first energy reading from it.
    QFile::remove(tree.File("sys/class/powercap/intel-rapl:0/energy_uj"));
    THardwareWatch watch(tree.RootText(), tree.File("dev/missing").toStdString());
    watch.Start(0s);
    watch.Poll(1s);
    // Each kind of source is named once with the system's reason, the log before the power.
    EXPECT_EQ(watch.Problems(),
              QStringList({"hardware error log not readable: No such file or directory",
                           "package power not readable: No such file or directory"}));
    // A source that cannot be read is a problem to tell, not a failure of the hardware.
    EXPECT_FALSE(watch.AnyFailure(TCorrectedErrors::ceFail));
}

} // namespace
