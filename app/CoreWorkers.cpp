// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/CoreWorkers.h"

#include "platform/Processors.h"

TCoreWorkers::~TCoreWorkers() {
    Shutdown();
}

void TCoreWorkers::Create(int Count) {
    if (Count <= 0)
        return;
    const std::vector<int> processors = OnlineProcessorIds();
    for (int i = 1; i <= Count; ++i) {
        auto worker = std::make_unique<TMyThread>();
        worker->CoreID.store(i, std::memory_order_relaxed);
        worker->SetLowestPriority();
        // A worker that cannot be pinned would load whatever processor it
        // lands on: it is noted, so the window can say so.
        if (i > static_cast<int>(processors.size()) ||
            !worker->SetAffinity(processors[static_cast<std::size_t>(i - 1)]))
            FPinRefused.push_back(i);
        FThreads.push_back(std::move(worker));
    }
}

std::vector<int> TCoreWorkers::PinRefused() const {
    return FPinRefused;
}

bool TCoreWorkers::Repin(int CoreID, int Cpu) {
    for (const auto& worker : FThreads)
        if (worker->CoreID.load(std::memory_order_relaxed) == CoreID)
            return worker->SetAffinity(Cpu);
    return false;
}

std::chrono::nanoseconds TCoreWorkers::ProcessorTime(int CoreID) const {
    for (const auto& worker : FThreads)
        if (worker->CoreID.load(std::memory_order_relaxed) == CoreID)
            return worker->ProcessorTime();
    return {};
}

void TCoreWorkers::Run(int CoreID, bool Run) {
    for (const auto& worker : FThreads) {
        if (worker->CoreID.load(std::memory_order_relaxed) != CoreID)
            continue;
        if (Run)
            worker->Resume();
        else
            worker->Suspend();
        return;
    }
}

void TCoreWorkers::Shutdown() {
    // Every worker gets its stop marker before the first wait: a running worker
    // then ends at its next test instead of spinning on, and a processor
    // shared by many workers is not held by those still waiting their turn.
    for (auto worker = FThreads.rbegin(); worker != FThreads.rend(); ++worker) {
        (*worker)->CoreID.store(-1, std::memory_order_relaxed);
        (*worker)->Terminate();
    }
    while (!FThreads.empty()) {
        FThreads.back()->Free();
        FThreads.pop_back();
    }
    FPinRefused.clear();
}
