// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <cstdint>

// On processor Cpu (a system id), flip one bit of one result in every Every.
// Every 0 injects nothing.
struct RFaultInjection {
    int Cpu = -1;
    std::uint64_t Every = 0;
};

// The name of the fault injector's environment variable, for testing the
// checks: "k:n" flips one bit of one result in every n on processor k.
constexpr const char* FaultInjectionVariable = "PYROLANE_INJECT_FAULT";

// Reads the variable's "k:n"; throws Exception, naming the variable, when Text
// is not of that form, k is negative or n is below 1.
RFaultInjection ParseFaultInjection(const QString& Text);
