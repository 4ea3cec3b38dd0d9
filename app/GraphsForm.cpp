// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/GraphsForm.h"

#include "app/GraphPlot.h"

#include <QAccessible>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPixmap>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <QValueAxis>
#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Shows a run history as load, clock and temperature charts beside a list in which lines are
// ticked. A change of ticks goes through ChosenChanged, which rebuilds the shown lines, recounts
// their statistics and has Redraw take the points afresh. Update handles new frames and, while the
// scroll bar stands at its end, goes through MoveOn, which takes only what is new. Both ways end
// in Draw, which hands markers and points to the plot items. List rows, FLines and colours share
// one index, whereas FData is indexed by position in FShown.
struct RChartText {
    const char* Name;
    const char* Unit;
};
// Indexed by TChart, so the order must match gcLoad, gcClock, gcTemp.
constexpr RChartText ChartTexts[] = {{"Load", "%"}, {"Clock", "MHz"}, {"Temperature", "\u00b0C"}};

QString Number(double Value) {
    return QString::number(Value, 'f', 0);
}

// Far apart hues, so that neighbouring lines differ; a line keeps its colour
// whatever else is shown.
QColor LineColor(std::size_t Line) {
    return QColor::fromHsv(static_cast<int>(Line * 137) % 360, 220, 200);
}

QColor MarkerColor(TRunHistory::TEventKind Kind) {
    switch (Kind) {
    case TRunHistory::TEventKind::ekLimit:
        return QColor(230, 120, 0);
    case TRunHistory::TEventKind::ekWorkload:
        return QColor(40, 90, 220);
    default:
        return QColor(220, 0, 0);
    }
}

} // namespace

// Names past the history's processor count are dropped, so that no line stands for a processor the
// history lacks. The initializer of FNames reads FHistory, not the moved-from History, so FHistory
// must be declared first in the class.
TGraphsForm::TGraphsForm(std::shared_ptr<const TRunHistory> History, const QStringList& Names,
                         std::vector<int> Cores, QWidget* Parent)
    : QWidget(Parent, Qt::Window), FHistory(std::move(History)),
      FNames(Names.mid(0, static_cast<qsizetype>(FHistory->Processors()))),
      FCores(std::move(Cores)) {
    setObjectName("GraphsForm");
    setWindowTitle("Graphs");
    cmbLines = new QComboBox(this);
    cmbLines->setAccessibleName("Lines");
    cmbLines->addItems({"per processor", "per physical core"});
    // Without core numbers there is nothing to group by, so the choice stays on "per processor".
    cmbLines->setEnabled(!FCores.empty());
    connect(cmbLines, &QComboBox::currentIndexChanged, this, &TGraphsForm::LinesChanged);
    lstCores = new QListWidget(this);
    lstCores->setAccessibleName("Processors shown");
    connect(lstCores, &QListWidget::itemChanged, this, &TGraphsForm::ChosenChanged);
    sbTime = new QScrollBar(Qt::Horizontal, this);
    sbTime->setAccessibleName("Time");
    sbTime->setRange(0, 0);
    connect(sbTime, &QScrollBar::valueChanged, this, &TGraphsForm::Redraw);
    // Must come before FillList, which ends in ChosenChanged and Redraw: these use the charts,
    // their plots and the scroll bar.
    CreateCharts();
    FLines = TGraphLines::PerProcessor(FNames);
    FillList({});

    auto* side = new QVBoxLayout;
    side->addWidget(cmbLines);
    side->addWidget(lstCores, 1);
    auto* charts = new QVBoxLayout;
    for (QChartView* view : Charts)
        charts->addWidget(view, 1);
    charts->addWidget(sbTime);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(side);
    layout->addLayout(charts, 1);
    resize(800, 700);
    Update();
}

// The lines are drawn by a plot item of the chart's own: the chart keeps
// the title and the axes.
void TGraphsForm::CreateCharts() {
    for (std::size_t i = 0; i < TGraphLines::gcCount; ++i) {
        auto* chart = new QChart;
        chart->setTitle(ChartTexts[i].Name);
        chart->legend()->hide();
        FTimeAxes[i] = new QValueAxis(chart);
        FTimeAxes[i]->setTitleText("s");
        chart->addAxis(FTimeAxes[i], Qt::AlignBottom);
        FValueAxes[i] = new QValueAxis(chart);
        FValueAxes[i]->setTitleText(ChartTexts[i].Unit);
        chart->addAxis(FValueAxes[i], Qt::AlignLeft);
        // As a child of the chart the item is deleted with it, and its position is in the chart's
        // coordinates, as plotArea is.
        FPlots[i] = new TGraphPlot(chart);
        // The chart may lay itself out between redraws, for instance when axis labels get wider;
        // the item then follows at once.
        connect(chart, &QChart::plotAreaChanged, this,
                [plot = FPlots[i]](const QRectF& Area) { plot->SetArea(Area); });
        auto* view = new QChartView(chart, this);
        view->setAccessibleName(ChartTexts[i].Name);
        view->setFocusPolicy(Qt::StrongFocus);
        view->setMinimumHeight(120);
        Charts[i] = view;
    }
}

// Ticks the lines that hold any of Processors; each line's colour beside it.
void TGraphsForm::FillList(const std::vector<std::size_t>& Processors) {
    // Setting an item's icon, flags or check state emits itemChanged. The flag makes ChosenChanged
    // ignore these, so that the one call at the end counts and redraws once instead of for each
    // row.
    FChoosing = true;
    lstCores->clear();
    for (std::size_t i = 0; i < FLines.size(); ++i) {
        auto* item = new QListWidgetItem(FLines[i].Name, lstCores);
        QPixmap swatch(12, 12);
        swatch.fill(LineColor(i));
        item->setIcon(swatch);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        const bool shown = std::any_of(FLines[i].Processors.begin(), FLines[i].Processors.end(),
                                       [&](std::size_t Processor) {
                                           return std::find(Processors.begin(), Processors.end(),
                                                            Processor) != Processors.end();
                                       });
        item->setCheckState(shown ? Qt::Checked : Qt::Unchecked);
    }
    lstCores->setMaximumWidth(lstCores->sizeHintForColumn(0) + 40);
    FChoosing = false;
    ChosenChanged();
}

// Replaces the ticks. CoreNos count from 1, processors from 0: {1, 5} ticks the lines that hold
// processors 0 and 4. Numbers below 1 are skipped, and those past the last processor match no
// line.
void TGraphsForm::ShowCores(const std::vector<int>& CoreNos) {
    std::vector<std::size_t> processors;
    for (const int core : CoreNos)
        if (core >= 1)
            processors.push_back(static_cast<std::size_t>(core - 1));
    FillList(processors);
}

// The processors shown stay shown as the lines change between processors and cores.
void TGraphsForm::LinesChanged() {
    // Gathered before FLines is replaced, as FShown indexes the old lines. A core's line brings
    // all its processors: with 0 and 4 on one core, ticking only 0, then changing to cores and
    // back, leaves both ticked.
    std::vector<std::size_t> processors;
    for (const std::size_t line : FShown)
        processors.insert(processors.end(), FLines[line].Processors.begin(),
                          FLines[line].Processors.end());
    FLines = cmbLines->currentIndex() == glCore ? TGraphLines::PerCore(FNames, FCores)
                                                : TGraphLines::PerProcessor(FNames);
    FillList(processors);
}

// A line added later shows its past too: its statistics count from the start.
void TGraphsForm::ChosenChanged() {
    if (FChoosing)
        return;
    FShown.clear();
    FShownLines.clear();
    for (int row = 0; row < lstCores->count(); ++row)
        if (lstCores->item(row)->checkState() == Qt::Checked) {
            FShown.push_back(static_cast<std::size_t>(row));
            FShownLines.push_back(FLines[static_cast<std::size_t>(row)]);
        }
    FData.Recount();
    FData.Count(*FHistory, FShownLines);
    Redraw();
    // Comes after Redraw, as the marker texts are read back from the plot that Draw has just
    // filled.
    Describe();
}

void TGraphsForm::Update() {
    // Asked before the range grows: afterwards the bar would no longer stand at its maximum and
    // the view would stop following.
    const bool follow = Following();
    FData.Count(*FHistory, FShownLines);
    // The bar holds the view's start in whole seconds, rounded up so that the newest frame is in
    // view. With a span of, say, 60 s, a run of 100.4 s gives 41, and the view ends at 101 s. A
    // run shorter than the span gives 0.
    const int end = static_cast<int>(std::max(0.0, std::ceil(EndSeconds() - SpanSeconds)));
    {
        // The bar's valueChanged leads to Redraw, which takes all points afresh; kept quiet, it
        // leaves the move to MoveOn.
        const QSignalBlocker quiet(sbTime);
        sbTime->setRange(0, end);
        if (follow)
            sbTime->setValue(end);
    }
    if (follow)
        MoveOn();
    if (QAccessible::isActive())
        Describe();
}

double TGraphsForm::EndSeconds() const {
    const std::size_t frames = FHistory->Frames();
    return frames == 0 ? 0 : static_cast<double>(FHistory->Frame(frames - 1).Ms) / 1000;
}

// Also true while the run is shorter than the span, as the bar then ranges from 0 to 0.
bool TGraphsForm::Following() const {
    return sbTime->value() == sbTime->maximum();
}

// A hidden window is not updated: it catches up with the history when shown.
void TGraphsForm::showEvent(QShowEvent* Event) {
    QWidget::showEvent(Event);
    Update();
    // Needed besides Update, which draws nothing when the view is scrolled back.
    Redraw();
}

void TGraphsForm::resizeEvent(QResizeEvent* Event) {
    QWidget::resizeEvent(Event);
    Redraw();
}

// A column of points per pixel of the plot's width.
void TGraphsForm::Redraw() {
    const auto fromMs = static_cast<std::int64_t>(sbTime->value()) * 1000;
    const int columns = static_cast<int>(Charts[0]->chart()->plotArea().width());
    FData.Plot(*FHistory, FShownLines, fromMs,
               fromMs + static_cast<std::int64_t>(SpanSeconds * 1000), columns);
    // Minus infinity makes DrawChart hand over the lines anew, as pointers to points given to the
    // plots earlier need not hold after Plot.
    Draw(-std::numeric_limits<double>::infinity());
}

// Following the run, the lines take the new frames only, and the plots draw
// only what changed.
void TGraphsForm::MoveOn() {
    const auto fromMs = static_cast<std::int64_t>(sbTime->value()) * 1000;
    // Read before Extend, which may start a newer column: the points of the column that is newest
    // now can still be replaced, so drawing has to begin there.
    const double settled = FData.SettledSeconds();
    if (!FData.Extend(*FHistory, FShownLines, fromMs,
                      fromMs + static_cast<std::int64_t>(SpanSeconds * 1000))) {
        Redraw();
        return;
    }
    Draw(settled);
}

// The lines changed from Changed seconds on: all of them when it is -inf.
void TGraphsForm::Draw(double Changed) {
    const double from = sbTime->value();
    std::vector<TGraphPlot::RMarker> markers;
    for (const TRunHistory::REvent& event : FHistory->Events()) {
        const double seconds = static_cast<double>(event.Ms) / 1000;
        if (seconds < from || seconds > from + SpanSeconds || !Shown(event.Processor))
            continue;
        // A negative processor means the event belongs to no single one: it gets no name and, by
        // Shown, appears whatever is ticked.
        const QString who =
            event.Processor < 0 ? QString() : FNames.value(event.Processor) + QStringLiteral(": ");
        // One arg call fills all places in a single pass, so a "%1" within a name or an event's
        // text is not replaced in turn.
        markers.push_back({seconds, MarkerColor(event.Kind),
                           QStringLiteral("%1%2, at %3 s").arg(who, event.Text, Number(seconds))});
    }
    for (int i = 0; i < TGraphLines::gcCount; ++i) {
        DrawChart(i, from, Changed);
        FPlots[static_cast<std::size_t>(i)]->SetMarkers(markers);
    }
}

void TGraphsForm::DrawChart(int Chart, double From, double Changed) {
    const auto chart = static_cast<TChart>(Chart);
    const auto i = static_cast<std::size_t>(Chart);
    FTimeAxes[i]->setRange(From, From + SpanSeconds);
    // Without points low exceeds high and the axis stays as it is. On an axis from 0 to 100,
    // readings of 45 to 60 need 15 + 2 = 17, less than 50, so the axis shrinks to 44 to 61 before
    // rounding; readings of 40 to 90 need 52 and leave it alone. The 2 is the margin of 1 on
    // either side, which also keeps a flat line's range from being empty.
    const double low = FData.Low(chart), high = FData.High(chart);
    if (chart == TGraphLines::gcLoad)
        FValueAxes[i]->setRange(0, 100);
    else if (low <= high && (low < FValueAxes[i]->min() || high > FValueAxes[i]->max() ||
                             high - low + 2 < (FValueAxes[i]->max() - FValueAxes[i]->min()) / 2)) {
        // Changed only when the lines leave it or fill less than half of it:
        // a new range lays the chart out anew.
        FValueAxes[i]->setRange(low - 1, high + 1);
        FValueAxes[i]->applyNiceNumbers();
    }
    TGraphPlot* plot = FPlots[i];
    plot->SetArea(Charts[i]->chart()->plotArea());
    // Read back from the axis, as applyNiceNumbers may have widened the range: the lines must fit
    // the labels.
    plot->SetRange(From, From + SpanSeconds, FValueAxes[i]->min(), FValueAxes[i]->max());
    // The plot keeps its pointers from the last SetLines, so this way relies on Extend leaving
    // FData's point lists in place.
    if (Changed > -std::numeric_limits<double>::infinity()) {
        plot->LinesChanged(Changed);
        return;
    }
    std::vector<TGraphPlot::RLine> lines;
    lines.reserve(FShown.size());
    for (std::size_t line = 0; line < FShown.size(); ++line)
        lines.push_back({&FData.Points(line, chart), LineColor(FShown[line])});
    plot->SetLines(std::move(lines));
}

bool TGraphsForm::Shown(std::ptrdiff_t Processor) const {
    return Processor < 0 ||
           std::any_of(FShownLines.begin(), FShownLines.end(), [&](const TGraphLines::RLine& Line) {
               return std::find(Line.Processors.begin(), Line.Processors.end(),
                                static_cast<std::size_t>(Processor)) != Line.Processors.end();
           });
}

QString TGraphsForm::Summary(TChart Chart) const {
    QStringList lines;
    for (std::size_t line = 0; line < FShownLines.size(); ++line) {
        const TGraphLines::RStats& stats = FData.Stats(line, Chart);
        // Without a reading there is no mean to divide out, so the line is left out.
        if (stats.Count == 0)
            continue;
        lines << QString("%1: lowest %2, mean %3, highest %4 %5")
                     .arg(FShownLines[line].Name, Number(stats.Min),
                          Number(stats.Sum / stats.Count), Number(stats.Max),
                          QString::fromUtf8(ChartTexts[Chart].Unit));
    }
    return lines.isEmpty() ? QString("No readings") : lines.join('\n');
}

QStringList TGraphsForm::MarkerTexts() const {
    QStringList texts;
    // Draw gives each plot the same markers, so the first one speaks for all.
    for (const TGraphPlot::RMarker& marker : FPlots[0]->Markers())
        texts << marker.Text;
    return texts;
}

void TGraphsForm::Describe() {
    const QStringList markers = MarkerTexts();
    for (int i = 0; i < TGraphLines::gcCount; ++i) {
        QString text = Summary(static_cast<TChart>(i));
        if (!markers.isEmpty())
            text += "\nMarkers:\n" + markers.join('\n');
        Charts[static_cast<std::size_t>(i)]->setAccessibleDescription(text);
    }
}

#include "moc_GraphsForm.cpp"
