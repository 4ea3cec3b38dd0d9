// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/GraphsForm.h"

#include <QAccessible>
#include <QChart>
#include <QChartView>
#include <QHBoxLayout>
#include <QLineSeries>
#include <QListWidget>
#include <QScrollBar>
#include <QSplitter>
#include <QVBoxLayout>
#include <QValueAxis>
#include <algorithm>
#include <cmath>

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
    connect(sbTime, &QScrollBar::valueChanged, this, &TGraphsForm::ShowRange);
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
    ShowRange();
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
        QList<QPointF> points;
        points.reserve(static_cast<qsizetype>(samples.size()));
        for (const RGraphSample& sample : samples) {
            const double value = Figure(sample, i);
            if (std::isnan(value))
                continue;
            points.append({Seconds(sample.Ms), value});
            line.Stats[static_cast<std::size_t>(i)].Add(value);
        }
        series->replace(points);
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
        AddPoint(line, samples.back());
        FEndSeconds = std::max(FEndSeconds, Seconds(samples.back().Ms));
    }
    const int end = static_cast<int>(std::max(0.0, FEndSeconds - SpanSeconds));
    sbTime->setRange(0, end);
    if (follow)
        sbTime->setValue(end);
    ShowRange();
    if (QAccessible::isActive())
        Describe();
}

// The oldest points go with the samples, so a line never outgrows the buffer.
void TGraphsForm::AddPoint(RLine& Line, const RGraphSample& Sample) {
    const auto kept = static_cast<int>(FSamples.Of(Line.CoreNo).size());
    for (int i = 0; i < gcCount; ++i) {
        const double value = Figure(Sample, i);
        if (std::isnan(value))
            continue;
        QLineSeries* series = Line.Series[static_cast<std::size_t>(i)];
        if (series->count() >= kept)
            series->removePoints(0, series->count() - kept + 1);
        series->append(Seconds(Sample.Ms), value);
        Line.Stats[static_cast<std::size_t>(i)].Add(value);
    }
}

bool TGraphsForm::Following() const {
    return sbTime->value() == sbTime->maximum();
}

void TGraphsForm::ShowRange() {
    const double from = sbTime->value();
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
