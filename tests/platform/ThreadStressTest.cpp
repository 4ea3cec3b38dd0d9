// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Processors.h"
#include "tests/platform/SpinThread.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <iostream>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <shared_mutex>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr int SlotCount = 24;
constexpr int ControllerCount = 3;
constexpr auto Duration = 3s;

// A place for one thread. Controllers act on it under a shared lock; the
// owner frees and replaces it under the exclusive lock, which bumps the
// generation so controllers can tell their old suspensions are gone.
struct TSlot {
    std::shared_mutex Lock;
    std::unique_ptr<TSpinThread> Thread;
    uint64_t Generation = 0;
};

// One suspension a controller holds and has still to resume.
struct THeld {
    int Slot;
    uint64_t Generation;
    uint64_t Passes; // the pass count right after the suspension
};

class TStress {
public:
    explicit TStress(uint32_t seed) : FSeed(seed), FCpus(OnlineProcessorIds()) {
        std::mt19937 random(seed);
        for (TSlot& slot : FSlots)
            Replace(slot, random);
    }

    void Run() {
        const auto deadline = Clock::now() + Duration;
        std::vector<std::thread> controllers;
        for (int i = 0; i < ControllerCount; ++i)
            controllers.emplace_back([this, i, deadline] { Control(FSeed + 1 + i, deadline); });
        Own(deadline);
        for (std::thread& controller : controllers)
            controller.join();
        for (TSlot& slot : FSlots)
            Free(slot);
    }

    // How often the owner freed a thread in each state.
    const std::map<std::string, int>& FreedIn() const { return FFreedIn; }

private:
    template <typename TValue> static TValue Pick(std::mt19937& random, TValue last) {
        return std::uniform_int_distribution<TValue>(0, last)(random);
    }

    // A new thread: spinning until stopped or ending on its own, pinned or
    // not, and either started or left waiting for a first resume that never
    // comes.
    void Replace(TSlot& slot, std::mt19937& random) {
        const uint64_t passes =
            Pick(random, 3) == 0 ? Pick<uint64_t>(random, 200'000) : TSpinThread::Unlimited;
        slot.Thread = std::make_unique<TSpinThread>(passes);
        if (Pick(random, 1) == 0)
            slot.Thread->SetAffinity(FCpus[Pick(random, FCpus.size() - 1)]);
        slot.Thread->SetLowestPriority();
        if (Pick(random, 3) != 0)
            slot.Thread->Resume();
        ++slot.Generation;
    }

    void Free(TSlot& slot) {
        TSpinThread& thread = *slot.Thread;
        const int count = thread.SuspendCount();
        ++FFreedIn[thread.Finished ? "ended"
                   : !thread.Ran   ? "never started"
                   : count == 0    ? "running"
                   : count == 1    ? "suspended once"
                                   : "suspended several times"];
        thread.Stop();
        thread.Free();
        EXPECT_EQ(thread.SuspendCount(), 0);
        EXPECT_TRUE(thread.Terminated());
    }

    void Own(Clock::time_point deadline) {
        std::mt19937 random(FSeed);
        while (Clock::now() < deadline) {
            TSlot& slot = FSlots[Pick(random, SlotCount - 1)];
            {
                const std::unique_lock lock(slot.Lock);
                Free(slot);
                Replace(slot, random);
            }
            std::this_thread::sleep_for(std::chrono::microseconds(Pick(random, 2000)));
        }
    }

    void Control(uint32_t seed, Clock::time_point deadline) {
        std::mt19937 random(seed);
        std::vector<THeld> held;
        while (Clock::now() < deadline) {
            // Resuming is likelier than suspending, so counts stay low and
            // threads often run.
            const int operation = Pick(random, 9);
            const bool resume = operation >= 4 && operation < 8 && !held.empty();
            const int index =
                resume ? held[Pick(random, held.size() - 1)].Slot : Pick(random, SlotCount - 1);
            TSlot& slot = FSlots[index];
            const std::shared_lock lock(slot.Lock);
            std::erase_if(held, [&](const THeld& h) {
                return h.Slot == index && h.Generation != slot.Generation;
            });
            if (resume) {
                ResumeOne(slot, index, held);
            } else if (operation < 2) {
                Suspend(slot, index, held);
            } else if (operation < 3) {
                // Twice in a row, so threads are often suspended several times over.
                Suspend(slot, index, held);
                Suspend(slot, index, held);
            } else {
                Disturb(*slot.Thread, random);
            }
        }
        for (const THeld& h : held) {
            const std::shared_lock lock(FSlots[h.Slot].Lock);
            if (FSlots[h.Slot].Generation == h.Generation)
                FSlots[h.Slot].Thread->Resume();
        }
    }

    static int HeldOn(const std::vector<THeld>& held, int index) {
        return static_cast<int>(std::count_if(held.begin(), held.end(),
                                              [&](const THeld& h) { return h.Slot == index; }));
    }

    void Suspend(TSlot& slot, int index, std::vector<THeld>& held) {
        TSpinThread& thread = *slot.Thread;
        // Other controllers may hold more, but never fewer than this one does.
        EXPECT_GE(thread.Suspend(), HeldOn(held, index));
        held.push_back({index, slot.Generation, thread.Passes.load()});
    }

    void ResumeOne(TSlot& slot, int index, std::vector<THeld>& held) {
        const auto mine =
            std::find_if(held.begin(), held.end(), [&](const THeld& h) { return h.Slot == index; });
        if (mine == held.end())
            return;
        TSpinThread& thread = *slot.Thread;
        // A thread under a suspension has not moved since it was stopped.
        EXPECT_EQ(thread.Passes.load(), mine->Passes);
        EXPECT_GE(thread.Resume(), HeldOn(held, index));
        held.erase(mine);
    }

    void Disturb(TSpinThread& thread, std::mt19937& random) {
        switch (Pick(random, 3)) {
        case 0:
            thread.SetAffinity(FCpus[Pick(random, FCpus.size() - 1)]);
            break;
        case 1:
            thread.SetLowestPriority();
            break;
        case 2:
            EXPECT_GE(thread.SuspendCount(), 0);
            break;
        default:
            thread.Terminate();
        }
    }

    const uint32_t FSeed;
    const std::vector<int> FCpus;
    std::array<TSlot, SlotCount> FSlots;
    std::map<std::string, int> FFreedIn; // the owner's alone
};

TEST(ThreadStress, ControllersRaceWhileThreadsAreFreedInEveryState) {
    // Printed, not traced: most checks fail on controller threads.
    const uint32_t seed = std::random_device()();
    std::cout << "seed " << seed << "\n";
    TStress stress(seed);
    stress.Run();

    for (const auto& [state, times] : stress.FreedIn())
        std::cout << "freed " << state << ": " << times << "\n";
    for (const char* state :
         {"never started", "running", "suspended once", "suspended several times", "ended"})
        EXPECT_GT(stress.FreedIn().count(state), 0U) << "never freed a thread " << state;
}

} // namespace
