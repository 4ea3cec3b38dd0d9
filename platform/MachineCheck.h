// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

enum class TMachineCheckKind { mkCorrected, mkUncorrected };

// One machine-check event as the kernel log reports it: the processor and
// bank it names, the bank's status word and whether the hardware corrected it.
struct RMachineCheck {
    std::uint64_t Sequence = 0;     // the record's number in the kernel log
    std::uint64_t Microseconds = 0; // when the kernel logged it, since boot
    int Processor = -1;
    int Bank = -1;
    std::uint64_t Status = 0;
    TMachineCheckKind Kind = TMachineCheckKind::mkCorrected;
    std::string Text; // the message, printable and bounded

    // The most processors and banks a record may name; larger is garbage.
    static constexpr int MaxProcessors = 8192;
    static constexpr int MaxBanks = 256;
    static constexpr std::size_t MaxText = 240;

    // Reads one kernel log record ("PRI,SEQ,USEC,FLAGS[,...];MESSAGE"), as
    // one read of the kernel log returns it, without its line end. A record
    // that is not a machine check naming its processor and bank, or that is
    // garbled or cut short, is none. Never throws.
    static std::optional<RMachineCheck> Parse(std::string_view Record);
};
