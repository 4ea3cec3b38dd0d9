// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QGraphicsItem>
#include <QPolygonF>
#include <QString>
#include <vector>

// The lines and markers of one chart, drawn over its plot area in one pass:
// hundreds of lines as one item cost a refresh far less than a chart series
// each. Points are in the chart's own units (seconds across, readings up);
// the painter maps them onto the area. Hovering near a marker shows its text.
class TGraphPlot final : public QGraphicsItem {
public:
    struct RLine {
        QPolygonF Points;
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
    QSizeF FSize;
    double FFrom = 0, FTo = 1, FLow = 0, FHigh = 1;
    std::vector<RLine> FLines;
    std::vector<RMarker> FMarkers;
};
