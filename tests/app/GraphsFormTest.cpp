// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/GraphsForm.h"
#include "app/GraphLines.h"
#include "app/GraphPlot.h"

#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QImage>
#include <QListWidget>
#include <QPainter>
#include <QScrollBar>
#include <QValueAxis>
#include <cmath>
#include <gtest/gtest.h>

namespace {

using RPoint = TRunHistory::RPoint;
// Stands for a reading that a box does not have.
constexpr float None = TRunHistory::Unknown;

const QStringList Names = {"Core 1", "Core 2", "Core 3"};

// Three boxes; box 2 has no clock or temperature.
void Append(TRunHistory& History, std::int64_t Ms, float Load) {
    // A Load of 0.25 gives the boxes loads of 25, 12.5 and 75 %, and box 3 a clock of 2025 MHz.
    // The expected numbers in the tests below follow from this.
    const std::vector<RPoint> points = {
        {Load, 3000, 50, 0}, {Load / 2, None, None, 0}, {1 - Load, 2000 + Load * 100, 60, 0}};
    History.Append(Ms, points, {});
}

// The texts of the ticked entries, in the order of the list.
QStringList Checked(const TGraphsForm& Form) {
    QStringList shown;
    for (int row = 0; row < Form.lstCores->count(); ++row)
        if (Form.lstCores->item(row)->checkState() == Qt::Checked)
            shown << Form.lstCores->item(row)->text();
    return shown;
}

QValueAxis* TimeAxis(QChartView* View) {
    return qobject_cast<QValueAxis*>(View->chart()->axes(Qt::Horizontal).value(0));
}

const QPolygonF& Line(const TGraphsForm& Form, TGraphLines::TChart Chart, std::size_t Index) {
    return *Form.Plot(Chart)->Lines().at(Index).Points;
}

} // namespace

TEST(GraphsForm, ShowsTheChosenLinesNamedAndSummarised) {
    auto history = std::make_shared<TRunHistory>(3, 0);
    Append(*history, 0, 0.25F);
    Append(*history, 500, 0.75F);
    TGraphsForm form(history, Names);
    form.show();
    form.ShowCores({1, 2});
    EXPECT_EQ(Checked(form), QStringList({"Core 1", "Core 2"}));
    const char* names[] = {"Load", "Clock", "Temperature"};
    // Box 2 counts as a line in each chart, even where it has no readings to draw.
    for (int i = 0; i < TGraphLines::gcCount; ++i) {
        const auto chart = static_cast<TGraphLines::TChart>(i);
        QChartView* view = form.Charts[static_cast<std::size_t>(i)];
        EXPECT_EQ(view->accessibleName(), names[i]);
        EXPECT_EQ(form.Plot(chart)->Lines().size(), 2u) << i;
        EXPECT_EQ(view->accessibleDescription(), form.Summary(chart));
    }
    // Box 2 had loads of 12.5 and 37.5 %, which the summary rounds to 13 and 38; their mean is
    // exactly 25.
    EXPECT_EQ(form.Summary(TGraphLines::gcLoad), "Core 1: lowest 25, mean 50, highest 75 %\n"
                                                 "Core 2: lowest 13, mean 25, highest 38 %");
    // A box without a clock has no line to summarise.
    EXPECT_EQ(form.Summary(TGraphLines::gcClock),
              "Core 1: lowest 3000, mean 3000, highest 3000 MHz");

    // Ticking a box in the list shows its past readings as well.
    form.lstCores->item(2)->setCheckState(Qt::Checked);
    ASSERT_EQ(form.Plot(TGraphLines::gcLoad)->Lines().size(), 3u);
    // Points are in seconds and percent: the frame at 500 ms with a load of 1 - 0.75 becomes (0.5,
    // 25).
    EXPECT_EQ(Line(form, TGraphLines::gcLoad, 2), QPolygonF(QList<QPointF>{{0, 75}, {0.5, 25}}));
    EXPECT_EQ(Line(form, TGraphLines::gcClock, 2),
              QPolygonF(QList<QPointF>{{0, 2025}, {0.5, 2075}}));
    Append(*history, 1000, 0.5F);
    // A new frame reaches the lines of a visible window through Update.
    form.Update();
    EXPECT_EQ(Line(form, TGraphLines::gcLoad, 2).back(), QPointF(1, 50));
    EXPECT_EQ(Line(form, TGraphLines::gcTemp, 0).back(), QPointF(1, 50));

    // Hidden, the window is not updated; shown again, it catches up.
    form.hide();
    // Appended without an Update, so only showing the window again can bring in the point at 1.5
    // s.
    Append(*history, 1500, 0.5F);
    form.show();
    EXPECT_EQ(Line(form, TGraphLines::gcTemp, 0).back(), QPointF(1.5, 50));
    // Box 2 has no temperature and thus no line in the summary, but box 3 still comes last.
    EXPECT_EQ(form.Summary(TGraphLines::gcTemp).split('\n').last(),
              "Core 3: lowest 60, mean 60, highest 60 \u00b0C");
}

// A column of the plot keeps its lowest and highest reading, in their order.
TEST(GraphLines, KeepEachColumnsLowestAndHighestInOrder) {
    TRunHistory history(1, 0);
    const float loads[] = {0.5F, 1, 0.25F, 0.5F, 0.75F, 0.5F, 0, 0.5F};
    for (std::size_t i = 0; i < std::size(loads); ++i) {
        const RPoint point{loads[i], 1000, 40, 0};
        history.Append(static_cast<std::int64_t>(i) * 1000, std::span(&point, 1), {});
    }
    TGraphLines lines;
    // Eight seconds in two columns, four frames each. The first holds 50, 100, 25 and 50 %, so it
    // keeps 100 at 1 s and then 25 at 2 s; the second holds 75, 50, 0 and 50 %, so it keeps 75 at
    // 4 s and 0 at 6 s.
    lines.Plot(history, TGraphLines::PerProcessor({"Core 1"}), 0, 8000, 2);
    EXPECT_EQ(lines.Points(0, TGraphLines::gcLoad),
              QPolygonF(QList<QPointF>{{1, 100}, {2, 25}, {4, 75}, {6, 0}}));
    // When all readings of a column are equal, lowest and highest are the same point: one is kept,
    // at the column's first frame.
    EXPECT_EQ(lines.Points(0, TGraphLines::gcClock),
              QPolygonF(QList<QPointF>{{0, 1000}, {4, 1000}}));
    EXPECT_EQ(lines.Low(TGraphLines::gcLoad), 0);
    EXPECT_EQ(lines.High(TGraphLines::gcLoad), 100);
    // Frames come at whole seconds, so the view from 2.5 to 4 s holds those at 3 and 4 s; the end
    // of the view is included. With 100 columns each frame has a column to itself.
    lines.Plot(history, TGraphLines::PerProcessor({"Core 1"}), 2500, 4000, 100);
    EXPECT_EQ(lines.Points(0, TGraphLines::gcLoad), QPolygonF(QList<QPointF>{{3, 50}, {4, 75}}))
        << "only the frames in view";
}

// Moving the view on takes the new frames into the same columns a view
// taken afresh has, keeping one point before it so that a line reaches the edge.
TEST(GraphLines, MovedOnAsIfTakenAfresh) {
    TRunHistory history(2, 0);
    for (int i = 0; i < 40; ++i) {
        // The loads repeat every 7 and every 3 frames, out of step with the four frames of a
        // column, so that the columns differ. One clock rises and the other falls.
        const std::vector<RPoint> points = {{static_cast<float>(i % 7) / 8, 1000.0F + i, 40, 0},
                                            {static_cast<float>(i % 3) / 4, 2000.0F - i, 50, 0}};
        history.Append(i * 500, points, {});
    }
    const std::vector<TGraphLines::RLine> shown = TGraphLines::PerCore({"Core 1", "Core 2"}, {});
    TGraphLines moved, afresh;
    // Ten seconds in five columns make columns of 2 s. The view then moves on by 4 s with its span
    // unchanged.
    moved.Plot(history, shown, 0, 10000, 5);
    ASSERT_TRUE(moved.Extend(history, shown, 4000, 14000));
    afresh.Plot(history, shown, 4000, 14000, 5);
    for (int i = 0; i < TGraphLines::gcCount; ++i) {
        const auto chart = static_cast<TGraphLines::TChart>(i);
        // The lowest value expected also takes in the extra point kept before the view, which the
        // fresh lines do not have.
        double low = afresh.Low(chart);
        for (std::size_t line = 0; line < shown.size(); ++line) {
            const QPolygonF& points = moved.Points(line, chart);
            EXPECT_LT(points.front().x(), 4);
            // Without its first point, the one left of the edge at 4 s, the moved line must equal
            // the fresh one exactly.
            EXPECT_EQ(points.mid(1), afresh.Points(line, chart)) << line << i;
            low = std::min(low, points.front().y());
        }
        EXPECT_EQ(moved.Low(chart), low) << "the range of the points kept";
    }

    // The points before the settled time stay as they are as the view moves on.
    const double settled = moved.SettledSeconds();
    // Copied, because the next Extend changes the lines and the comparison needs them as they
    // were.
    const QPolygonF before = moved.Points(0, TGraphLines::gcLoad);
    ASSERT_TRUE(moved.Extend(history, shown, 5000, 15000));
    const QPolygonF& after = moved.Points(0, TGraphLines::gcLoad);
    // Cuts a line to the part that must not change: from the new left edge at 5 s up to the
    // settled time. The point before the edge and those of the newest column may differ.
    const auto kept = [&](const QPolygonF& Points) {
        QPolygonF points;
        for (const QPointF& point : Points)
            if (point.x() >= 5 && point.x() < settled)
                points << point;
        return points;
    };
    // The frame at exactly 15 s, the end of the view, is included.
    EXPECT_EQ(after.back().x(), 15);
    EXPECT_GT(settled, 13) << "the newest column's start";
    EXPECT_EQ(kept(after), kept(before));

    // Extend only moves forward with the same span. Here the start would go back from 5 to 3 s,
    // and below the span would grow from 10 to 11 s; on false the caller has to use Plot.
    EXPECT_FALSE(moved.Extend(history, shown, 3000, 13000)) << "an earlier view is taken afresh";
    EXPECT_FALSE(moved.Extend(history, shown, 5000, 16000)) << "so is another span";
}

// The picture of the lines, scrolled as the view moves on with only the
// changed part drawn anew, shows what a picture drawn whole shows.
TEST(GraphPlot, MovedOnDrawsWhatADrawingAfreshDraws) {
    // Runs with one and with two device pixels per unit, as scrolling a picture has to work in
    // device pixels.
    for (const int ratio : {1, 2}) {
        SCOPED_TRACE(ratio);
        const auto draw = [&](TGraphPlot* Plot) {
            QImage image(100 * ratio, 50 * ratio, QImage::Format_ARGB32_Premultiplied);
            // Set before painting, so that the painter works in the same 100 by 50 units at both
            // ratios.
            image.setDevicePixelRatio(ratio);
            image.fill(Qt::white);
            // Without a plot the image stays white, which gives the blank picture to compare with.
            if (Plot) {
                QPainter painter(&image);
                Plot->paint(&painter, nullptr, nullptr);
            }
            return image;
        };
        // A second a pixel; a sawtooth and a line of a step per column.
        QPolygonF saw, steps;
        // Adds the seconds From up to but not including To, so that add(0, 60) and add(60, 125)
        // join without a double point. The sawtooth falls back each time it passes 100: second 14
        // gives 98, second 15 gives 5.
        const auto add = [&](int From, int To) {
            for (int second = From; second < To; ++second) {
                saw << QPointF(second, second * 7 % 100);
                steps << QPointF(second, 20) << QPointF(second + 0.5, 80);
            }
        };
        add(0, 60);
        TGraphPlot moved, afresh;
        for (TGraphPlot* plot : {&moved, &afresh}) {
            plot->SetArea({0, 0, 100, 50});
            plot->SetRange(0, 100, 0, 100);
            // The plots get pointers to the polygons, not copies. Both therefore see the later
            // changes to the points, and the polygons have to outlive the plots' use of them.
            plot->SetLines({{&saw, Qt::red}, {&steps, Qt::blue}});
        }
        // Guards against comparing two blank pictures below. It also draws moved once at its first
        // range, so that it has something to move on from, while afresh is not drawn yet.
        EXPECT_NE(draw(&moved), draw(nullptr));

        // The newest column's points change, later ones come and the view moves on.
        saw.back().setY(5);
        // The last step point is at 59.5 s and the last sawtooth point at 59 s, so nothing before
        // second 59 changes.
        steps.back().setY(10);
        add(60, 125);
        moved.SetRange(25, 125, 0, 100);
        // Tells the plot the earliest second whose points changed; the polygons were altered
        // behind its back.
        moved.LinesChanged(59);
        afresh.SetRange(25, 125, 0, 100);
        // Setting the lines again makes afresh the reference for a complete drawing.
        afresh.SetLines({{&saw, Qt::red}, {&steps, Qt::blue}});
        EXPECT_EQ(draw(&moved), draw(&afresh));

        afresh.SetRange(20, 120, 0, 100);
        moved.SetRange(20, 120, 0, 100);
        EXPECT_EQ(draw(&moved), draw(&afresh)) << "moved back, drawn whole";
    }
}

// A line at a round reading lies on a grid line, and stays visible.
TEST(GraphsForm, DrawsTheLinesAboveTheGrid) {
    auto history = std::make_shared<TRunHistory>(3, 0);
    // A load of 0.5 in each frame keeps box 1 at 50 degrees, which draws a level line that a grid
    // line could cover over its whole length.
    for (std::int64_t ms = 0; ms <= 60000; ms += 500)
        Append(*history, ms, 0.5F);
    TGraphsForm form(history, Names);
    form.show();
    form.ShowCores({1});
    QChartView* view = form.Charts[TGraphLines::gcTemp];
    const QValueAxis* axis = qobject_cast<QValueAxis*>(view->chart()->axes(Qt::Vertical).value(0));
    // The distance from the axis minimum to 50 must be a whole number of tick steps; n ticks make
    // n - 1 steps. With a minimum of 40 and steps of 5, for example, 10 leaves no remainder. Off
    // the grid, the test would prove nothing.
    ASSERT_EQ(std::fmod(50 - axis->min(), (axis->max() - axis->min()) / (axis->tickCount() - 1)), 0)
        << "the temperature of box 1 is on a grid line";
    const QImage image = view->grab().toImage();
    // The colour expected for the line of box 1. Pixels are compared exactly, so a change of the
    // form's colours has to be repeated here.
    const QRgb line = QColor::fromHsv(0, 220, 200).rgba();
    int drawn = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            drawn += image.pixel(x, y) == line;
    const TGraphPlot* plot = form.Plot(TGraphLines::gcTemp);
    // At least half the line's length must show in its pure colour, which leaves room for blended
    // pixels.
    EXPECT_GT(drawn, (plot->XOf(60) - plot->XOf(0)) / 2);
}

TEST(GraphsForm, FollowsTheRunUntilScrolledBack) {
    auto history = std::make_shared<TRunHistory>(3, 0);
    TGraphsForm form(history, Names);
    form.show();
    form.ShowCores({1});
    // Updates the form after each frame, as a live run would, so that following is tested step by
    // step and not just at the end.
    const auto run = [&](std::int64_t fromMs, std::int64_t toMs) {
        for (std::int64_t ms = fromMs; ms <= toMs; ms += 500) {
            Append(*history, ms, 0.5F);
            form.Update();
        }
    };
    run(0, 600000); // ten minutes: twice the span of a screen
    EXPECT_TRUE(form.Following());
    // The scroll bar holds the second at which the view starts: 600 - 300 leaves 300 as the last
    // start.
    EXPECT_EQ(form.sbTime->maximum(), 600 - TGraphsForm::SpanSeconds);
    EXPECT_EQ(TimeAxis(form.Charts[1])->min(), 300);
    EXPECT_EQ(TimeAxis(form.Charts[1])->max(), 600);
    EXPECT_NEAR(Line(form, TGraphLines::gcLoad, 0).front().x(), 300, 1) << "reaching the edge";
    EXPECT_NEAR(Line(form, TGraphLines::gcLoad, 0).back().x(), 600, 1);

    // Any place other than the end stops the following; the frames added next must not move the
    // view.
    form.sbTime->setValue(100); // back to the second 100
    run(600500, 660000);
    EXPECT_FALSE(form.Following());
    EXPECT_EQ(TimeAxis(form.Charts[2])->min(), 100) << "the view stays where the user left it";
    // The view from second 100 spans 300 s, so its line ends near 400 although the run has reached
    // 660.
    EXPECT_NEAR(Line(form, TGraphLines::gcLoad, 0).back().x(), 400, 1);
    // The range of the bar still grows with the run, to 660 - 300, so that the user can scroll to
    // the newest part.
    EXPECT_EQ(form.sbTime->maximum(), 360);

    // Returning to the end is enough to take up following again.
    form.sbTime->setValue(form.sbTime->maximum());
    run(660500, 670000);
    EXPECT_TRUE(form.Following());
    EXPECT_EQ(TimeAxis(form.Charts[0])->max(), 670);
}

// Markers of the processors shown and of the whole run, at their time, each
// with its text on hovering and in the charts' descriptions.
TEST(GraphsForm, MarksErrorsLimitStopsAndWorkloadsAtTheirTime) {
    auto history = std::make_shared<TRunHistory>(3, 0);
    for (std::int64_t ms = 0; ms <= 60000; ms += 500)
        Append(*history, ms, 0.5F);
    // The notes take the time in ms and a box index from 0, so index 0 is "Core 1"; ShowCores
    // below takes box numbers from 1.
    history->NoteErrors(10000, 0, 1);
    history->NoteErrors(15000, 1, 1); // box 2: not shown
    history->NoteErrors(20000, 0, 3);
    // The temperature is given in thousandths of a degree: 95500 shows as 95.5.
    history->NoteLimit(30000, 2, 95500);
    history->NoteWorkload(40000, "Floating point");
    TGraphsForm form(history, Names);
    form.show();
    form.ShowCores({1, 3});
    const QStringList texts = {"Core 1: first wrong result, at 10 s",
                               "Core 1: 3 wrong results, at 20 s",
                               "Core 3: stopped at the temperature limit, 95.5 \u00b0C, at 30 s",
                               "Workload: Floating point, at 40 s"};
    // The marker text repeats the count noted, 3, and does not add the earlier 1 to it. The
    // workload belongs to no box and shows whichever boxes are chosen.
    EXPECT_EQ(form.MarkerTexts(), texts);
    const TGraphPlot* plot = form.Plot(TGraphLines::gcTemp);
    ASSERT_EQ(plot->Markers().size(), 4u);
    // Second in the list, because the marker of box 2 at 15 s is left out.
    EXPECT_EQ(plot->Markers()[1].Seconds, 20);
    // One unit beside the marker still finds its text, while 25 s, halfway between two markers,
    // finds none.
    EXPECT_EQ(plot->MarkerText(plot->XOf(20) + 1), texts[1]);
    EXPECT_EQ(plot->MarkerText(plot->XOf(25)), "");
    EXPECT_TRUE(form.Charts[0]->accessibleDescription().endsWith(texts.join('\n')));
}

// Two threads per core: processors 1 and 3 share a core, 2 and 4 another.
TEST(GraphsForm, LinesPerPhysicalCoreMergeTheirThreads) {
    auto history = std::make_shared<TRunHistory>(4, 0);
    const std::vector<RPoint> points = {
        {0.25F, 3000, 50, 0}, {0.5F, 2000, 60, 0}, {0.75F, 1000, 70, 0}, {1, 4000, 40, 0}};
    history->Append(0, points, {});
    history->NoteErrors(0, 2, 1);
    // The last argument gives the physical core of each processor, in the order of the names.
    TGraphsForm form(history, {"Core 1", "Core 2", "Core 3", "Core 4"}, {0, 1, 0, 1});
    form.show();
    form.ShowCores({1});
    // The error was noted for index 2, which is Core 3, and only Core 1 is shown.
    EXPECT_TRUE(form.MarkerTexts().isEmpty());
    form.cmbLines->setCurrentIndex(TGraphsForm::glCore);
    // The merged entry is ticked because one of its threads was.
    EXPECT_EQ(Checked(form), QStringList({"Core 1 + Core 3"}));
    EXPECT_EQ(form.lstCores->item(1)->text(), "Core 2 + Core 4");
    // The load is the mean of the two threads, (25 + 75) / 2. Below, the clock shown is the lower
    // of 3000 and 1000 MHz and the temperature the higher of 50 and 70 degrees.
    EXPECT_EQ(form.Summary(TGraphLines::gcLoad),
              "Core 1 + Core 3: lowest 50, mean 50, highest 50 %");
    EXPECT_EQ(form.Summary(TGraphLines::gcClock),
              "Core 1 + Core 3: lowest 1000, mean 1000, highest 1000 MHz");
    EXPECT_EQ(form.Summary(TGraphLines::gcTemp),
              "Core 1 + Core 3: lowest 70, mean 70, highest 70 \u00b0C");
    // Core 3 is now part of the line shown, so its error appears, still under the processor's own
    // name.
    EXPECT_EQ(form.MarkerTexts(), QStringList({"Core 3: first wrong result, at 0 s"}));

    form.cmbLines->setCurrentIndex(TGraphsForm::glProcessor);
    // Going back ticks both threads of the core, although only Core 1 was chosen at first.
    EXPECT_EQ(Checked(form), QStringList({"Core 1", "Core 3"}));

    TGraphsForm flat(history, {"Core 1", "Core 2", "Core 3", "Core 4"});
    EXPECT_FALSE(flat.cmbLines->isEnabled()) << "no topology, no lines per core";
}

// A loaded run's history: drawn as it is, at its end, and scrolled back.
TEST(GraphsForm, ShowsAHistoryThatDoesNotGrow) {
    auto history = std::make_shared<TRunHistory>(3, 0);
    for (std::int64_t ms = 0; ms <= 700000; ms += 1000)
        Append(*history, ms, 0.5F);
    // The form is given read-only access here, so it must draw the history without adding to it.
    const std::shared_ptr<const TRunHistory> loaded = history;
    TGraphsForm form(loaded, Names);
    // Chosen before the window is shown, unlike in the tests above; showing it has to draw the
    // lines without any Update.
    form.ShowCores({2});
    form.show();
    EXPECT_TRUE(form.Following());
    // The run ends at 700 s and a view spans 300 s, so the last start is 400.
    EXPECT_EQ(form.sbTime->maximum(), 400);
    EXPECT_NEAR(Line(form, TGraphLines::gcLoad, 0).back().x(), 700, 1);
    EXPECT_EQ(form.Summary(TGraphLines::gcLoad), "Core 2: lowest 25, mean 25, highest 25 %");
    // Scrolling alone must fetch the older frames, since no new one will come to cause a redraw.
    form.sbTime->setValue(0);
    EXPECT_EQ(Line(form, TGraphLines::gcLoad, 0).front(), QPointF(0, 25));
    EXPECT_NEAR(Line(form, TGraphLines::gcLoad, 0).back().x(), 300, 1);
}
