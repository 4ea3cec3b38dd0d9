// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/GraphsForm.h"
#include "app/GraphSamples.h"

#include <QChart>
#include <QChartView>
#include <QLineSeries>
#include <QListWidget>
#include <QScrollBar>
#include <QValueAxis>
#include <cmath>
#include <gtest/gtest.h>

namespace {

constexpr double None = std::numeric_limits<double>::quiet_NaN();

// Three boxes; box 2 has no clock or temperature.
std::vector<RGraphSample> Refresh(qint64 Ms, double Load) {
    return {{Ms, Load, 3000, 50}, {Ms, Load / 2, None, None}, {Ms, 100 - Load, 2000 + Load, 60}};
}

QStringList Names(QChartView* View) {
    QStringList names;
    for (QAbstractSeries* series : View->chart()->series())
        names << series->name();
    return names;
}

QValueAxis* TimeAxis(QChartView* View) {
    return qobject_cast<QValueAxis*>(View->chart()->axes(Qt::Horizontal).value(0));
}

} // namespace

TEST(GraphSamples, KeepTheNewestUpToTheCapacity) {
    TGraphSamples samples(2, 3);
    for (qint64 ms = 0; ms < 5; ++ms)
        samples.Add({{ms, 1, 2, 3}, {ms, 4, 5, 6}});
    ASSERT_EQ(samples.Of(1).size(), 3u);
    EXPECT_EQ(samples.Of(1).front().Ms, 2);
    EXPECT_EQ(samples.Of(2).back().Load, 4);
    samples.Add({{9, 1, 2, 3}, {9, 1, 2, 3}, {9, 1, 2, 3}}); // a box more than kept: ignored
    EXPECT_EQ(samples.Of(2).back().Ms, 9);
}

TEST(GraphsForm, ShowsTheChosenLinesNamedAndSummarised) {
    TGraphSamples samples(3);
    samples.Add(Refresh(0, 10));
    samples.Add(Refresh(500, 30));
    TGraphsForm form(samples);
    form.ShowCores({1, 2});
    EXPECT_EQ(form.lstCores->item(0)->checkState(), Qt::Checked);
    EXPECT_EQ(form.lstCores->item(2)->checkState(), Qt::Unchecked);
    const char* names[] = {"Load", "Clock", "Temperature"};
    for (int i = 0; i < TGraphsForm::gcCount; ++i) {
        QChartView* view = form.Charts[static_cast<std::size_t>(i)];
        EXPECT_EQ(view->accessibleName(), names[i]);
        EXPECT_EQ(Names(view), QStringList({"Core 1", "Core 2"})) << i;
        EXPECT_EQ(view->accessibleDescription(), form.Summary(static_cast<TGraphsForm::TChart>(i)));
    }
    EXPECT_EQ(form.Summary(TGraphsForm::gcLoad), "Core 1: lowest 10, mean 20, highest 30 %\n"
                                                 "Core 2: lowest 5, mean 10, highest 15 %");
    // A box without a clock has no line to summarise.
    EXPECT_EQ(form.Summary(TGraphsForm::gcClock),
              "Core 1: lowest 3000, mean 3000, highest 3000 MHz");

    // Ticking a box in the list shows its past readings as well.
    form.lstCores->item(2)->setCheckState(Qt::Checked);
    EXPECT_EQ(Names(form.Charts[0]), QStringList({"Core 1", "Core 2", "Core 3"}));
    const auto* line = qobject_cast<QLineSeries*>(form.Charts[0]->chart()->series().at(2));
    EXPECT_EQ(line->points(), QList<QPointF>({{0, 90}, {0.5, 70}}));
    samples.Add(Refresh(1000, 50));
    form.Update();
    EXPECT_EQ(line->points().back(), QPointF(1, 50));
}

TEST(GraphsForm, FollowsTheRunUntilScrolledBack) {
    TGraphSamples samples(3);
    TGraphsForm form(samples);
    form.ShowCores({1});
    const auto run = [&](qint64 fromMs, qint64 toMs) {
        for (qint64 ms = fromMs; ms <= toMs; ms += 500) {
            samples.Add(Refresh(ms, 40));
            form.Update();
        }
    };
    run(0, 600000); // ten minutes: twice the span of a screen
    EXPECT_TRUE(form.Following());
    EXPECT_EQ(form.sbTime->maximum(), 600 - TGraphsForm::SpanSeconds);
    EXPECT_EQ(TimeAxis(form.Charts[1])->min(), 300);
    EXPECT_EQ(TimeAxis(form.Charts[1])->max(), 600);

    form.sbTime->setValue(100); // back to the second 100
    run(600500, 660000);
    EXPECT_FALSE(form.Following());
    EXPECT_EQ(TimeAxis(form.Charts[2])->min(), 100) << "the view stays where the user left it";
    EXPECT_EQ(form.sbTime->maximum(), 360);

    form.sbTime->setValue(form.sbTime->maximum());
    run(660500, 670000);
    EXPECT_TRUE(form.Following());
    EXPECT_EQ(TimeAxis(form.Charts[0])->max(), 670);
}
