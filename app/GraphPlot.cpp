// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/GraphPlot.h"

#include <QGraphicsSceneHoverEvent>
#include <QPaintDevice>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr double Never = std::numeric_limits<double>::infinity();
constexpr double AboveGrid = 10;

// The index of the first point of Points at or after Seconds.
qsizetype FirstFrom(const QPolygonF& Points, double Seconds) {
    return std::lower_bound(Points.begin(), Points.end(), Seconds,
                            [](const QPointF& Point, double Time) { return Point.x() < Time; }) -
           Points.begin();
}

} // namespace

// Above the chart's grid, as a chart's own series are: a line at a round
// reading would lie hidden under a grid line.
TGraphPlot::TGraphPlot(QGraphicsItem* Parent) : QGraphicsItem(Parent) {
    setAcceptHoverEvents(true);
    setFlag(ItemClipsToShape);
    setZValue(AboveGrid);
}

void TGraphPlot::SetArea(const QRectF& Area) {
    prepareGeometryChange();
    setPos(Area.topLeft());
    FStale = FStale || Area.size() != FSize;
    FSize = Area.size();
}

// A view moved on keeps the picture; any other change draws it whole.
void TGraphPlot::SetRange(double FromSeconds, double ToSeconds, double Low, double High) {
    const double to = ToSeconds > FromSeconds ? ToSeconds : FromSeconds + 1;
    const double high = High > Low ? High : Low + 1;
    FStale = FStale || to - FromSeconds != FTo - FFrom || Low != FLow || high != FHigh;
    FFrom = FromSeconds;
    FTo = to;
    FLow = Low;
    FHigh = high;
    update();
}

void TGraphPlot::SetLines(std::vector<RLine> Lines) {
    FLines = std::move(Lines);
    FStale = true;
    update();
}

void TGraphPlot::LinesChanged(double Seconds) {
    FChangedFrom = std::min(FChangedFrom, Seconds);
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

// The markers lie under the lines, as the picture has no background.
void TGraphPlot::paint(QPainter* Painter, const QStyleOptionGraphicsItem*, QWidget*) {
    if (FSize.isEmpty())
        return;
    Painter->save();
    Painter->setClipRect(boundingRect());
    Painter->setRenderHint(QPainter::Antialiasing, false);
    Painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
    for (const RMarker& marker : FMarkers) {
        Painter->setPen(QPen(marker.Color, 0, Qt::DashLine));
        const double x = XOf(marker.Seconds);
        Painter->drawLine(QPointF(x, 0), QPointF(x, FSize.height()));
    }
    UpdatePicture(Painter->device()->devicePixelRatio());
    Painter->drawImage(QPointF(XOf(FPictureFrom), 0), FPicture);
    Painter->restore();
}

double TGraphPlot::SecondsPerPixel() const {
    return (FTo - FFrom) / (FSize.width() * FPicture.devicePixelRatio());
}

// The picture's origin stays on its pixels as the view moves on, within half
// a pixel of the view's start: the lines may sit that much off their place.
void TGraphPlot::UpdatePicture(double Ratio) {
    const QSize size(static_cast<int>(std::ceil(FSize.width() * Ratio)),
                     static_cast<int>(std::ceil(FSize.height() * Ratio)));
    const long shift =
        FPicture.isNull() ? 0 : std::lround((FFrom - FPictureFrom) / SecondsPerPixel());
    if (FStale || FPicture.size() != size || FPicture.devicePixelRatio() != Ratio || shift < 0 ||
        shift >= size.width()) {
        if (FPicture.size() != size || FPicture.devicePixelRatio() != Ratio) {
            FPicture = QImage(size, QImage::Format_ARGB32_Premultiplied);
            FPicture.setDevicePixelRatio(Ratio);
        }
        FPictureFrom = FFrom;
        DrawLines(0);
    } else {
        Scroll(static_cast<int>(shift));
        FPictureFrom += static_cast<double>(shift) * SecondsPerPixel();
        DrawLines(std::min(size.width() - static_cast<int>(shift), ChangedColumn()));
    }
    FStale = false;
    FChangedFrom = Never;
}

// Where the first line that changed leaves its last unchanged point: its
// segment from there on is drawn anew. A pixel more, for the pen's width.
int TGraphPlot::ChangedColumn() const {
    double seconds = Never;
    for (const RLine& line : FLines) {
        const QPolygonF& points = *line.Points;
        const qsizetype changed = FirstFrom(points, FChangedFrom);
        if (changed == points.size())
            continue;
        seconds = std::min(seconds, changed == 0 ? FPictureFrom : points[changed - 1].x());
    }
    if (seconds == Never)
        return FPicture.width();
    return std::max(0,
                    static_cast<int>(std::floor((seconds - FPictureFrom) / SecondsPerPixel())) - 1);
}

void TGraphPlot::Scroll(int Columns) {
    if (Columns == 0)
        return;
    const auto kept = static_cast<std::size_t>(FPicture.width() - Columns) * sizeof(QRgb);
    for (int y = 0; y < FPicture.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(FPicture.scanLine(y));
        std::memmove(row, row + Columns, kept);
    }
}

// Clears the picture from Column on and draws the lines there, each from its
// last point before that column. Thin lines without antialiasing: hundreds of
// them stay quick to draw, and a pixel column holds at most two points of a line.
void TGraphPlot::DrawLines(int Column) {
    if (Column >= FPicture.width())
        return;
    QPainter painter(&FPicture);
    const double ratio = FPicture.devicePixelRatio();
    const QRectF changed(Column / ratio, 0, FSize.width() - Column / ratio + 1, FSize.height() + 1);
    painter.setClipRect(changed);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(changed, Qt::transparent);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    const double height = FSize.height();
    const double across = FSize.width() / (FTo - FFrom);
    painter.setTransform(QTransform(across, 0, 0, -height / (FHigh - FLow), -FPictureFrom * across,
                                    height + FLow * height / (FHigh - FLow)),
                         true);
    const double from = FPictureFrom + Column * SecondsPerPixel();
    for (const RLine& line : FLines) {
        const QPolygonF& points = *line.Points;
        const qsizetype first = std::max<qsizetype>(FirstFrom(points, from) - 1, 0);
        if (first == points.size())
            continue;
        painter.setPen(QPen(line.Color, 0));
        painter.drawPolyline(points.constData() + first, static_cast<int>(points.size() - first));
    }
}

void TGraphPlot::hoverMoveEvent(QGraphicsSceneHoverEvent* Event) {
    setToolTip(MarkerText(Event->pos().x()));
    QGraphicsItem::hoverMoveEvent(Event);
}
