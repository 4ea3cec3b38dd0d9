// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/GraphLines.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

namespace {

constexpr double None = std::numeric_limits<double>::quiet_NaN();

} // namespace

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

std::vector<TGraphLines::RLine> TGraphLines::PerCore(const QStringList& Names,
                                                     const std::vector<int>& Cores) {
    std::vector<RLine> lines;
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

double TGraphLines::Value(const TRunHistory::RFrame& Frame, const RLine& Line, TChart Chart) {
    double value = None, sum = 0;
    int count = 0;
    for (const std::size_t processor : Line.Processors) {
        if (processor >= Frame.Points.size())
            continue;
        const TRunHistory::RPoint& point = Frame.Points[processor];
        const double reading = Chart == gcLoad    ? point.Load
                               : Chart == gcClock ? point.ClockMHz
                                                  : point.TempC;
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

void TGraphLines::Plot(const TRunHistory& History, const std::vector<RLine>& Lines,
                       std::int64_t FromMs, std::int64_t ToMs, int Columns) {
    const auto columns = static_cast<std::size_t>(std::max(Columns, 1));
    const std::int64_t span = std::max<std::int64_t>(ToMs - FromMs, 1);
    FPoints.resize(Lines.size());
    FColumns.assign(Lines.size() * gcCount * columns, {});
    FLow.fill(std::numeric_limits<double>::infinity());
    FHigh.fill(-std::numeric_limits<double>::infinity());
    for (std::size_t i = History.FirstFrameFrom(FromMs); i < History.Frames(); ++i) {
        const TRunHistory::RFrame frame = History.Frame(i);
        if (frame.Ms > ToMs)
            break;
        const auto column =
            std::min(columns - 1,
                     static_cast<std::size_t>((frame.Ms - FromMs) * std::int64_t(columns) / span));
        const double seconds = static_cast<double>(frame.Ms) / 1000;
        for (std::size_t line = 0; line < Lines.size(); ++line)
            for (int chart = 0; chart < gcCount; ++chart)
                if (const double value = Value(frame, Lines[line], static_cast<TChart>(chart));
                    !std::isnan(value))
                    Take(FColumns[(line * gcCount + static_cast<std::size_t>(chart)) * columns +
                                  column],
                         seconds, value);
    }
    for (std::size_t line = 0; line < Lines.size(); ++line)
        for (int chart = 0; chart < gcCount; ++chart) {
            FPoints[line][static_cast<std::size_t>(chart)].clear();
            const auto first =
                FColumns.begin() +
                static_cast<std::ptrdiff_t>((line * gcCount + std::size_t(chart)) * columns);
            std::for_each(
                first, first + static_cast<std::ptrdiff_t>(columns),
                [&](const RColumn& Column) { Emit(line, static_cast<TChart>(chart), Column); });
        }
}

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

void TGraphLines::Emit(std::size_t Line, TChart Chart, const RColumn& Column) {
    if (!Column.Any)
        return;
    QPolygonF& points = FPoints[Line][Chart];
    const bool lowFirst = Column.LowSeconds <= Column.HighSeconds;
    points.append(lowFirst ? QPointF(Column.LowSeconds, Column.Low)
                           : QPointF(Column.HighSeconds, Column.High));
    if (Column.LowSeconds != Column.HighSeconds)
        points.append(lowFirst ? QPointF(Column.HighSeconds, Column.High)
                               : QPointF(Column.LowSeconds, Column.Low));
    FLow[Chart] = std::min(FLow[Chart], Column.Low);
    FHigh[Chart] = std::max(FHigh[Chart], Column.High);
}

const QPolygonF& TGraphLines::Points(std::size_t Line, TChart Chart) const {
    return FPoints.at(Line)[Chart];
}

// The frames are counted by time: the history merges its older frames, so
// an index does not stay with its frame.
void TGraphLines::Count(const TRunHistory& History, const std::vector<RLine>& Lines) {
    if (FCountedTo < 0 || FStats.size() != Lines.size())
        FStats.assign(Lines.size(), {});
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

const TGraphLines::RStats& TGraphLines::Stats(std::size_t Line, TChart Chart) const {
    return FStats.at(Line)[Chart];
}
