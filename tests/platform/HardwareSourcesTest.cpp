// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/MemoryErrorMonitor.h"
#include "platform/PowerMonitor.h"
#include "platform/ThrottleMonitor.h"
#include "tests/support/Fixtures.h"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using Count = std::optional<std::uint64_t>;

// Relative to the root of the fixture tree and ending in a slash, so that a file's name can be
// appended directly.
const auto Edac = QStringLiteral("sys/devices/system/edac/mc/");
const auto Cpu = QStringLiteral("sys/devices/system/cpu/");
const auto Powercap = QStringLiteral("sys/class/powercap/");

// EDAC counts are the change since the start, per controller and per DIMM
// with its label; a count reset on the way does not take errors away.
TEST(MemoryErrorMonitor, CountsTheChangeSinceTheStartPerControllerAndDimm) {
    TFixtureCopy tree("hwerrors");
    TMemoryErrorMonitor monitor(tree.RootText());
    monitor.Start();
    EXPECT_EQ(monitor.State(), TSourceState::ssRead);
    // A reference to the monitor's own list, so the checks below see the new values after each
    // Sample without fetching it again.
    const std::vector<RMemoryErrors>& errors = monitor.Errors();
    ASSERT_EQ(errors.size(), 4u);
    EXPECT_EQ(errors[0].Name, "mc0");
    EXPECT_EQ(errors[1].Name, "mc0/dimm0");
    EXPECT_EQ(errors[1].Label, "CPU_SrcID#0_MC#0_Chan#0_DIMM#0");
    EXPECT_EQ(errors[2].Name, "mc0/dimm1");
    EXPECT_EQ(errors[2].Label, "");
    EXPECT_EQ(errors[3].Name, "mc1");
    // Start takes the present counts as the baseline, so whatever the files already hold is
    // reported as 0.
    for (const RMemoryErrors& e : errors)
        EXPECT_EQ(e.Corrected, Count(0)) << e.Name;
    EXPECT_EQ(errors[3].Uncorrected, std::nullopt); // garbage is no count

    // The expected values are differences from the fixture's counts: mc0 goes from 7 to 10 and
    // dimm0 from 5 to 8, which gives 3 each, and the uncorrected count goes from 0 to 1.
    tree.Write(Edac + "mc0/ce_count", "10\n");
    tree.Write(Edac + "mc0/dimm0/dimm_ce_count", "8\n");
    tree.Write(Edac + "mc0/dimm0/dimm_ue_count", "1\n");
    monitor.Sample();
    EXPECT_EQ(errors[0].Corrected, Count(3));
    EXPECT_EQ(errors[1].Corrected, Count(3));
    EXPECT_EQ(errors[1].Uncorrected, Count(1));
    EXPECT_EQ(errors[2].Corrected, Count(0));

    // A value below the last reading means the counter restarted from zero, so the whole new value
    // is added: 3 counted so far plus 2 makes 5, where a plain difference would subtract 8.
    tree.Write(Edac + "mc0/ce_count", "2\n"); // reset, then two more
    monitor.Sample();
    EXPECT_EQ(errors[0].Corrected, Count(5));

    TMemoryErrorMonitor none(FixturePath("vm2").toStdString());
    none.Start();
    EXPECT_EQ(none.State(), TSourceState::ssAbsent);
}

TEST(ThrottleMonitor, CountsPerProcessorAndPerPackageSinceTheStart) {
    TFixtureCopy tree("hwerrors");
    TThrottleMonitor monitor(tree.RootText());
    monitor.Start();
    EXPECT_EQ(monitor.State(), TSourceState::ssRead);
    ASSERT_EQ(monitor.Processors().size(), 4u);
    ASSERT_EQ(monitor.Packages().size(), 2u);
    EXPECT_EQ(monitor.Packages()[1].Id, 1);

    // Baselines again: the count rises from 10 to 14 and the time from 100 to 350 ms, giving 4 and
    // 250. For cpu3 the count goes from 30 to 31.
    tree.Write(Cpu + "cpu1/thermal_throttle/core_throttle_count", "14\n");
    tree.Write(Cpu + "cpu1/thermal_throttle/core_throttle_total_time_ms", "350\n");
    tree.Write(Cpu + "cpu3/thermal_throttle/core_throttle_count", "31\n");
    // Package 1's counts are read at its first processor, cpu2.
    tree.Write(Cpu + "cpu2/thermal_throttle/package_throttle_count", "1003\n");
    // Also in package 1, but not its first processor. Its differing figure must have no effect, as
    // the package's result is 1003 - 1001 = 2 whichever value stands here.
    tree.Write(Cpu + "cpu3/thermal_throttle/package_throttle_count", "9999\n");
    monitor.Sample();
    const std::vector<RThrottle>& cores = monitor.Processors();
    EXPECT_EQ(cores[0].Count, Count(0));
    EXPECT_EQ(cores[1].Id, 1);
    EXPECT_EQ(cores[1].Count, Count(4));
    EXPECT_EQ(cores[1].Milliseconds, Count(250));
    EXPECT_EQ(cores[3].Count, Count(1));
    EXPECT_EQ(cores[3].Milliseconds, std::nullopt); // no time file
    EXPECT_EQ(monitor.Packages()[0].Count, Count(0));
    EXPECT_EQ(monitor.Packages()[1].Count, Count(2));

    TThrottleMonitor none(FixturePath("vm2").toStdString());
    none.Start();
    EXPECT_EQ(none.State(), TSourceState::ssAbsent);
    EXPECT_TRUE(none.Packages().empty());
}

// Package 0's counter wraps past its range between the two readings; the
// second control type's copy of package 0 is not a third package.
TEST(PowerMonitor, PackagePowerFromEnergyCountersAcrossTheirWrap) {
    TFixtureCopy tree("hwerrors");
    TPowerMonitor monitor(tree.RootText());
    // The time is passed in rather than read from a clock, so the test sets the interval between
    // readings exactly and need not wait.
    monitor.Start(10s);
    EXPECT_EQ(monitor.State(), TSourceState::ssRead);
    ASSERT_EQ(monitor.Packages().size(), 2u);
    EXPECT_EQ(monitor.Packages()[0].Name, "package-0");
    EXPECT_EQ(monitor.Packages()[1].Package, 1);
    EXPECT_EQ(monitor.Packages()[0].Watts, std::nullopt); // one reading is no power yet

    // 262143328850 - 262143000000 + 283671150 = 284 J in 2 s.
    tree.Write(Powercap + "intel-rapl:0/energy_uj", "283671150\n");
    // No wrap here: 289000000 - 5000000 microjoules is 284 J, which over the 2 s from 10 s to 12 s
    // gives 142 W.
    tree.Write(Powercap + "intel-rapl:1/energy_uj", "289000000\n");
    monitor.Sample(12s);
    ASSERT_TRUE(monitor.Packages()[0].Watts);
    EXPECT_DOUBLE_EQ(*monitor.Packages()[0].Watts, 142.0);
    EXPECT_DOUBLE_EQ(*monitor.Packages()[1].Watts, 142.0);

    tree.Write(Powercap + "intel-rapl:1/energy_uj", "garbage\n");
    // A reading that is no number clears the power instead of leaving the 142 W of the previous
    // interval standing.
    monitor.Sample(13s);
    EXPECT_EQ(monitor.Packages()[1].Watts, std::nullopt);
}

TEST(PowerMonitor, UnreadableCountersAreReportedAndHwmonStandsInForMissingOnes) {
    TFixtureCopy tree("hwerrors");
    // Only one package loses its counter, yet the whole source reports itself unreadable, with the
    // reason, rather than passing off the remaining package as complete.
    QFile::remove(tree.File(Powercap + "intel-rapl:0/energy_uj"));
    TPowerMonitor unreadable(tree.RootText());
    unreadable.Start(1s);
    EXPECT_EQ(unreadable.State(), TSourceState::ssUnreadable);
    EXPECT_EQ(unreadable.Problem(), "package power not readable: No such file or directory");

    // With the powercap folder gone altogether the counters are missing, not unreadable, and only
    // then does the monitor turn to hwmon.
    QDir(tree.File(Powercap)).removeRecursively();
    TPowerMonitor hwmon(tree.RootText());
    hwmon.Start(1s);
    EXPECT_EQ(hwmon.State(), TSourceState::ssRead);
    ASSERT_EQ(hwmon.Packages().size(), 2u);
    EXPECT_EQ(hwmon.Packages()[0].Name, "fam15h_power Package");
    // Available right after Start, because hwmon gives the power itself and needs no second
    // reading to take a difference from.
    EXPECT_EQ(hwmon.Packages()[0].Watts, 142.0);
    EXPECT_EQ(hwmon.Packages()[1].Watts, std::nullopt); // a negative reading

    TPowerMonitor none(FixturePath("vm2").toStdString());
    none.Start(1s);
    EXPECT_EQ(none.State(), TSourceState::ssAbsent);
}

} // namespace
