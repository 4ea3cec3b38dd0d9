// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/GraphPlot.h"

#include <QGraphicsSceneHoverEvent>
#include <QPainter>
#include <cmath>

TGraphPlot::TGraphPlot(QGraphicsItem* Parent) : QGraphicsItem(Parent) {
    setAcceptHoverEvents(true);
    setFlag(ItemClipsToShape);
}

void TGraphPlot::SetArea(const QRectF& Area) {
    prepareGeometryChange();
    setPos(Area.topLeft());
    FSize = Area.size();
}

void TGraphPlot::SetRange(double FromSeconds, double ToSeconds, double Low, double High) {
    FFrom = FromSeconds;
    FTo = ToSeconds > FromSeconds ? ToSeconds : FromSeconds + 1;
    FLow = Low;
    FHigh = High > Low ? High : Low + 1;
    update();
}

void TGraphPlot::SetLines(std::vector<RLine> Lines) {
    FLines = std::move(Lines);
    update();
}

void TGraphPlot::SetMarkers(std::vector<RMarker> Markers) {
    FMarkers = std::move(Markers);
    update();
}

double TGraphPlot::XOf(double Seconds) const {
    return (Seconds - FFrom) * FSize.width() / (FTo - FFrom);
}

QString TGraphPlot::MarkerText(double X) const {
    QStringList texts;
    for (const RMarker& marker : FMarkers)
        if (std::abs(XOf(marker.Seconds) - X) <= MarkerReach)
            texts << marker.Text;
    return texts.join('\n');
}

// Thin lines without antialiasing: hundreds of them stay quick to draw, and
// a pixel column holds at most two points of a line.
void TGraphPlot::paint(QPainter* Painter, const QStyleOptionGraphicsItem*, QWidget*) {
    Painter->save();
    Painter->setClipRect(boundingRect());
    Painter->setRenderHint(QPainter::Antialiasing, false);
    for (const RMarker& marker : FMarkers) {
        Painter->setPen(QPen(marker.Color, 0, Qt::DashLine));
        const double x = XOf(marker.Seconds);
        Painter->drawLine(QPointF(x, 0), QPointF(x, FSize.height()));
    }
    const double height = FSize.height();
    Painter->setTransform(QTransform(FSize.width() / (FTo - FFrom), 0, 0, -height / (FHigh - FLow),
                                     -FFrom * FSize.width() / (FTo - FFrom),
                                     height + FLow * height / (FHigh - FLow)),
                          true);
    for (const RLine& line : FLines) {
        Painter->setPen(QPen(line.Color, 0));
        Painter->drawPolyline(line.Points);
    }
    Painter->restore();
}

void TGraphPlot::hoverMoveEvent(QGraphicsSceneHoverEvent* Event) {
    setToolTip(MarkerText(Event->pos().x()));
    QGraphicsItem::hoverMoveEvent(Event);
}
