// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/GraphsForm.h"

#include <QAccessible>
#include <QChart>
#include <QChartView>
#include <QHBoxLayout>
#include <QLineSeries>
#include <QListWidget>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSplitter>
#include <QVBoxLayout>
#include <QValueAxis>
#include <algorithm>
#include <cmath>
#include <functional>

namespace {

struct RChartText {
    const char* Name;
    const char* Unit;
};
constexpr RChartText ChartTexts[] = {{"Load", "%"}, {"Clock", "MHz"}, {"Temperature", "\u00b0C"}};

double Figure(const RGraphSample& Sample, int Chart) {
    switch (Chart) {
    case TGraphsForm::gcLoad:
        return Sample.Load;
    case TGraphsForm::gcClock:
        return Sample.ClockMHz;
    default:
        return Sample.TempC;
    }
}

// A line has at most twice this many points in view: a chart is a few hundred
// pixels wide, and fewer points keep an update within a refresh's budget.
constexpr std::ptrdiff_t Buckets = 150;

using TSampleIt = std::deque<RGraphSample>::const_iterator;

// The lowest and the highest reading of each bucket, in their order, so that a
// short dip or peak stays visible however long the span.
void AddBucket(QList<QPointF>& Points, TSampleIt From, TSampleIt To, int Chart,
               const std::function<double(qint64)>& Seconds) {
    TSampleIt low = To, high = To;
    for (TSampleIt it = From; it != To; ++it) {
        const double value = Figure(*it, Chart);
        if (std::isnan(value))
            continue;
        if (low == To || value < Figure(*low, Chart))
            low = it;
        if (high == To || value > Figure(*high, Chart))
            high = it;
    }
    if (low == To)
        return;
    const TSampleIt first = std::min(low, high), second = std::max(low, high);
    Points.append({Seconds(first->Ms), Figure(*first, Chart)});
    if (second != first)
        Points.append({Seconds(second->Ms), Figure(*second, Chart)});
}

QString Number(double Value) {
    return QString::number(Value, 'f', 0);
}

} // namespace

void TGraphsForm::RStats::Add(double Value) {
    Min = Count ? std::min(Min, Value) : Value;
    Max = Count ? std::max(Max, Value) : Value;
    Sum += Value;
    ++Count;
}

TGraphsForm::TGraphsForm(const TGraphSamples& Samples, QWidget* Parent)
    : QWidget(Parent, Qt::Window), FSamples(Samples) {
    setObjectName("GraphsForm");
    setWindowTitle("Graphs");
    lstCores = new QListWidget(this);
    lstCores->setAccessibleName("Processors shown");
    for (int core = 1; core <= Samples.CoreCount(); ++core) {
        auto* item = new QListWidgetItem("Core " + QString::number(core), lstCores);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    connect(lstCores, &QListWidget::itemChanged, this, &TGraphsForm::ChosenChanged);
    sbTime = new QScrollBar(Qt::Horizontal, this);
    sbTime->setAccessibleName("Time");
    sbTime->setRange(0, 0);
    connect(sbTime, &QScrollBar::valueChanged, this, &TGraphsForm::Redraw);
    CreateCharts();

    auto* charts = new QVBoxLayout;
    for (QChartView* view : Charts)
        charts->addWidget(view, 1);
    charts->addWidget(sbTime);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(lstCores);
    layout->addLayout(charts, 1);
    lstCores->setMaximumWidth(lstCores->sizeHintForColumn(0) + 40);
    resize(800, 700);
}

void TGraphsForm::CreateCharts() {
    for (int i = 0; i < gcCount; ++i) {
        auto* chart = new QChart;
        chart->setTitle(ChartTexts[i].Name);
        chart->legend()->setAlignment(Qt::AlignRight);
        FTimeAxes[static_cast<std::size_t>(i)] = new QValueAxis(chart);
        FTimeAxes[static_cast<std::size_t>(i)]->setTitleText("s");
        chart->addAxis(FTimeAxes[static_cast<std::size_t>(i)], Qt::AlignBottom);
        auto* values = new QValueAxis(chart);
        values->setTitleText(ChartTexts[i].Unit);
        chart->addAxis(values, Qt::AlignLeft);
        if (i == gcLoad)
            values->setRange(0, 100);
        auto* view = new QChartView(chart, this);
        view->setAccessibleName(ChartTexts[i].Name);
        view->setFocusPolicy(Qt::StrongFocus);
        view->setMinimumHeight(120);
        Charts[static_cast<std::size_t>(i)] = view;
    }
    Redraw();
}

void TGraphsForm::ShowCores(const std::vector<int>& CoreNos) {
    FChoosing = true;
    for (int row = 0; row < lstCores->count(); ++row) {
        const bool shown = std::find(CoreNos.begin(), CoreNos.end(), row + 1) != CoreNos.end();
        lstCores->item(row)->setCheckState(shown ? Qt::Checked : Qt::Unchecked);
    }
    FChoosing = false;
    ChosenChanged();
}

// The lines are made afresh from the samples: a line added later shows its past too.
void TGraphsForm::ChosenChanged() {
    if (FChoosing)
        return;
    for (QChartView* view : Charts)
        view->chart()->removeAllSeries();
    FLines.clear();
    for (int row = 0; row < lstCores->count(); ++row)
        if (lstCores->item(row)->checkState() == Qt::Checked)
            AddLine(row + 1);
    Redraw();
    Describe();
}

void TGraphsForm::AddLine(int CoreNo) {
    RLine line;
    line.CoreNo = CoreNo;
    const std::deque<RGraphSample>& samples = FSamples.Of(CoreNo);
    if (FStartMs < 0 && !samples.empty())
        FStartMs = samples.front().Ms;
    for (int i = 0; i < gcCount; ++i) {
        auto* series = new QLineSeries;
        series->setName("Core " + QString::number(CoreNo));
        for (const RGraphSample& sample : samples)
            if (const double value = Figure(sample, i); !std::isnan(value))
                line.Stats[static_cast<std::size_t>(i)].Add(value);
        QChart* chart = Charts[static_cast<std::size_t>(i)]->chart();
        chart->addSeries(series);
        for (QAbstractAxis* axis : chart->axes())
            series->attachAxis(axis);
        line.Series[static_cast<std::size_t>(i)] = series;
    }
    FLines.push_back(line);
}

void TGraphsForm::Update() {
    const bool follow = Following();
    for (RLine& line : FLines) {
        const std::deque<RGraphSample>& samples = FSamples.Of(line.CoreNo);
        if (samples.empty())
            continue;
        if (FStartMs < 0)
            FStartMs = samples.front().Ms;
        AddStats(line, samples.back());
        FEndSeconds = std::max(FEndSeconds, Seconds(samples.back().Ms));
    }
    const int end = static_cast<int>(std::max(0.0, FEndSeconds - SpanSeconds));
    sbTime->setRange(0, end);
    if (follow) {
        const QSignalBlocker quiet(sbTime);
        sbTime->setValue(end);
        Redraw();
    }
    if (QAccessible::isActive())
        Describe();
}

void TGraphsForm::AddStats(RLine& Line, const RGraphSample& Sample) {
    for (int i = 0; i < gcCount; ++i)
        if (const double value = Figure(Sample, i); !std::isnan(value))
            Line.Stats[static_cast<std::size_t>(i)].Add(value);
}

bool TGraphsForm::Following() const {
    return sbTime->value() == sbTime->maximum();
}

// Each line gets the readings in view, a bucket's lowest and highest at a time.
void TGraphsForm::Redraw() {
    const double from = sbTime->value();
    const qint64 fromMs = std::max<qint64>(FStartMs, 0) + static_cast<qint64>(from * 1000);
    const qint64 toMs = fromMs + static_cast<qint64>(SpanSeconds * 1000);
    const auto seconds = [this](qint64 Ms) { return Seconds(Ms); };
    for (RLine& line : FLines) {
        const std::deque<RGraphSample>& samples = FSamples.Of(line.CoreNo);
        const auto byTime = [](const RGraphSample& Sample, qint64 Ms) { return Sample.Ms < Ms; };
        const TSampleIt first = std::lower_bound(samples.begin(), samples.end(), fromMs, byTime);
        const TSampleIt last = std::lower_bound(first, samples.end(), toMs + 1, byTime);
        const std::ptrdiff_t step =
            std::max<std::ptrdiff_t>(1, (last - first + Buckets - 1) / Buckets);
        for (int i = 0; i < gcCount; ++i) {
            QList<QPointF> points;
            for (TSampleIt it = first; it < last; it += std::min(step, last - it))
                AddBucket(points, it, it + std::min(step, last - it), i, seconds);
            line.Series[static_cast<std::size_t>(i)]->replace(points);
        }
    }
    for (QValueAxis* axis : FTimeAxes)
        axis->setRange(from, from + SpanSeconds);
}

QString TGraphsForm::Summary(TChart Chart) const {
    QStringList lines;
    for (const RLine& line : FLines) {
        const RStats& stats = line.Stats[static_cast<std::size_t>(Chart)];
        if (stats.Count == 0)
            continue;
        lines << QString("Core %1: lowest %2, mean %3, highest %4 %5")
                     .arg(line.CoreNo)
                     .arg(Number(stats.Min), Number(stats.Sum / static_cast<double>(stats.Count)),
                          Number(stats.Max), QString::fromUtf8(ChartTexts[Chart].Unit));
    }
    return lines.isEmpty() ? QString("No readings") : lines.join('\n');
}

void TGraphsForm::Describe() {
    for (int i = 0; i < gcCount; ++i)
        Charts[static_cast<std::size_t>(i)]->setAccessibleDescription(
            Summary(static_cast<TChart>(i)));
}

double TGraphsForm::Seconds(qint64 Ms) const {
    return static_cast<double>(Ms - std::max<qint64>(FStartMs, 0)) / 1000.0;
}
