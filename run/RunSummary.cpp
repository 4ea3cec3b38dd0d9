// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/RunSummary.h"

#include "run/ReadingTexts.h"

#include <algorithm>

namespace {

// An absent value means no reading, not zero, so the other side is taken as it is, and two absent
// sides stay absent. pick runs only when both hold a value.
template <class T, class F> std::optional<T> Merge(std::optional<T> a, std::optional<T> b, F pick) {
    if (!a || !b)
        return a ? a : b;
    return pick(*a, *b);
}

} // namespace

TRunSummary::RReadings TRunSummary::Merged(const RReadings& A, const RReadings& B) {
    const auto low = [](int x, int y) { return std::min(x, y); };
    const auto high = [](int x, int y) { return std::max(x, y); };
    return {Merge(A.LowKHz, B.LowKHz, low), Merge(A.HighKHz, B.HighKHz, high),
            Merge(A.HottestMilliC, B.HottestMilliC, high)};
}

void TRunSummary::AddTested(int CoreNo, qint64 Ms) {
    // The first access creates the box's entry with zeroed figures. A negative Ms counts as 0, so
    // the total never shrinks: 500 then -20 leaves 500.
    FCores[CoreNo].TestedMs += std::max<qint64>(Ms, 0);
}

void TRunSummary::AddErrors(int CoreNo, std::uint64_t Errors) {
    FCores[CoreNo].Errors += Errors;
}

void TRunSummary::AddHardwareErrors(int CoreNo, std::uint64_t Errors) {
    FCores[CoreNo].HardwareErrors += Errors;
}

QString TRunSummary::Name(int CoreNo) const {
    // For CoreNo 0 this cast wraps to a huge index, so the CoreNo >= 1 test below must stay. With
    // FCpus {4, 6}, box 2 gives processor 6 and box 3 gives -1.
    const std::size_t at = static_cast<std::size_t>(CoreNo - 1);
    return CoreName(CoreNo, CoreNo >= 1 && at < FCpus.size() ? FCpus[at] : -1);
}

void TRunSummary::NoteReadings(int CoreNo, const RReadings& Readings) {
    RReadings& kept = FCores[CoreNo].Readings;
    kept = Merged(kept, Readings);
}

std::uint64_t TRunSummary::Errors(int CoreNo) const {
    // Looks up with find, since operator[] would add an entry for a box that was never fed and
    // cannot be used in a const method.
    const auto at = FCores.find(CoreNo);
    return at == FCores.end() ? 0 : at->second.Errors;
}

std::uint64_t TRunSummary::Failures(int CoreNo) const {
    const auto at = FCores.find(CoreNo);
    return at == FCores.end() ? 0
                              : at->second.Errors + at->second.HardwareErrors + at->second.Crashes;
}

TRunSummary::RReadings TRunSummary::Readings(int CoreNo) const {
    const auto at = FCores.find(CoreNo);
    return at == FCores.end() ? RReadings{} : at->second.Readings;
}

qint64 TRunSummary::TestedMs(int CoreNo) const {
    const auto at = FCores.find(CoreNo);
    return at == FCores.end() ? 0 : at->second.TestedMs;
}
