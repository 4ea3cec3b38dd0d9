// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "stress/WorkerShared.h"

#include <QString>
#include <cstdint>

// On processor Cpu (a system id), a fault of Kind at one result in every
// Every (see TFaultKind). Every 0 injects nothing.
struct RFaultInjection {
    int Cpu = -1;
    std::uint64_t Every = 0;
    TFaultKind Kind = TFaultKind::fkWrongResult;

    // What the worker of processor Cpu is given.
    RInjection For(int OnCpu) const {
        return OnCpu == Cpu ? RInjection{Every, Kind} : RInjection{};
    }
};

// The name of the fault injector's environment variable, for testing the
// checks and the engine: "k:n" flips one bit of one result in every n on
// processor k; "k:n:crash", "k:n:hang" and "k:n:corrupt" crash its worker,
// stall it, or change its working data instead (see TFaultKind).
constexpr const char* FaultInjectionVariable = "PYROLANE_INJECT_FAULT";

// Reads the variable's "k:n[:kind]"; throws Exception, naming the variable,
// when Text is not of that form, k is negative, n is below 1 or the kind is
// none of those.
RFaultInjection ParseFaultInjection(const QString& Text);
// The kind's word in the variable: "wrong", "crash", "hang" or "corrupt".
const char* FaultKindWord(TFaultKind Kind);
