// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/GraphSamples.h"

#include <QWidget>
#include <array>
#include <vector>

class QChartView;
class QLineSeries;
class QListWidget;
class QScrollBar;
class QValueAxis;

// Load, clock and temperature over time, one chart each, one line per chosen
// processor box. The charts follow the newest readings until scrolled back,
// and follow again when scrolled to the end. Each chart is named for
// assistive technology and described by its lines' lowest, mean and highest.
class TGraphsForm final : public QWidget {
    Q_OBJECT

public:
    enum TChart { gcLoad, gcClock, gcTemp, gcCount };
    // The time one screen of a chart spans.
    static constexpr double SpanSeconds = 300;

    explicit TGraphsForm(const TGraphSamples& Samples, QWidget* Parent = nullptr);

    // Shows the lines of these boxes only, ticking them in the list.
    void ShowCores(const std::vector<int>& CoreNos);
    // Draws the newest refresh of the samples on the lines shown.
    void Update();
    // "Core 1: lowest 10, mean 20, highest 30" per line, one line each.
    QString Summary(TChart Chart) const;
    // Scrolled to the newest readings.
    bool Following() const;

    QListWidget* lstCores = nullptr;
    std::array<QChartView*, gcCount> Charts{};
    QScrollBar* sbTime = nullptr;

private:
    struct RStats {
        double Min = 0, Max = 0, Sum = 0;
        qint64 Count = 0;
        void Add(double Value);
    };
    struct RLine {
        int CoreNo = 0;
        std::array<QLineSeries*, gcCount> Series{};
        std::array<RStats, gcCount> Stats{};
    };

    void CreateCharts();
    void ChosenChanged();
    void AddLine(int CoreNo);
    void AddStats(RLine& Line, const RGraphSample& Sample);
    void Redraw();
    void Describe();
    double Seconds(qint64 Ms) const;

    const TGraphSamples& FSamples;
    std::vector<RLine> FLines;
    std::array<QValueAxis*, gcCount> FTimeAxes{};
    qint64 FStartMs = -1;
    double FEndSeconds = 0;
    bool FChoosing = false;
};
