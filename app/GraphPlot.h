// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QGraphicsItem>
#include <QImage>
#include <QPolygonF>
#include <QString>
#include <limits>
#include <vector>

// The lines and markers of one chart, drawn over its plot area in one pass:
// hundreds of lines as one item cost a refresh far less than a chart series
// each. Points are in the chart's own units (seconds across, readings up);
// the painter maps them onto the area. Hovering near a marker shows its text.
//
// The lines are kept drawn in a picture of the area's pixels: as the view
// moves on, the picture is scrolled and only its new columns and those of the
// points that changed are drawn. It is drawn whole when the lines, the size,
// the span or the readings' range change, or the view moves back.
class TGraphPlot final : public QGraphicsItem {
public:
    // The points stay with their owner, which keeps them while they are
    // drawn: a refresh changes a few points of each line, never copies them.
    struct RLine {
        const QPolygonF* Points = nullptr;
        QColor Color;
    };
    struct RMarker {
        double Seconds = 0;
        QColor Color;
        QString Text;
    };
    // How near a marker the pointer must be to show its text, in pixels.
    static constexpr double MarkerReach = 4;

    explicit TGraphPlot(QGraphicsItem* Parent = nullptr);

    // The plot area in the parent's coordinates.
    void SetArea(const QRectF& Area);
    // The units the area spans.
    void SetRange(double FromSeconds, double ToSeconds, double Low, double High);
    void SetLines(std::vector<RLine> Lines);
    // The same lines gained or changed points from Seconds on; those before
    // stay as they are drawn.
    void LinesChanged(double Seconds);
    void SetMarkers(std::vector<RMarker> Markers);
    const std::vector<RLine>& Lines() const { return FLines; }
    const std::vector<RMarker>& Markers() const { return FMarkers; }
    // The texts of the markers near X (the item's coordinates), one a line.
    QString MarkerText(double X) const;
    double XOf(double Seconds) const;

    QRectF boundingRect() const override { return {QPointF(0, 0), FSize}; }
    void paint(QPainter* Painter, const QStyleOptionGraphicsItem* Option, QWidget* Widget) override;

protected:
    void hoverMoveEvent(QGraphicsSceneHoverEvent* Event) override;

private:
    void UpdatePicture(double Ratio);
    void DrawLines(int Column);
    int ChangedColumn() const;
    void Scroll(int Columns);
    double SecondsPerPixel() const;

    QSizeF FSize;
    double FFrom = 0, FTo = 1, FLow = 0, FHigh = 1;
    std::vector<RLine> FLines;
    std::vector<RMarker> FMarkers;
    QImage FPicture;         // the lines, in device pixels
    double FPictureFrom = 0; // the time at the picture's left edge
    bool FStale = true;      // to be drawn whole
    double FChangedFrom =
        std::numeric_limits<double>::infinity(); // earliest point changed since drawn
};
