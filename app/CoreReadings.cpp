#include "app/CoreReadings.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QEvent>
#include <QPainter>
#include <cmath>

namespace {

// Static text for assistive technology, named with the readings.
QAccessibleInterface* ReadingsAccessible(const QString& key, QObject* object) {
    if (key != QLatin1String("TCoreReadings") || !object || !object->isWidgetType())
        return nullptr;
    return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::StaticText);
}

// Siblings share a colour; neighbouring cores differ.
QColor TagColour(int key) {
    return QColor::fromHsv((key * 47) % 360, 70, 235);
}

} // namespace

TCoreReadings::TCoreReadings(QWidget* Parent) : QWidget(Parent) {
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

TCoreReadings::RColumns TCoreReadings::Measure() const {
    const QFontMetrics m = fontMetrics();
    return {m.horizontalAdvance("P88b") + 6,     m.horizontalAdvance("100 %") + 24,
            m.horizontalAdvance("8.88 GHz") + 4, m.horizontalAdvance("188 \u00b0C") + 4,
            m.horizontalAdvance("not allowed"),  4};
}

QSize TCoreReadings::sizeHint() const {
    const RColumns& c = FColumns;
    return {c.Tag + c.Bar + c.Clock + c.Temp + c.State + 4 * c.Gap, fontMetrics().height() + 4};
}

void TCoreReadings::SetView(const RCoreRowView& View, bool ShowClock, bool ShowTemp) {
    const double load = View.Load ? *View.Load : -1;
    if (View.Tag == FTag && View.CoreKey == FCoreKey && load == FLoad &&
        View.LoadText == FLoadText && View.ClockText == FClockText && View.TempText == FTempText &&
        View.StateText == FStateText && ShowClock == FShowClock && ShowTemp == FShowTemp)
        return;
    FTag = View.Tag;
    FCoreKey = View.CoreKey;
    FLoad = load;
    FLoadText = View.LoadText;
    FClockText = View.ClockText;
    FTempText = View.TempText;
    FStateText = View.StateText;
    FShowClock = ShowClock;
    FShowTemp = ShowTemp;
    FReadingsText = View.ReadingsText();
    Rename();
    // Rows scrolled out of view are painted with these values once they
    // show; marking all of them dirty would cost more than the reading.
    if (!visibleRegion().isEmpty())
        update();
}

void TCoreReadings::SetStatus(const QString& Status) {
    if (Status == FStatus)
        return;
    FStatus = Status;
    Rename();
    update();
}

void TCoreReadings::Rename() {
    setAccessibleName(FStatus.isEmpty() || FReadingsText.isEmpty()
                          ? FReadingsText + FStatus
                          : FReadingsText + ", " + FStatus);
}

void TCoreReadings::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const RColumns& c = FColumns;
    const int h = height();
    const QColor text = palette().color(QPalette::WindowText);
    int x = 0;
    if (!FTag.isEmpty()) {
        const QRect tag(x, 2, c.Tag - 2, h - 4);
        painter.setPen(Qt::NoPen);
        painter.setBrush(isEnabled() ? TagColour(FCoreKey) : palette().color(QPalette::Button));
        painter.drawRoundedRect(tag, 3, 3);
        painter.setPen(text);
        painter.drawText(tag, Qt::AlignCenter, FTag);
    }
    x += c.Tag + c.Gap;
    if (!FLoadText.isEmpty()) {
        const QRect bar(x, 2, c.Bar, h - 4);
        painter.setPen(palette().color(QPalette::Mid));
        painter.setBrush(palette().color(QPalette::Base));
        painter.drawRect(bar.adjusted(0, 0, -1, -1));
        if (FLoad > 0) {
            const int filled =
                static_cast<int>(std::lround((bar.width() - 2) * std::min(FLoad, 1.0)));
            painter.fillRect(bar.x() + 1, bar.y() + 1, filled, bar.height() - 2,
                             isEnabled() ? QColor(214, 92, 48) : palette().color(QPalette::Mid));
        }
        painter.setPen(text);
        painter.drawText(bar, Qt::AlignCenter, FLoadText);
    }
    x += c.Bar + c.Gap;
    const auto column = [&](bool shown, int width, const QString& value) {
        if (!shown)
            return;
        painter.drawText(QRect(x, 0, width, h), Qt::AlignRight | Qt::AlignVCenter, value);
        x += width + c.Gap;
    };
    column(FShowClock, c.Clock, FClockText);
    column(FShowTemp, c.Temp, FTempText);
    painter.drawText(QRect(x, 0, width() - x, h), Qt::AlignLeft | Qt::AlignVCenter, FStateText);
    if (FStatus.isEmpty())
        return;
    if (!FStateText.isEmpty())
        x += fontMetrics().horizontalAdvance(FStateText) + 2 * c.Gap;
    QFont bold = font();
    bold.setBold(true);
    painter.setFont(bold);
    painter.drawText(QRect(x, 0, width() - x, h), Qt::AlignLeft | Qt::AlignVCenter, FStatus);
}
