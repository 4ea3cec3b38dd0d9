// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/MachineCheck.h"

#include <charconv>

namespace {

// The bank status bits that matter here: the status is valid, and the error
// was not corrected.
constexpr std::uint64_t StatusValid = std::uint64_t{1} << 63;
constexpr std::uint64_t StatusUncorrected = std::uint64_t{1} << 61;

// The core's own report of a bank, and the decoder's report of it: each event
// is printed by one of the two, never both.
constexpr std::string_view CoreReport = "mce: [Hardware Error]: CPU ";
constexpr std::string_view DecoderReport = "[Hardware Error]: CPU:";

bool StartsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

// Takes a number of the given base from the front of Text.
template <typename T> std::optional<T> TakeNumber(std::string_view& text, int base = 10) {
    T value{};
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    if (ec != std::errc() || ptr == text.data())
        return std::nullopt;
    text.remove_prefix(static_cast<std::size_t>(ptr - text.data()));
    return value;
}

bool TakePrefix(std::string_view& text, std::string_view prefix) {
    if (!StartsWith(text, prefix))
        return false;
    text.remove_prefix(prefix.size());
    return true;
}

// A status word: at most 16 hex digits, then the end of the message.
std::optional<std::uint64_t> TakeStatus(std::string_view text) {
    TakePrefix(text, "0x");
    if (text.empty() || text.size() > 16)
        return std::nullopt;
    const std::optional<std::uint64_t> status = TakeNumber<std::uint64_t>(text, 16);
    return status && text.empty() ? status : std::nullopt;
}

// "CPU 3: Machine Check[ Exception]: 5 Bank 4: b200000000070005"
bool ParseCoreReport(std::string_view text, RMachineCheck& check) {
    const std::optional<int> cpu = TakeNumber<int>(text);
    if (!cpu || !TakePrefix(text, ": Machine Check"))
        return false;
    TakePrefix(text, " Exception");
    if (!TakePrefix(text, ": ") || !TakeNumber<std::uint64_t>(text, 16) ||
        !TakePrefix(text, " Bank "))
        return false;
    const std::optional<int> bank = TakeNumber<int>(text);
    if (!bank || !TakePrefix(text, ": "))
        return false;
    const std::optional<std::uint64_t> status = TakeStatus(text);
    if (!status)
        return false;
    check.Processor = *cpu;
    check.Bank = *bank;
    check.Status = *status;
    return true;
}

// "CPU:2 (17:71:0) MC27_STATUS[-|CE|MiscV|...]: 0xd82000000002080b"
bool ParseDecoderReport(std::string_view text, RMachineCheck& check) {
    const std::optional<int> cpu = TakeNumber<int>(text);
    const std::size_t bankAt = text.find(" MC");
    if (!cpu || bankAt == std::string_view::npos)
        return false;
    text.remove_prefix(bankAt + 3);
    const std::optional<int> bank = TakeNumber<int>(text);
    if (!bank || !TakePrefix(text, "_STATUS["))
        return false;
    const std::size_t statusAt = text.find("]: ");
    if (statusAt == std::string_view::npos)
        return false;
    const std::optional<std::uint64_t> status = TakeStatus(text.substr(statusAt + 3));
    if (!status)
        return false;
    check.Processor = *cpu;
    check.Bank = *bank;
    check.Status = *status;
    return true;
}

std::string PrintableText(std::string_view text) {
    std::string out(text.substr(0, RMachineCheck::MaxText));
    for (char& c : out)
        if (c < 0x20 || c > 0x7e)
            c = '?';
    return out;
}

} // namespace

std::optional<RMachineCheck> RMachineCheck::Parse(std::string_view Record) {
    RMachineCheck check;
    std::string_view text = Record;
    // The header: priority, sequence number, time, flags, and perhaps more
    // fields that later kernels add.
    const std::size_t end = text.find(';');
    if (end == std::string_view::npos)
        return std::nullopt;
    std::string_view header = text.substr(0, end);
    const std::string_view message = text.substr(end + 1);
    const std::optional<unsigned> priority = TakeNumber<unsigned>(header);
    if (!priority || !TakePrefix(header, ","))
        return std::nullopt;
    const std::optional<std::uint64_t> sequence = TakeNumber<std::uint64_t>(header);
    if (!sequence || !TakePrefix(header, ","))
        return std::nullopt;
    const std::optional<std::uint64_t> microseconds = TakeNumber<std::uint64_t>(header);
    if (!microseconds || !TakePrefix(header, ","))
        return std::nullopt;
    check.Sequence = *sequence;
    check.Microseconds = *microseconds;

    std::string_view body = message;
    const bool parsed = TakePrefix(body, CoreReport)      ? ParseCoreReport(body, check)
                        : TakePrefix(body, DecoderReport) ? ParseDecoderReport(body, check)
                                                          : false;
    if (!parsed || check.Processor < 0 || check.Processor >= MaxProcessors || check.Bank < 0 ||
        check.Bank >= MaxBanks || (check.Status & StatusValid) == 0)
        return std::nullopt;
    check.Kind = (check.Status & StatusUncorrected) != 0 ? TMachineCheckKind::mkUncorrected
                                                         : TMachineCheckKind::mkCorrected;
    check.Text = PrintableText(message);
    return check;
}
