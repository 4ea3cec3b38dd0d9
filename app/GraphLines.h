// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "run/RunHistory.h"

#include <QPolygonF>
#include <QStringList>
#include <array>
#include <vector>

// What the graphs draw from a run history, without a widget: the lines (one
// per processor, or one per physical core), each line's points in a stretch
// of time decimated to the columns of a plot, and each line's lowest, mean
// and highest reading over the whole run.
//
// A line of several processors has their mean load, their lowest clock and
// their highest temperature, as the history merges frames. Load is in
// percent, time in seconds since the history's start.
class TGraphLines final {
public:
    enum TChart { gcLoad, gcClock, gcTemp, gcCount };

    struct RLine {
        QString Name;
        std::vector<std::size_t> Processors; // indexes into the history's processors
    };
    struct RStats {
        double Min = 0, Max = 0, Sum = 0, Count = 0;
        void Add(double Value, double Weight);
    };

    // A line per processor, Names[i] naming processor i.
    static std::vector<RLine> PerProcessor(const QStringList& Names);
    // A line per physical core: Cores[i] is a number shared by the processors
    // of processor i's core. The line is named after its processors,
    // "Core 1 + Core 5", in the order of their first processor.
    static std::vector<RLine> PerCore(const QStringList& Names, const std::vector<int>& Cores);
    // The reading of Line at Frame on Chart; NaN when none is known.
    static double Value(const TRunHistory::RFrame& Frame, const RLine& Line, TChart Chart);

    // Takes the points of Lines from FromMs to ToMs, at most two a column (a
    // column's lowest and highest, in their order) so that a short dip or
    // peak stays visible whatever the span. Columns are as wide as the span
    // over Columns and sit at fixed times, so that a view moved on keeps them.
    void Plot(const TRunHistory& History, const std::vector<RLine>& Lines, std::int64_t FromMs,
              std::int64_t ToMs, int Columns);
    // Moves the view on to FromMs..ToMs, the same span later, taking only the
    // frames newer than those taken and dropping the points gone out of view
    // (one is kept, so that a line reaches the edge). False, with nothing
    // done, when Plot must take the view afresh (other lines, an earlier
    // view or another span).
    bool Extend(const TRunHistory& History, const std::vector<RLine>& Lines, std::int64_t FromMs,
                std::int64_t ToMs);
    const QPolygonF& Points(std::size_t Line, TChart Chart) const;
    // The points before this time stay as they are when the view moves on:
    // the frames to come add points after them or replace those of the
    // newest column, which starts here.
    double SettledSeconds() const;
    // The lowest and highest point of Chart's lines; Low > High when none.
    // After Extend the range may be wider than the points for a while.
    double Low(TChart Chart) const { return FLow[Chart]; }
    double High(TChart Chart) const { return FHigh[Chart]; }

    // Adds the frames of History after those already counted to the
    // statistics of Lines; a new set of lines counts from the start.
    void Count(const TRunHistory& History, const std::vector<RLine>& Lines);
    void Recount() { FCountedTo = -1; }
    const RStats& Stats(std::size_t Line, TChart Chart) const;

private:
    struct RColumn {
        double Low = 0, High = 0, LowSeconds = 0, HighSeconds = 0;
        bool Any = false;
    };
    // A line's points on a chart; the last column's points stay open to
    // the frames still to come in it.
    struct RTrace {
        QPolygonF Points;
        RColumn Open;
        std::int64_t OpenColumn = -1;
        qsizetype OpenPoints = 0;
    };
    void Take(RColumn& Column, double Seconds, double Value) const;
    void Add(RTrace& Trace, TChart Chart, std::int64_t Ms, double Value);
    void AddFrame(const TRunHistory::RFrame& Frame, const std::vector<RLine>& Lines);
    void Trim(RTrace& Trace, TChart Chart, double FromSeconds);
    void FindRange(TChart Chart);

    std::vector<std::array<RTrace, gcCount>> FTraces;
    std::int64_t FFromMs = 0, FToMs = 0, FTakenMs = -1; // the view and its newest frame taken
    double FColumnMs = 1;
    bool FRangeStale = false;      // a point dropped held a chart's lowest or highest
    std::int64_t FRangeFromMs = 0; // the view's start when the range was found
    std::array<double, gcCount> FLow{}, FHigh{};
    std::vector<std::array<RStats, gcCount>> FStats;
    std::int64_t FCountedTo = -1; // the time of the last frame counted
};
