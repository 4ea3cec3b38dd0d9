// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/CoreReadings.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QEvent>
#include <QPaintEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// Static text for assistive technology, named with the readings. The name is
// made when asked for: a refresh changes the readings of many rows, and
// setting each row's name would tell the accessibility layer of every one.
class TReadingsAccessible final : public QAccessibleWidget {
public:
    explicit TReadingsAccessible(TCoreReadings* Readings)
        : QAccessibleWidget(Readings, QAccessible::StaticText) {}

    // Only the name is answered here; the description, the value and the other kinds stay with the
    // base class. The cast needs no check, as ReadingsAccessible builds this interface for a
    // TCoreReadings only.
    QString text(QAccessible::Text Kind) const override {
        if (Kind == QAccessible::Name)
            return static_cast<const TCoreReadings*>(widget())->ReadingsText();
        return QAccessibleWidget::text(Kind);
    }
};

// Qt offers an object to the installed factories by class name. Null means "not mine" and lets it
// go on to another factory or to its own default.
QAccessibleInterface* ReadingsAccessible(const QString& key, QObject* object) {
    auto* readings = qobject_cast<TCoreReadings*>(object);
    if (key != QLatin1String("TCoreReadings") || !readings)
        return nullptr;
    return new TReadingsAccessible(readings);
}

// Whether any of the widget is inside its ancestors: the rows scrolled out of
// view are not. Cheaper than visibleRegion, which also takes out every
// sibling painted over the widget.
bool InView(const QWidget* widget) {
    if (!widget->isVisible())
        return false;
    // The rectangle is moved into each parent's coordinates in turn and clipped there. A row 24
    // high at y 500, in a list scrolled to y -600, lies at -100 to -77 of the viewport: the clip
    // leaves nothing and the row is out of view.
    QRect rect = widget->rect();
    for (; !widget->isWindow() && widget->parentWidget(); widget = widget->parentWidget()) {
        rect.translate(widget->pos());
        rect &= widget->parentWidget()->rect();
        if (rect.isEmpty())
            return false;
    }
    return true;
}

// Siblings share a colour; neighbouring cores differ.
QColor TagColour(int key) {
    // Only the hue depends on the key: 1 gives 47, 2 gives 94, and 8 gives 376, which wraps to 16.
    // As 47 and 360 share no factor, a hue comes back only after 360 keys.
    return QColor::fromHsv((key * 47) % 360, 70, 235);
}

} // namespace

TCoreReadings::TCoreReadings(QWidget* Parent) : QWidget(Parent) {
    // The static's initialiser runs once per process, with the first widget made, so the factory
    // is not installed again for each row.
    static const bool installed = [] {
        QAccessible::installFactory(ReadingsAccessible);
        return true;
    }();
    Q_UNUSED(installed);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    FColumns = Measure();
}

void TCoreReadings::changeEvent(QEvent* Event) {
    QWidget::changeEvent(Event);
    if (Event->type() == QEvent::FontChange || Event->type() == QEvent::StyleChange) {
        FColumns = Measure();
        updateGeometry();
    }
}

// Each width is that of a sample text in the current font plus some padding. The values are
// matched to the fields of RColumns by position, so both lists must keep the same order.
TCoreReadings::RColumns TCoreReadings::Measure() const {
    const QFontMetrics m = fontMetrics();
    return {m.horizontalAdvance("P88b") + 6,     m.horizontalAdvance("100 %") + 24,
            m.horizontalAdvance("8.88 GHz") + 4, m.horizontalAdvance("188 \u00b0C") + 4,
            m.horizontalAdvance("not allowed"),  4};
}

// Room for the clock and the temperature is counted even while they are left out, so the hint does
// not change with them. Five columns have four gaps between them.
QSize TCoreReadings::sizeHint() const {
    const RColumns& c = FColumns;
    return {c.Tag + c.Bar + c.Clock + c.Temp + c.State + 4 * c.Gap, fontMetrics().height() + 4};
}

bool TCoreReadings::SetView(const RCoreRowView& View, bool ShowClock, bool ShowTemp) {
    // The fill is compared in pixels, not as a load: a change too small to move the bar or alter
    // its figure repaints nothing.
    const int fill = View.Load ? BarFill(*View.Load) : 0;
    const bool running = View.Running && View.Usable && !View.Held;
    // A new set of columns moves those to the right of it, so this case repaints the whole row
    // rather than single places.
    const bool relaid = View.Tag != FTag || View.CoreKey != FCoreKey || ShowClock != FShowClock ||
                        ShowTemp != FShowTemp;
    const bool loadText = View.LoadText != FLoadText;
    const bool load = fill != FFill || loadText;
    const bool clock = View.ClockText != FClockText;
    const bool temp = View.TempText != FTempText;
    const bool state = View.StateText != FStateText;
    // These are the values ReadingsText is made of. The tag and the bar's fill are not among them,
    // so they can change without a new name. FRunning is the reverse: it alters the text but no
    // painted column.
    const bool renamed = loadText || clock || temp || state || running != FRunning;
    if (!relaid && !load && !renamed)
        return false;
    // Only what changed is copied: copying a shared text still counts it.
    if (relaid) {
        FTag = View.Tag;
        FCoreKey = View.CoreKey;
    }
    FFill = fill;
    if (loadText)
        FLoadText = View.LoadText;
    if (clock)
        FClockText = View.ClockText;
    if (temp)
        FTempText = View.TempText;
    if (state)
        FStateText = View.StateText;
    FRunning = running;
    FShowClock = ShowClock;
    FShowTemp = ShowTemp;
    if (renamed)
        Renamed();
    // Rows scrolled out of view are painted with these values once they
    // show; marking all of them dirty would cost more than the reading.
    // Of a row in view, only the columns that changed are painted again.
    if (!InView(this))
        return renamed;
    if (relaid) {
        update();
        return renamed;
    }
    // Taken after the new flags are stored, so it matches what paintEvent will use. A column left
    // out has an empty rectangle, and updating that does nothing.
    const RPlaces places = Places();
    for (const auto& [changed, place] :
         {std::pair{load, places.Bar}, std::pair{clock, places.Clock}, std::pair{temp, places.Temp},
          std::pair{state, places.State}})
        if (changed)
            update(place);
    return renamed;
}

void TCoreReadings::SetStatus(const QString& Status) {
    if (Status == FStatus)
        return;
    FStatus = Status;
    Renamed();
    update();
}

// Call this after the fields are set: a listener may ask for the name at once, and ReadingsText
// builds it from them.
void TCoreReadings::Renamed() {
    if (!QAccessible::isActive())
        return;
    QAccessibleEvent event(this, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&event);
}

// Two pixels go to the frame. With a bar column of 80, a load of 0.5 fills 39 pixels; anything
// above 1.0 stops at 78. Zero, negative and NaN loads fail the comparison and fill nothing.
int TCoreReadings::BarFill(double Load) const {
    return Load > 0 ? static_cast<int>(std::lround((FColumns.Bar - 2) * std::min(Load, 1.0))) : 0;
}

// Walks x from left to right. A column left out adds neither width nor gap, so the next one moves
// into its place: with a tag of 30, a bar of 60 and gaps of 4, the bar starts at 34 and whatever
// follows it at 98.
TCoreReadings::RPlaces TCoreReadings::Places() const {
    const RColumns& c = FColumns;
    const int h = height();
    RPlaces places;
    int x = 0;
    places.Tag = QRect(x, 2, c.Tag - 2, h - 4);
    x += c.Tag + c.Gap;
    places.Bar = QRect(x, 2, c.Bar, h - 4);
    x += c.Bar + c.Gap;
    if (FShowClock) {
        places.Clock = QRect(x, 0, c.Clock, h);
        x += c.Clock + c.Gap;
    }
    if (FShowTemp) {
        places.Temp = QRect(x, 0, c.Temp, h);
        x += c.Temp + c.Gap;
    }
    places.State = QRect(x, 0, width() - x, h);
    return places;
}

QString TCoreReadings::ReadingsText() const {
    const QString line = ReadingsLine(FLoadText, FClockText, FTempText, FStateText, FRunning);
    // With either part empty the sum is just the other one, without a stray comma.
    return FStatus.isEmpty() || line.isEmpty() ? line + FStatus : line + ", " + FStatus;
}

void TCoreReadings::paintEvent(QPaintEvent* Event) {
    QPainter painter(this);
    const RPlaces places = Places();
    // This is the bounding rectangle of what was marked. If the bar and the temperature changed,
    // the clock between them is painted again too.
    const QRect dirty = Event->rect();
    const QColor text = palette().color(QPalette::WindowText);
    if (!FTag.isEmpty() && places.Tag.intersects(dirty)) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(isEnabled() ? TagColour(FCoreKey) : palette().color(QPalette::Button));
        painter.drawRoundedRect(places.Tag, 3, 3);
        painter.setPen(text);
        painter.drawText(places.Tag, Qt::AlignCenter, FTag);
    }
    if (!FLoadText.isEmpty() && places.Bar.intersects(dirty)) {
        const QRect& bar = places.Bar;
        painter.setPen(palette().color(QPalette::Mid));
        painter.setBrush(palette().color(QPalette::Base));
        // A one-pixel outline covers one pixel more than the rectangle's width and height, hence
        // the smaller rectangle to stay inside the place.
        painter.drawRect(bar.adjusted(0, 0, -1, -1));
        if (FFill > 0)
            painter.fillRect(bar.x() + 1, bar.y() + 1, FFill, bar.height() - 2,
                             isEnabled() ? QColor(214, 92, 48) : palette().color(QPalette::Mid));
        painter.setPen(text);
        painter.drawText(bar, Qt::AlignCenter, FLoadText);
    }
    painter.setPen(text);
    const auto column = [&](const QRect& place, int flags, const QString& value) {
        if (!place.isEmpty() && place.intersects(dirty))
            painter.drawText(place, flags, value);
    };
    column(places.Clock, Qt::AlignRight | Qt::AlignVCenter, FClockText);
    column(places.Temp, Qt::AlignRight | Qt::AlignVCenter, FTempText);
    column(places.State, Qt::AlignLeft | Qt::AlignVCenter, FStateText);
    if (FStatus.isEmpty() || !places.State.intersects(dirty))
        return;
    // The status follows the state text in the same column. A state text 70 pixels wide with gaps
    // of 4 puts it 78 pixels in; without a state text it starts at the column's left edge. Moving
    // the left side keeps the right one, so the status has the rest of the row.
    QRect status = places.State;
    if (!FStateText.isEmpty())
        status.setLeft(status.left() + fontMetrics().horizontalAdvance(FStateText) +
                       2 * FColumns.Gap);
    QFont bold = font();
    bold.setBold(true);
    painter.setFont(bold);
    painter.drawText(status, Qt::AlignLeft | Qt::AlignVCenter, FStatus);
}

#include "moc_CoreReadings.cpp"
