// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/RunHistory.h"

#include "platform/Exception.h"

#include <QString>
#include <algorithm>
#include <cmath>

namespace {

// The mean of the known values weighted by the samples behind each; the one
// known when only one is.
template <typename T> T Mean(T A, std::uint32_t WeightA, T B, std::uint32_t WeightB) {
    // The NaN tests come first because a single unknown reading would turn the whole weighted sum
    // into NaN. When both are unknown the result is B, which is NaN as well.
    if (std::isnan(A))
        return B;
    if (std::isnan(B))
        return A;
    // Weighting keeps a frame that stands for many samples from counting as one: 0.5 over 2
    // samples and 0.8 over 1 give (1.0 + 0.8) / 3 = 0.6, not 0.65.
    return (A * static_cast<T>(WeightA) + B * static_cast<T>(WeightB)) /
           static_cast<T>(WeightA + WeightB);
}

// std::min alone would give a result that depends on the argument order when one side is NaN,
// since every comparison with NaN is false.
template <typename T> T Low(T A, T B) {
    return std::isnan(A) ? B : std::isnan(B) ? A : std::min(A, B);
}

template <typename T> T High(T A, T B) {
    return std::isnan(A) ? B : std::isnan(B) ? A : std::max(A, B);
}

// Clocks of 4800 and 3200 merge to 3200. Errors is a running count, so the larger is the later
// one; a sum would count the same wrong results twice.
TRunHistory::RPoint Merge(const TRunHistory::RPoint& Older, std::uint32_t OlderWeight,
                          const TRunHistory::RPoint& Newer, std::uint32_t NewerWeight) {
    return {Mean(Older.Load, OlderWeight, Newer.Load, NewerWeight),
            Low(Older.ClockMHz, Newer.ClockMHz), High(Older.TempC, Newer.TempC),
            std::max(Older.Errors, Newer.Errors)};
}

// Throttles also runs on from frame to frame, so the higher value is the later, and an unknown one
// gives way to the known.
TRunHistory::RPackagePoint Merge(const TRunHistory::RPackagePoint& Older, std::uint32_t OlderWeight,
                                 const TRunHistory::RPackagePoint& Newer,
                                 std::uint32_t NewerWeight) {
    return {Mean(Older.Watts, OlderWeight, Newer.Watts, NewerWeight),
            High(Older.Throttles, Newer.Throttles)};
}

} // namespace

TRunHistory::TRunHistory(std::size_t Processors, std::size_t Packages, std::size_t TierFrames,
                         std::size_t Tiers)
    : FProcessors(Processors), FPackages(Packages), FTierFrames(TierFrames), FTiers(Tiers),
      FErrorsNoted(Processors) {
    // MakeRoom takes frames out two at a time and CompactLast pairs the whole tier, so an odd size
    // would leave a frame without a partner. Append needs tier 0 to exist.
    if (TierFrames < 2 || TierFrames % 2 != 0 || Tiers == 0)
        throw Exception(QStringLiteral("A history needs tiers of an even number of frames"));
}

// Turns an age within the tier (0 is the oldest) into a place in the ring: with 8 frames and Head
// 6, Index 3 lies in slot 1. An Index equal to Count gives the first free slot, as long as the
// tier is not full.
std::size_t TRunHistory::Slot(const RTier& Tier, std::size_t Index) const {
    return (Tier.Head + Index) % FTierFrames;
}

// A tier takes its whole room at its first frame, so that a full history
// never grows and the capacity is the memory it takes.
void TRunHistory::Reserve(RTier& Tier) const {
    // Times doubles as the mark that the tier has its room: it is never empty afterwards, as a
    // tier has at least two frames, while PackagePoints may stay empty without packages.
    if (!Tier.Times.empty())
        return;
    Tier.Times.resize(FTierFrames);
    Tier.Weights.resize(FTierFrames);
    // The points of slot s start at s * FProcessors, so one processor's series steps through the
    // vector by FProcessors.
    Tier.Points.resize(FTierFrames * FProcessors);
    Tier.PackagePoints.resize(FTierFrames * FPackages);
}

void TRunHistory::Append(std::int64_t Ms, std::span<const RPoint> Processors,
                         std::span<const RPackagePoint> Packages) {
    // Checked before anything changes, so a refused frame leaves the history as it was.
    if (Processors.size() != FProcessors || Packages.size() != FPackages)
        throw Exception(QStringLiteral("A history frame has %1 processors and %2 packages, "
                                       "not %3 and %4")
                            .arg(Processors.size())
                            .arg(Packages.size())
                            .arg(FProcessors)
                            .arg(FPackages));
    Push(0, Ms, Processors, Packages);
}

void TRunHistory::Push(std::size_t Index, std::int64_t Ms, std::span<const RPoint> Processors,
                       std::span<const RPackagePoint> Packages) {
    // This has to come before the slot is worked out, because making room moves Head or lowers
    // Count.
    MakeRoom(Index);
    RTier& tier = FTiers[Index];
    // The old Count is the index just past the newest frame, hence the increment after use.
    const std::size_t slot = Slot(tier, tier.Count++);
    tier.Times[slot] = Ms;
    tier.Weights[slot] = 1;
    std::copy(Processors.begin(), Processors.end(), tier.Points.begin() + slot * FProcessors);
    std::copy(Packages.begin(), Packages.end(), tier.PackagePoints.begin() + slot * FPackages);
}

// A full tier hands its oldest two frames, merged, to the next; the last
// tier halves its rate instead.
void TRunHistory::MakeRoom(std::size_t Index) {
    RTier& tier = FTiers[Index];
    Reserve(tier);
    if (tier.Count < FTierFrames)
        return;
    // The recursion ends here: the last tier has no next one to hand its frames to.
    if (Index + 1 == FTiers.size()) {
        CompactLast();
        return;
    }
    // The next tier must have a free slot before the merged frame is written into it, and it may
    // in turn push frames further on. With tiers of 4 frames at times 0, 1, 2 and 3, the next tier
    // gets one frame at time 0 with weight 2, and this one keeps 2 and 3.
    MakeRoom(Index + 1);
    RTier& next = FTiers[Index + 1];
    MergeFrames(tier, Slot(tier, 0), Slot(tier, 1), next, Slot(next, next.Count++));
    // Head moves only after the merge, since Slot counts from it; index 2 is then the oldest frame
    // left.
    tier.Head = Slot(tier, 2);
    tier.Count -= 2;
}

// Each point of the two frames is read before the merged one is written, so
// To may be one of them.
void TRunHistory::MergeFrames(RTier& From, std::size_t Older, std::size_t Newer, RTier& To,
                              std::size_t Into) const {
    const std::uint32_t older = From.Weights[Older];
    const std::uint32_t newer = From.Weights[Newer];
    for (std::size_t i = 0; i < FProcessors; ++i)
        To.Points[Into * FProcessors + i] = Merge(From.Points[Older * FProcessors + i], older,
                                                  From.Points[Newer * FProcessors + i], newer);
    for (std::size_t i = 0; i < FPackages; ++i)
        To.PackagePoints[Into * FPackages + i] =
            Merge(From.PackagePoints[Older * FPackages + i], older,
                  From.PackagePoints[Newer * FPackages + i], newer);
    // The older frame's time is that of the first sample the merged one covers, which keeps the
    // times in order.
    To.Times[Into] = From.Times[Older];
    To.Weights[Into] = older + newer;
}

// The last tier halves its rate in place: frames 2k and 2k + 1 become frame k,
// which is never a frame still to be read.
void TRunHistory::CompactLast() {
    RTier& tier = FTiers.back();
    // A full tier of 8 frames becomes 4, and Head stays where it is. Going up from k = 0 matters:
    // frame 1 is overwritten at k = 1, after k = 0 has read it.
    const std::size_t merged = tier.Count / 2;
    for (std::size_t k = 0; k < merged; ++k)
        MergeFrames(tier, Slot(tier, 2 * k), Slot(tier, 2 * k + 1), tier, Slot(tier, k));
    tier.Count = merged;
}

template <typename TVisit> void TRunHistory::Each(TVisit Visit) const {
    // Frames move to higher tiers as they age, so walking the tiers backwards gives the order of
    // time. A tier not yet used has Count 0 and its empty vectors are not touched.
    for (auto tier = FTiers.rbegin(); tier != FTiers.rend(); ++tier)
        for (std::size_t i = 0; i < tier->Count; ++i)
            Visit(*tier, Slot(*tier, i));
}

std::size_t TRunHistory::Frames() const {
    std::size_t frames = 0;
    for (const RTier& tier : FTiers)
        frames += tier.Count;
    return frames;
}

std::vector<std::int64_t> TRunHistory::Times() const {
    std::vector<std::int64_t> times;
    times.reserve(Frames());
    Each([&](const RTier& Tier, std::size_t Slot) { times.push_back(Tier.Times[Slot]); });
    return times;
}

std::vector<TRunHistory::RPoint> TRunHistory::Series(std::size_t Processor) const {
    std::vector<RPoint> series;
    // An unknown processor gives an empty series instead of an error.
    if (Processor >= FProcessors)
        return series;
    series.reserve(Frames());
    Each([&](const RTier& Tier, std::size_t Slot) {
        series.push_back(Tier.Points[Slot * FProcessors + Processor]);
    });
    return series;
}

std::vector<TRunHistory::RPackagePoint> TRunHistory::PackageSeries(std::size_t Package) const {
    std::vector<RPackagePoint> series;
    if (Package >= FPackages)
        return series;
    series.reserve(Frames());
    Each([&](const RTier& Tier, std::size_t Slot) {
        series.push_back(Tier.PackagePoints[Slot * FPackages + Package]);
    });
    return series;
}

std::size_t TRunHistory::CapacityBytes() const {
    // With 16 processors and one package, where a point takes 24 bytes and a package point 16, a
    // frame is 12 + 384 + 16 = 412 bytes; the default 8192 frames then take 3375104. Events are
    // not counted.
    const std::size_t frame = sizeof(std::int64_t) + sizeof(std::uint32_t) +
                              FProcessors * sizeof(RPoint) + FPackages * sizeof(RPackagePoint);
    return FTiers.size() * FTierFrames * frame;
}

std::size_t TRunHistory::ReservedBytes() const {
    std::size_t bytes = 0;
    for (const RTier& tier : FTiers)
        bytes += tier.Times.capacity() * sizeof(std::int64_t) +
                 tier.Weights.capacity() * sizeof(std::uint32_t) +
                 tier.Points.capacity() * sizeof(RPoint) +
                 tier.PackagePoints.capacity() * sizeof(RPackagePoint);
    return bytes;
}

// The points are a view into the tier's storage, so they must be read before the next Append,
// which may overwrite or merge that slot.
TRunHistory::RFrame TRunHistory::Frame(std::size_t Index) const {
    for (auto tier = FTiers.rbegin(); tier != FTiers.rend(); ++tier) {
        // Skips whole tiers from the oldest on: with 3 frames in the last tier, Index 5 becomes 2
        // in the one before it.
        if (Index >= tier->Count) {
            Index -= tier->Count;
            continue;
        }
        const std::size_t slot = Slot(*tier, Index);
        return {tier->Times[slot], tier->Weights[slot],
                std::span<const RPoint>(tier->Points).subspan(slot * FProcessors, FProcessors)};
    }
    throw Exception(QStringLiteral("A history has no frame %1").arg(Index));
}

std::size_t TRunHistory::FirstFrameFrom(std::int64_t Ms) const {
    // A binary search for the lower bound, which relies on Append being given increasing times.
    // The answer stays within low to high, so it ends at Frames() when every frame is earlier.
    std::size_t low = 0, high = Frames();
    while (low < high) {
        const std::size_t middle = low + (high - low) / 2;
        if (Frame(middle).Ms < Ms)
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

void TRunHistory::NoteErrors(std::int64_t Ms, std::size_t Processor, std::uint64_t Count) {
    if (Processor >= FProcessors)
        return;
    std::uint64_t& noted = FErrorsNoted[Processor];
    // After a fall the count is taken as new: with 5 noted, a Count of 2 is reported as first
    // wrong results again, and a Count of 0 only resets the note.
    if (Count < noted)
        noted = 0;
    if (Count == noted)
        return;
    // Must be read before noted takes the new count.
    const bool first = noted == 0;
    noted = Count;
    const auto processor = static_cast<std::ptrdiff_t>(Processor);
    if (first)
        Note({Ms, TEventKind::ekFirstError, processor,
              Count == 1 ? QStringLiteral("first wrong result")
                         : QStringLiteral("first wrong results (%1)").arg(Count)});
    else
        Note({Ms, TEventKind::ekErrors, processor, QStringLiteral("%1 wrong results").arg(Count)});
}

void TRunHistory::NoteLimit(std::int64_t Ms, std::size_t Processor, int MilliC) {
    if (Processor >= FProcessors)
        return;
    Note({Ms, TEventKind::ekLimit, static_cast<std::ptrdiff_t>(Processor),
          QStringLiteral("stopped at the temperature limit, %1 \u00b0C")
              .arg(QString::number(MilliC / 1000.0, 'f', 1))});
}

void TRunHistory::NoteWorkload(std::int64_t Ms, const QString& Caption) {
    Note({Ms, TEventKind::ekWorkload, -1, QStringLiteral("Workload: ") + Caption});
}

// A first wrong result tells where a run went wrong: any other event goes first.
void TRunHistory::Note(REvent Event) {
    if (FEvents.size() >= MaxEvents) {
        // Events are kept in order of arrival, so the first match from the front is the oldest
        // that may go. When all are first errors, the oldest of those goes.
        const auto other = std::find_if(FEvents.begin(), FEvents.end(), [](const REvent& Kept) {
            return Kept.Kind != TEventKind::ekFirstError;
        });
        FEvents.erase(other == FEvents.end() ? FEvents.begin() : other);
    }
    FEvents.push_back(std::move(Event));
}
