// Load levels read from /proc: a worker at level L keeps its processor L %
// busy. The worker's own processor time is the reading checked to a point;
// the processor's share (which other programs only add to) must not be below it.
#include "platform/Processors.h"
#include "stress/StressRun.h"
#include "tests/support/LoadMeter.h"

#include <chrono>
#include <gtest/gtest.h>
#include <thread>
#include <unistd.h>

using namespace std::chrono_literals;

TEST(StressLoad, LevelsReadWithinOnePoint) {
    struct RCase {
        TWorkload Workload;
        int Level;
    };
    const RCase cases[] = {
        {TWorkload::wlSpin, 30}, {TWorkload::wlFloat, 50}, {TWorkload::wlInteger, 80}};
    TStressRun run({OnlineProcessorIds().front()}, TWorkload::wlSpin, 10, TStopOnError::soContinue);
    run.Start();
    for (const RCase& c : cases) {
        // Switched live, on the running worker.
        run.SetWorkload(c.Workload);
        run.SetLevel(c.Level);
        std::this_thread::sleep_for(100ms);
        const double process = MeasureProcessLoad(getpid(), 3s) * 100;
        const double processor = MeasureLoads(1s).First * 100;
        EXPECT_NEAR(process, c.Level, 1.0) << WorkloadCaption(c.Workload);
        EXPECT_GE(processor, c.Level - 1.0) << WorkloadCaption(c.Workload);
    }
    run.Stop();
    EXPECT_EQ(run.Errors(), 0u);
}
