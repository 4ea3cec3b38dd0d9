// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ProcessorMonitor.h"
#include "platform/linux/SysFiles.h"
#include "tests/support/Fixtures.h"

#include <QThread>
#include <gtest/gtest.h>
#include <sched.h>
#include <unistd.h>

namespace {

using IdList = std::optional<std::vector<int>>;

TEST(SysFiles, ProcessorListsAndTheirGarbage) {
    const struct {
        const char* Text;
        IdList Wanted;
    } cases[] = {
        {"0-3,8,10-11\n", std::vector<int>{0, 1, 2, 3, 8, 10, 11}},
        {"5", std::vector<int>{5}},
        {"2-3,0-2", std::vector<int>{0, 1, 2, 3}}, // overlaps count once
        {"\n", std::vector<int>{}},
        {"3-1", std::nullopt},
        {"0-", std::nullopt},
        {"-1", std::nullopt},
        {"0,,1", std::nullopt},
        {"0-8192", std::nullopt}, // beyond the largest id
        {"0-99999999999999999999", std::nullopt},
        {"1 2", std::nullopt},
        {"garbage", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SysFiles::ParseCpuList(c.Text, 8191), c.Wanted) << c.Text;
}

TEST(SysFiles, ReadsStopAtTheirLimit) {
    QTemporaryDir dir;
    const std::string path = dir.filePath("f").toStdString();
    const auto write = [&](const QByteArray& bytes) {
        QFile file(QString::fromStdString(path));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };
    write(QByteArray(100, 'x'));
    EXPECT_EQ(SysFiles::ReadText(path, 100), std::string(100, 'x'));
    EXPECT_EQ(SysFiles::ReadText(path, 99), std::nullopt);
    EXPECT_EQ(SysFiles::ReadText(dir.filePath("missing").toStdString()), std::nullopt);

    // proc/stat's processor lines come first; what follows may be huge.
    write("cpu  1 2 3 4\ncpu0 1 2 3 4\nintr " + QByteArray(1 << 20, '7') + "\ncpu9 1 2 3 4\n");
    EXPECT_EQ(SysFiles::ReadLeadingLines(path, "cpu", 64 * 1024), "cpu  1 2 3 4\ncpu0 1 2 3 4\n");
    write("cpu0 " + QByteArray(1 << 20, '7'));
    EXPECT_EQ(SysFiles::ReadLeadingLines(path, "cpu", 64 * 1024), std::nullopt);
}

// A file kept open follows the file at its path: written over, replaced,
// removed and back again.
TEST(SysFiles, AKeptFileFollowsItsPath) {
    QTemporaryDir dir;
    const QString path = dir.filePath("f");
    const auto write = [&](const QByteArray& bytes) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    };
    write("1\n");
    SysFiles::TOpenFile kept(path.toStdString());
    EXPECT_EQ(kept.ReadInteger(), 1);
    write("2\n"); // in place, as the kernel changes a value
    EXPECT_EQ(kept.ReadInteger(), 2);

    // Replaced: the open descriptor still reads the old file until renewed.
    ASSERT_TRUE(QFile::remove(path));
    write("3\n");
    kept.Renew();
    EXPECT_EQ(kept.ReadInteger(), 3);

    // Gone: nothing, and no stale value.
    ASSERT_TRUE(QFile::remove(path));
    kept.Renew();
    EXPECT_FALSE(kept.IsOpen());
    EXPECT_EQ(kept.ReadInteger(), std::nullopt);
    EXPECT_EQ(kept.ReadText(100), std::nullopt);
    write("4 5\n");
    kept.Renew();
    EXPECT_EQ(kept.ReadInteger(), std::nullopt) << "garbage reads as nothing";
    EXPECT_EQ(kept.ReadText(100), std::string_view("4 5\n"));
    EXPECT_EQ(kept.ReadText(3), std::nullopt) << "over the limit";

    // The same descriptor read again from its start: the leading lines only.
    write("cpu0 1\ncpu1 2\nintr 3\n");
    EXPECT_EQ(kept.ReadLeadingLines("cpu", 1024), std::string_view("cpu0 1\ncpu1 2\n"));
    write("cpu0 7\n");
    EXPECT_EQ(kept.ReadLeadingLines("cpu", 1024), std::string_view("cpu0 7\n"));
}

TEST(ProcessorMonitor, SensorsThatVanishAndAProcessorGoingOffline) {
    const TFixtureCopy tree("desktop16");
    TProcessorMonitor monitor(tree.RootText());
    RProcessorSnapshot s = monitor.Sample();
    ASSERT_EQ(s.Processors.size(), 16u);
    EXPECT_EQ(s.Processors[0].TempMilliC, 64250);
    EXPECT_EQ(s.Processors[15].ClockKHz, 4300000);

    // The module is unloaded: its sensors go, the rest stays.
    ASSERT_TRUE(QDir(tree.File("sys/class/hwmon/hwmon2")).removeRecursively());
    tree.NextStat();
    s = monitor.Sample();
    EXPECT_FALSE(s.Processors[0].TempMilliC);
    EXPECT_EQ(s.Processors[0].Load, 1.0);
    EXPECT_EQ(s.Processors[15].ClockKHz, 4300000);

    // cpu15 is taken offline: its files go and it leaves proc/stat.
    tree.Write("sys/devices/system/cpu/online", "0-14\n");
    ASSERT_TRUE(QDir(tree.File("sys/devices/system/cpu/cpu15/cpufreq")).removeRecursively());
    ASSERT_TRUE(QDir(tree.File("sys/devices/system/cpu/cpu15/topology")).removeRecursively());
    s = monitor.Sample();
    ASSERT_EQ(s.Processors.size(), 16u);
    EXPECT_FALSE(s.Processors[15].Online);
    EXPECT_EQ(s.Processors[15].Block(), TProcessorBlock::pbOffline);
    EXPECT_FALSE(s.Processors[15].ClockKHz);
    EXPECT_EQ(s.Processors[7].Siblings, std::vector<int>{15});
    EXPECT_EQ(s.Processors[14].ClockKHz, 4200000);

    // Everything gone at once: an empty machine, no crash.
    ASSERT_TRUE(QDir(tree.File("sys")).removeRecursively());
    ASSERT_TRUE(QDir(tree.File("proc")).removeRecursively());
    s = monitor.Sample();
    EXPECT_TRUE(s.Processors.empty());
    EXPECT_FALSE(s.MachineLoad);
}

// A sample of the loads repeats the clocks, temperatures and allowed
// processors of the last full sample, but still sees the loads move and a
// processor go offline.
TEST(ProcessorMonitor, LoadSamplesRepeatTheSlowReadings) {
    const TFixtureCopy tree("desktop16");
    TProcessorMonitor monitor(tree.RootText());
    RProcessorSnapshot s;
    monitor.Sample(s, TSampleKind::skFull);
    tree.Write("sys/devices/system/cpu/cpu0/cpufreq/scaling_cur_freq", "4900000\n");
    tree.Write("sys/class/hwmon/hwmon2/temp2_input", "81400\n");
    tree.Write("proc/self/status", "Cpus_allowed_list:\t1-15\n");
    tree.NextStat();
    monitor.Sample(s, TSampleKind::skLoads);
    EXPECT_EQ(s.Processors[0].Load, 1.0);
    EXPECT_EQ(s.Processors[0].ClockKHz, 3600000);
    EXPECT_EQ(s.Processors[0].TempMilliC, 64250);
    EXPECT_EQ(s.Processors[0].Block(), TProcessorBlock::pbNone);

    monitor.Sample(s, TSampleKind::skFull);
    EXPECT_EQ(s.Processors[0].ClockKHz, 4900000);
    EXPECT_EQ(s.Processors[0].TempMilliC, 81400);
    EXPECT_EQ(s.Processors[0].Block(), TProcessorBlock::pbAffinity);

    // A layout change is read at once, with the clocks of the new layout.
    tree.Write("sys/devices/system/cpu/online", "0-14\n");
    tree.Write("sys/devices/system/cpu/cpu14/cpufreq/scaling_cur_freq", "1000000\n");
    monitor.Sample(s, TSampleKind::skLoads);
    EXPECT_FALSE(s.Processors[15].Online);
    EXPECT_FALSE(s.Processors[15].ClockKHz);
    EXPECT_EQ(s.Processors[14].ClockKHz, 1000000);
}

// Only the watched clocks are read; the others keep theirs, and a new layout
// reads them all once.
TEST(ProcessorMonitor, WatchedClocks) {
    const TFixtureCopy tree("desktop16");
    TProcessorMonitor monitor(tree.RootText());
    RProcessorSnapshot s;
    monitor.Sample(s, TSampleKind::skFull);
    monitor.WatchClocks(std::vector<int>{1, 99999});
    for (const char* cpu : {"cpu0", "cpu1"})
        tree.Write(QString("sys/devices/system/cpu/%1/cpufreq/scaling_cur_freq").arg(cpu),
                   "1000000\n");
    monitor.Sample(s, TSampleKind::skFull);
    EXPECT_EQ(s.Processors[0].ClockKHz, 3600000);
    EXPECT_EQ(s.Processors[1].ClockKHz, 1000000);

    tree.Write("sys/devices/system/cpu/online", "0-14\n");
    monitor.Sample(s, TSampleKind::skLoads);
    EXPECT_EQ(s.Processors[0].ClockKHz, 1000000);

    monitor.WatchClocks(std::nullopt);
    tree.Write("sys/devices/system/cpu/cpu0/cpufreq/scaling_cur_freq", "2000000\n");
    monitor.Sample(s, TSampleKind::skFull);
    EXPECT_EQ(s.Processors[0].ClockKHz, 2000000);
}

TEST(ProcessorMonitor, ControlGroupPathCannotLeaveItsFolder) {
    const TFixtureCopy tree("vm2");
    // A cpuset file where "/../x" would lead, outside sys/fs/cgroup.
    tree.Write("sys/fs/x/cpuset.cpus.effective", "0\n");
    tree.Write("proc/self/cgroup", "0::/../x\n");
    const RProcessorSnapshot s = TProcessorMonitor(tree.RootText()).Sample();
    EXPECT_TRUE(s.Processors.at(1).InCpuset);

    tree.Write("sys/fs/cgroup/a/b/cpuset.cpus.effective", "1\n");
    tree.Write("proc/self/cgroup", "0::/a/b/c\n"); // c has no file: b's holds
    EXPECT_FALSE(TProcessorMonitor(tree.RootText()).Sample().Processors.at(0).InCpuset);
}

TEST(ProcessorMonitor, ReadsThisMachine) {
    TProcessorMonitor monitor;
    monitor.Sample();
    QThread::msleep(100);
    const RProcessorSnapshot s = monitor.Sample();
    ASSERT_FALSE(s.Processors.empty());
    ASSERT_TRUE(s.MachineLoad);
    for (const RProcessorInfo& p : s.Processors) {
        if (!p.Online)
            continue;
        ASSERT_TRUE(p.Load) << p.Id;
        EXPECT_GE(*p.Load, 0.0);
        EXPECT_LE(*p.Load, 1.0);
    }
}

// A real restricted affinity, set in a child process: the processors outside
// it are read as not allowed.
TEST(ProcessorMonitor, RealRestrictedAffinityIsRead) {
    if (sysconf(_SC_NPROCESSORS_ONLN) < 2)
        GTEST_SKIP() << "needs two processors";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            cpu_set_t set;
            CPU_ZERO(&set);
            CPU_SET(0, &set);
            if (sched_setaffinity(0, sizeof set, &set) != 0)
                std::_Exit(2);
            const RProcessorSnapshot s = TProcessorMonitor().Sample();
            const RProcessorInfo* first = s.Find(0);
            const RProcessorInfo* second = s.Find(1);
            const bool ok = first && second && first->Block() == TProcessorBlock::pbNone &&
                            second->Block() == TProcessorBlock::pbAffinity;
            std::_Exit(ok ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

} // namespace
