// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/GraphLines.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

namespace {

// Marks a missing reading. NaN is not equal even to itself, so the code tests for it with
// std::isnan.
constexpr double None = std::numeric_limits<double>::quiet_NaN();

// One processor's reading on a chart, the load in percent.
double Reading(const TRunHistory::RPoint& Point, TGraphLines::TChart Chart) {
    switch (Chart) {
    case TGraphLines::gcLoad:
        return static_cast<double>(Point.Load) * 100;
    case TGraphLines::gcClock:
        return Point.ClockMHz;
    default:
        return Point.TempC;
    }
}

} // namespace

// Count is the sum of the weights, not the number of calls, so Sum / Count is the weighted mean:
// 50 with weight 1 and 80 with weight 3 give 290 / 4 = 72.5. The first value replaces Min and Max
// whatever they held.
void TGraphLines::RStats::Add(double Value, double Weight) {
    Min = Count > 0 ? std::min(Min, Value) : Value;
    Max = Count > 0 ? std::max(Max, Value) : Value;
    Sum += Value * Weight;
    Count += Weight;
}

std::vector<TGraphLines::RLine> TGraphLines::PerProcessor(const QStringList& Names) {
    std::vector<RLine> lines;
    for (qsizetype i = 0; i < Names.size(); ++i)
        lines.push_back({Names[i], {static_cast<std::size_t>(i)}});
    return lines;
}

// Lines come in the order of each core's first processor. With names A, B, C, D and cores 0, 1, 0,
// 1 the lines are "A + C" and "B + D". A name beyond the end of Cores has no known core.
std::vector<TGraphLines::RLine> TGraphLines::PerCore(const QStringList& Names,
                                                     const std::vector<int>& Cores) {
    std::vector<RLine> lines;
    // Holds indexes rather than pointers, since the list of lines moves its elements as it grows.
    std::map<int, std::size_t> lineOfCore;
    for (qsizetype i = 0; i < Names.size(); ++i) {
        const auto processor = static_cast<std::size_t>(i);
        const int core = processor < Cores.size() ? Cores[processor] : -1;
        // A processor of no known core is a core of its own.
        const auto known = core < 0 ? lineOfCore.end() : lineOfCore.find(core);
        if (known == lineOfCore.end()) {
            if (core >= 0)
                lineOfCore[core] = lines.size();
            lines.push_back({Names[i], {processor}});
            continue;
        }
        RLine& line = lines[known->second];
        line.Name += " + " + Names[i];
        line.Processors.push_back(processor);
    }
    return lines;
}

// One figure for all processors of a line: the mean load, the lowest clock, the highest
// temperature. Loads of 0.25 and 0.75 give 50, clocks of 3000 and 4200 give 3000, temperatures of
// 60 and 71 give 71. Missing readings are skipped, and a line with none gives NaN.
double TGraphLines::Value(const TRunHistory::RFrame& Frame, const RLine& Line, TChart Chart) {
    if (Line.Processors.size() == 1 && Line.Processors.front() < Frame.Points.size())
        return Reading(Frame.Points[Line.Processors.front()], Chart);
    double value = None, sum = 0;
    int count = 0;
    for (const std::size_t processor : Line.Processors) {
        // A frame may hold fewer points than the line has processors.
        if (processor >= Frame.Points.size())
            continue;
        const TRunHistory::RPoint& point = Frame.Points[processor];
        const double reading = Chart == gcLoad ? point.Load : Reading(point, Chart);
        if (std::isnan(reading))
            continue;
        sum += reading;
        ++count;
        if (std::isnan(value))
            value = reading;
        else
            value = Chart == gcClock ? std::min(value, reading) : std::max(value, reading);
    }
    if (Chart == gcLoad && count > 0)
        return sum / count * 100;
    return value;
}

// Builds all traces afresh and fixes the column width that Extend goes on using.
void TGraphLines::Plot(const TRunHistory& History, const std::vector<RLine>& Lines,
                       std::int64_t FromMs, std::int64_t ToMs, int Columns) {
    FFromMs = FromMs;
    // The view is at least one millisecond wide, so the column width is above zero and Add can
    // divide by it.
    FToMs = std::max(ToMs, FromMs + 1);
    FColumnMs = static_cast<double>(FToMs - FFromMs) / std::max(Columns, 1);
    // Just before the view means that no frame is taken yet: Extend would start at FromMs, and
    // SettledSeconds tells this state by it.
    FTakenMs = FromMs - 1;
    FRangeStale = false;
    FRangeFromMs = FromMs;
    FTraces.resize(Lines.size());
    for (std::array<RTrace, gcCount>& traces : FTraces)
        for (RTrace& trace : traces) {
            trace.Points.clear();
            trace.Open = {};
            trace.OpenColumn = -1;
            trace.OpenPoints = 0;
        }
    // Any reading replaces these. A chart without readings keeps its low above its high.
    FLow.fill(std::numeric_limits<double>::infinity());
    FHigh.fill(-std::numeric_limits<double>::infinity());
    for (std::size_t i = History.FirstFrameFrom(FromMs); i < History.Frames(); ++i) {
        const TRunHistory::RFrame frame = History.Frame(i);
        if (frame.Ms > FToMs)
            break;
        AddFrame(frame, Lines);
    }
}

// Moves the view on, adding the new frames and dropping what left it. False, with nothing changed,
// when the number of lines or the width of the view differs or the view went back; the traces then
// need Plot. Only the number of lines is compared, so lines regrouped to the same number need Plot
// too.
bool TGraphLines::Extend(const TRunHistory& History, const std::vector<RLine>& Lines,
                         std::int64_t FromMs, std::int64_t ToMs) {
    if (Lines.size() != FTraces.size() || FromMs < FFromMs || ToMs - FromMs != FToMs - FFromMs)
        return false;
    FFromMs = FromMs;
    FToMs = ToMs;
    for (std::size_t i = History.FirstFrameFrom(FTakenMs + 1); i < History.Frames(); ++i) {
        const TRunHistory::RFrame frame = History.Frame(i);
        if (frame.Ms > FToMs)
            break;
        AddFrame(frame, Lines);
    }
    // The points hold seconds, the frames milliseconds.
    const double from = static_cast<double>(FromMs) / 1000;
    for (std::array<RTrace, gcCount>& traces : FTraces)
        for (int chart = 0; chart < gcCount; ++chart)
            Trim(traces[static_cast<std::size_t>(chart)], static_cast<TChart>(chart), from);
    // A range found afresh at each refresh would cost more than the rest of
    // it: a stale one is only wider, and is found afresh as the view moves on.
    if (FRangeStale && FromMs - FRangeFromMs >= (ToMs - FromMs) / 8) {
        // With a view of 80 s, a stale range is searched again once the view has moved 10 s since
        // the last search.
        for (int chart = 0; chart < gcCount; ++chart)
            FindRange(static_cast<TChart>(chart));
        FRangeStale = false;
        FRangeFromMs = FromMs;
    }
    return true;
}

// A line without a reading gets no point, so its trace runs straight on to the next one. The frame
// counts as taken all the same, and Extend will not ask for it again.
void TGraphLines::AddFrame(const TRunHistory::RFrame& Frame, const std::vector<RLine>& Lines) {
    for (std::size_t line = 0; line < Lines.size(); ++line)
        for (int chart = 0; chart < gcCount; ++chart)
            if (const double value = Value(Frame, Lines[line], static_cast<TChart>(chart));
                !std::isnan(value))
                Add(FTraces[line][static_cast<std::size_t>(chart)], static_cast<TChart>(chart),
                    Frame.Ms, value);
    FTakenMs = Frame.Ms;
}

// A frame in the open column takes the place of that column's points.
void TGraphLines::Add(RTrace& Trace, TChart Chart, std::int64_t Ms, double Value) {
    // Columns are counted from time zero, not from the view's left edge, so a frame keeps its
    // column while the view moves. With columns of 500 ms, a frame at 1700 ms is in column 3.
    const auto column = static_cast<std::int64_t>(std::floor(static_cast<double>(Ms) / FColumnMs));
    if (column != Trace.OpenColumn) {
        Trace.Open = {};
        Trace.OpenColumn = column;
    } else
        Trace.Points.resize(Trace.Points.size() - Trace.OpenPoints);
    const RColumn& open = Trace.Open;
    Take(Trace.Open, static_cast<double>(Ms) / 1000, Value);
    // A column is drawn as its lowest and highest reading in order of time: a high of 90 at 1.0 s
    // and a low of 20 at 1.2 s give (1.0, 90), then (1.2, 20). Trim's binary search needs x to
    // ascend.
    const bool lowFirst = open.LowSeconds <= open.HighSeconds;
    Trace.Points.append(lowFirst ? QPointF(open.LowSeconds, open.Low)
                                 : QPointF(open.HighSeconds, open.High));
    Trace.OpenPoints = 1;
    // Equal times mean one frame or equal readings, for which one point is enough.
    if (open.LowSeconds != open.HighSeconds) {
        Trace.Points.append(lowFirst ? QPointF(open.HighSeconds, open.High)
                                     : QPointF(open.LowSeconds, open.Low));
        Trace.OpenPoints = 2;
    }
    FLow[Chart] = std::min(FLow[Chart], open.Low);
    FHigh[Chart] = std::max(FHigh[Chart], open.High);
}

// The comparisons are strict, so of equal readings the first keeps its time. The first reading of
// a column is both its low and its high.
void TGraphLines::Take(RColumn& Column, double Seconds, double Value) const {
    if (!Column.Any || Value < Column.Low) {
        Column.Low = Value;
        Column.LowSeconds = Seconds;
    }
    if (!Column.Any || Value > Column.High) {
        Column.High = Value;
        Column.HighSeconds = Seconds;
    }
    Column.Any = true;
}

// Dropping from the front of a list costs no copy. A dropped point may have
// held the chart's lowest or highest: the range is then stale.
void TGraphLines::Trim(RTrace& Trace, TChart Chart, double FromSeconds) {
    const auto inView =
        std::lower_bound(Trace.Points.begin(), Trace.Points.end(), FromSeconds,
                         [](const QPointF& Point, double Seconds) { return Point.x() < Seconds; });
    // One point before the view is kept, so the line still enters from the left edge: with points
    // at 1, 2, 3 and 4 s and a view from 2.5 s, only the first goes. The open column's points stay
    // too, as Add takes them off the end by number.
    const qsizetype gone =
        std::min(inView - Trace.Points.begin() - 1, Trace.Points.size() - Trace.OpenPoints);
    if (gone <= 0)
        return;
    // Another point may share the same low or high; the flag then costs a search but no wrong
    // range.
    for (auto point = Trace.Points.begin(); point != Trace.Points.begin() + gone; ++point)
        FRangeStale = FRangeStale || point->y() <= FLow[Chart] || point->y() >= FHigh[Chart];
    Trace.Points.remove(0, gone);
}

void TGraphLines::FindRange(TChart Chart) {
    FLow[Chart] = std::numeric_limits<double>::infinity();
    FHigh[Chart] = -std::numeric_limits<double>::infinity();
    for (const std::array<RTrace, gcCount>& traces : FTraces)
        for (const QPointF& point : traces[Chart].Points) {
            FLow[Chart] = std::min(FLow[Chart], point.y());
            FHigh[Chart] = std::max(FHigh[Chart], point.y());
        }
}

// A millisecond early, as the frames of a column are found by rounding.
double TGraphLines::SettledSeconds() const {
    if (FTakenMs < FFromMs)
        return static_cast<double>(FFromMs) / 1000;
    const double column = std::floor(static_cast<double>(FTakenMs) / FColumnMs);
    return (column * FColumnMs - 1) / 1000;
}

const QPolygonF& TGraphLines::Points(std::size_t Line, TChart Chart) const {
    return FTraces.at(Line)[Chart].Points;
}

// The frames are counted by time: the history merges its older frames, so
// an index does not stay with its frame.
void TGraphLines::Count(const TRunHistory& History, const std::vector<RLine>& Lines) {
    if (FCountedTo < 0 || FStats.size() != Lines.size())
        FStats.assign(Lines.size(), {});
    // Goes on after the last frame counted, so repeated calls add no frame twice. A frame enters
    // with its own weight, which lets one that stands for more time count for more in the mean.
    for (std::size_t i = History.FirstFrameFrom(FCountedTo + 1); i < History.Frames(); ++i) {
        const TRunHistory::RFrame frame = History.Frame(i);
        for (std::size_t line = 0; line < Lines.size(); ++line)
            for (int chart = 0; chart < gcCount; ++chart)
                if (const double value = Value(frame, Lines[line], static_cast<TChart>(chart));
                    !std::isnan(value))
                    FStats[line][static_cast<std::size_t>(chart)].Add(value, frame.Weight);
        FCountedTo = frame.Ms;
    }
}

// While Count is zero the line had no reading on this chart, and its Min and Max mean nothing.
const TGraphLines::RStats& TGraphLines::Stats(std::size_t Line, TChart Chart) const {
    return FStats.at(Line)[Chart];
}
