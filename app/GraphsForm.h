// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/GraphLines.h"

#include <QWidget>
#include <array>
#include <memory>
#include <vector>

class QChartView;
class QComboBox;
class QListWidget;
class QScrollBar;
class QValueAxis;
class TGraphPlot;

// Load, clock and temperature over time from a run history, one chart each,
// one line per chosen processor or per physical core, with markers at the
// run's events. The charts follow the newest frames until scrolled back, and
// follow again when scrolled to the end. Each chart is named for assistive
// technology and described by its lines' lowest, mean and highest and by the
// markers in view.
//
// A live history is drawn anew by Update after each frame its owner adds; a
// history that does not grow (a loaded report) is drawn once as it is.
class TGraphsForm final : public QWidget {
    Q_OBJECT

public:
    using TChart = TGraphLines::TChart;
    enum TLines { glProcessor, glCore };
    // The time one screen of a chart spans.
    static constexpr double SpanSeconds = 300;

    // Names[i] names the history's processor i ("Core 1"); Cores[i] is a
    // number shared by the processors of its physical core (none: no choice
    // of lines per physical core).
    TGraphsForm(std::shared_ptr<const TRunHistory> History, const QStringList& Names,
                std::vector<int> Cores = {}, QWidget* Parent = nullptr);

    // Shows the lines of these boxes (processor i + 1) only, ticking them in the list.
    void ShowCores(const std::vector<int>& CoreNos);
    // Draws the frames the history gained.
    void Update();
    // "Core 1: lowest 10, mean 20, highest 30 %" per line shown, one a line.
    QString Summary(TChart Chart) const;
    // "Core 3: first wrong result, at 12 s" per marker in view.
    QStringList MarkerTexts() const;
    // Scrolled to the newest frames.
    bool Following() const;
    TGraphPlot* Plot(TChart Chart) const { return FPlots[Chart]; }

    QComboBox* cmbLines = nullptr;
    QListWidget* lstCores = nullptr;
    std::array<QChartView*, TGraphLines::gcCount> Charts{};
    QScrollBar* sbTime = nullptr;

protected:
    void showEvent(QShowEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;

private:
    void CreateCharts();
    void FillList(const std::vector<std::size_t>& Processors);
    void LinesChanged();
    void ChosenChanged();
    void Redraw();
    void MoveOn();
    void Draw(double Changed);
    void DrawChart(int Chart, double From, double Changed);
    void Describe();
    double EndSeconds() const;
    bool Shown(std::ptrdiff_t Processor) const;

    std::shared_ptr<const TRunHistory> FHistory;
    QStringList FNames;
    std::vector<int> FCores;
    std::vector<TGraphLines::RLine> FLines; // every line of the list
    std::vector<std::size_t> FShown;        // the ticked ones, in the list's order
    std::vector<TGraphLines::RLine> FShownLines;
    TGraphLines FData;
    std::array<TGraphPlot*, TGraphLines::gcCount> FPlots{};
    std::array<QValueAxis*, TGraphLines::gcCount> FTimeAxes{}, FValueAxes{};
    bool FChoosing = false;
};
