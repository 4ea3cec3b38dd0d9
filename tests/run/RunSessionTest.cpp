// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/RunSession.h"
#include "log/RamLog.h"
#include "platform/Processors.h"
#include "tests/log/ManualClock.h"
#include "tests/run/FakeCoreTest.h"
#include "tests/support/Fixtures.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// A session over a fixture's processors (boxes 1 and 2 loading cpu0 and
// cpu1), counting its refreshes and hardware reads.
class RunSessionTest : public testing::Test, protected TFakeSession {
protected:
    void Make(const QString& Fixture) {
        TFakeSession::Make(Fixture, {0, 1});
        QObject::connect(Session.get(), &TRunSession::Refreshed, [this] { ++Refreshes; });
        QObject::connect(Session.get(), &TRunSession::HardwareRead, [this] { ++HardwareReads; });
    }
    void SetWorkload(TWorkload Workload) {
        Change([&](RTestOptions& o) { o.Workload = Workload; });
    }

    int Refreshes = 0;
    int HardwareReads = 0;
};

// Each poll polls the engine; the readings are refreshed twice a second and
// the hardware read once, on the session's clock, a timer firing a little
// early being on time.
TEST_F(RunSessionTest, PollsRefreshAndReadTheHardwareAtTheirOwnPace) {
    Make("vm2");
    Session->Start();
    const struct {
        qint64 AdvanceMs;
        int Refreshes;
        int HardwareReads;
    } steps[] = {{0, 0, 0},   {300, 0, 0}, {75, 1, 0},   {250, 1, 0}, {250, 2, 1},
                 {250, 2, 1}, {250, 3, 1}, {3000, 4, 2}, {250, 5, 3}};
    for (const auto& step : steps) {
        Clock.AdvanceMs(step.AdvanceMs);
        Session->Poll();
        EXPECT_EQ(Refreshes, step.Refreshes) << Clock.SteadyMs();
        EXPECT_EQ(HardwareReads, step.HardwareReads) << Clock.SteadyMs();
    }
    // A frame of the history at each refresh, stamped on the session's clock.
    ASSERT_EQ(Session->History()->Frames(), 5u);
    EXPECT_EQ(Session->History()->Times().back(), Clock.SteadyMs());
}

// The engine's texts and the session's own go to the log at their levels;
// the sources that cannot be read are said once, at the start.
TEST_F(RunSessionTest, TextsGoToTheLogAtTheirLevels) {
    Make("vm2");
    Session->Start();
    Session->WatchHardware();
    EXPECT_EQ(LogLines().filter("Warnings: Not checked: hardware error log not readable").size(), 1)
        << LogLines().join('\n').toStdString();

    Make("hwerrors");
    Session->Start();
    SetWorkload(TWorkload::wlInteger);
    Session->Tick(2, true);
    QFile kmsg(Tree->File("dev/kmsg"));
    ASSERT_TRUE(kmsg.open(QIODevice::Append));
    kmsg.write("0,5000,1,-;mce: [Hardware Error]: CPU 1: Machine Check: 0 Bank 5: "
               "9000004000010005\n");
    kmsg.close();
    Session->WatchHardware();
    const QStringList lines = LogLines();
    EXPECT_TRUE(lines.contains("Info: Workload: Integer.")) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines.contains("Info: Core 2 (cpu1): test started."));
    EXPECT_FALSE(
        lines.filter(QRegularExpression("^Errors: Corrected machine check on cpu1, bank 5"))
            .isEmpty())
        << lines.join('\n').toStdString();
    Session->Engine().Poll();
    EXPECT_EQ(Session->Engine().Failures(2), 1u) << "the machine check fails its processor";
}

// A processor that goes away while tested has its box cleared, with a warning.
TEST_F(RunSessionTest, ABoxWhoseProcessorGoesOfflineIsCleared) {
    Make("vm2");
    Session->Start();
    QList<int> cleared;
    QObject::connect(&Session->Engine(), &TRunController::ClearAsked,
                     [&cleared](int core) { cleared << core; });
    Session->Tick(1, true);
    Session->Tick(2, true);
    Tree->Write("sys/devices/system/cpu/online", "0\n");
    Session->Refresh();
    EXPECT_EQ(cleared, QList<int>{2});
    EXPECT_TRUE(Workers.Made.at(1)->Waited);
    EXPECT_FALSE(Workers.Made.at(0)->Waited);
    EXPECT_TRUE(Session->Engine().Running());
    EXPECT_FALSE(LogLines().filter("went offline while under test").isEmpty());
}

// A report takes the run's stretch of the session's history, a line per box
// it names, timed from the run's start.
TEST_F(RunSessionTest, TheRunsHistoryIsItsOwnStretchTimedFromItsStart) {
    Make("vm2");
    Session->Start();
    SetWorkload(TWorkload::wlInteger);
    Clock.AdvanceMs(900);
    Session->Refresh(); // before the run
    Clock.AdvanceMs(100);
    Session->Tick(2, true);
    Workers.Made.at(0)->Find(3);
    Session->Engine().Poll();
    for (int i = 0; i < 2; ++i) {
        Clock.AdvanceMs(500);
        Session->Refresh();
    }
    const std::unique_ptr<TRunHistory> run = Session->RunHistory({2});
    EXPECT_EQ(run->Processors(), 1u);
    EXPECT_EQ(run->Times(), (std::vector<std::int64_t>{500, 1000}));
    EXPECT_EQ(run->Series(0).back().Errors, 3u);
    EXPECT_EQ(Session->History()->Frames(), 3u) << "the session's history keeps it all";
}

// Where other work takes a tested processor, its row's hint says how much
// of it the test got.
TEST_F(RunSessionTest, ARowsHintTellsALowShareOfItsProcessor) {
    Make("vm2");
    Session->Start();
    SetWorkload(TWorkload::wlFloat);
    Session->Tick(1, true);
    Clock.AdvanceMs(10'000);
    Workers.Made.at(0)->Counts[static_cast<std::size_t>(TWorkload::wlFloat)] = {
        100, 0, 1'000'000'000, 3'100'000'000};
    Session->Refresh();
    const QString hint = Session->Monitor().RowOf(1)->Hint;
    EXPECT_TRUE(hint.contains("It got 31 % of a processor: other work used it."))
        << hint.toStdString();
    Workers.Made.at(0)->Counts[static_cast<std::size_t>(TWorkload::wlFloat)].BusyNs = 9'800'000'000;
    Session->Refresh();
    EXPECT_FALSE(Session->Monitor().RowOf(1)->Hint.contains("other work"));
}

TEST(RunSessionBoxes, BoxesFollowTheOnlineProcessorsThenTheChosenOthers) {
    const std::vector<int> online = OnlineProcessorIds();
    std::vector<int> expected(online.begin(), online.begin() + 1);
    expected.push_back(9999);
    EXPECT_EQ(TRunSession::BoxCpus(1, {9999}), expected);
    std::vector<int> padded = online;
    padded.push_back(-1);
    EXPECT_EQ(TRunSession::BoxCpus(static_cast<int>(online.size()) + 1), padded);
    EXPECT_EQ(TRunSession::BoxCpus(-1, {online.front()}), online) << "chosen once only";
}

} // namespace
