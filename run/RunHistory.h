// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <limits>
#include <span>
#include <vector>

// The readings of a whole run over time, in bounded memory: each processor's
// load, clock, temperature and wrong results, and each package's power and
// throttle count, one frame per refresh.
//
// Frames sit in tiers of a fixed number of frames. Tier 0 holds the newest at
// the refresh rate; when a tier is full its two oldest frames become one frame
// of the next tier, so each tier has half the rate of the one before. The last
// tier, when full, merges its frames pairwise in place. The memory is thus at
// most Tiers x TierFrames frames however long the run, and the recent past
// stays at full rate.
//
// A frame is stamped with the time of its first sample and counts the samples
// it stands for. The last tier's frames may stand for different numbers of
// samples; each still covers its own stretch of the run, in order.
//
// Merging keeps what a reader looks for: the mean load (weighted by samples), the lowest clock (a
// fall stays visible), the highest temperature (a peak stays visible), the
// mean power and the later of the running counts. Unknown readings are NaN and
// count as absent in a merge.
//
// Beside the frames, the run's events: a processor's first wrong result and
// each later rise of its count, a stop at the temperature limit, a change of
// workload. At most MaxEvents are kept; when full, the oldest goes first, but
// a processor's first wrong result is kept while any other can go. Plain
// data, not thread-safe.
class TRunHistory final {
public:
    static constexpr float Unknown = std::numeric_limits<float>::quiet_NaN();
    static constexpr std::size_t DefaultTierFrames = 2048;
    static constexpr std::size_t DefaultTiers = 4;

    struct RPoint {
        float Load = Unknown; // busy share, 0 to 1
        float ClockMHz = Unknown;
        float TempC = Unknown;
        std::uint64_t Errors = 0; // wrong results since the run began
    };
    enum class TEventKind { ekFirstError, ekErrors, ekLimit, ekWorkload };
    struct REvent {
        std::int64_t Ms = 0;
        TEventKind Kind = TEventKind::ekErrors;
        std::ptrdiff_t Processor = -1; // -1: the whole run
        QString Text;                  // "first wrong result", "Workload: Spin", ...
    };
    static constexpr std::size_t MaxEvents = 4096;
    struct RPackagePoint {
        float Watts = Unknown;
        double Throttles = std::numeric_limits<double>::quiet_NaN(); // since the run began
    };

    TRunHistory(std::size_t Processors, std::size_t Packages,
                std::size_t TierFrames = DefaultTierFrames, std::size_t Tiers = DefaultTiers);

    // One frame at Ms (milliseconds since the run began, increasing): a point
    // per processor and per package, in the order given at construction.
    // Raises an error when the counts differ.
    void Append(std::int64_t Ms, std::span<const RPoint> Processors,
                std::span<const RPackagePoint> Packages);

    // The wrong results of Processor since the run began, at Ms: an event
    // when the count rose. A count lower than the last noted begins anew (a
    // new run).
    void NoteErrors(std::int64_t Ms, std::size_t Processor, std::uint64_t Count);
    // Processor was stopped at the temperature limit, at MilliC.
    void NoteLimit(std::int64_t Ms, std::size_t Processor, int MilliC);
    // The run's workload became Caption.
    void NoteWorkload(std::int64_t Ms, const QString& Caption);
    const std::deque<REvent>& Events() const { return FEvents; }

    std::size_t Processors() const { return FProcessors; }
    std::size_t Packages() const { return FPackages; }
    std::size_t Frames() const;
    // Each frame's first sample, oldest first; the series below are parallel to it.
    std::vector<std::int64_t> Times() const;
    std::vector<RPoint> Series(std::size_t Processor) const;
    std::vector<RPackagePoint> PackageSeries(std::size_t Package) const;

    // Frame Index (0: the oldest) without copying: its time, the samples it
    // stands for and its points, one per processor. Index must be below Frames().
    struct RFrame {
        std::int64_t Ms = 0;
        std::uint32_t Weight = 1;
        std::span<const RPoint> Points;
    };
    RFrame Frame(std::size_t Index) const;
    // The index of the first frame at or after Ms; Frames() when none is.
    std::size_t FirstFrameFrom(std::int64_t Ms) const;

    // The bytes the frames take when every tier is full: the bound of this
    // history's memory, whatever the length of the run.
    std::size_t CapacityBytes() const;
    // The bytes the storage holds now.
    std::size_t ReservedBytes() const;

private:
    // A ring of frames: times, samples per frame, then the points of each frame side by side.
    struct RTier {
        std::vector<std::int64_t> Times;
        std::vector<std::uint32_t> Weights;
        std::vector<RPoint> Points;
        std::vector<RPackagePoint> PackagePoints;
        std::size_t Head = 0; // the oldest frame
        std::size_t Count = 0;
    };

    void Push(std::size_t Tier, std::int64_t Ms, std::span<const RPoint> Processors,
              std::span<const RPackagePoint> Packages);
    void MakeRoom(std::size_t Tier);
    void Reserve(RTier& Tier) const;
    void MergeFrames(RTier& From, std::size_t Older, std::size_t Newer, RTier& To,
                     std::size_t Into) const;
    void CompactLast();
    std::size_t Slot(const RTier& Tier, std::size_t Index) const;
    // Calls Visit(tier, slot) for every frame, oldest first.
    template <typename TVisit> void Each(TVisit Visit) const;
    void Note(REvent Event);

    const std::size_t FProcessors;
    const std::size_t FPackages;
    const std::size_t FTierFrames;
    std::vector<RTier> FTiers;
    std::deque<REvent> FEvents;
    std::vector<std::uint64_t> FErrorsNoted; // per processor
};
