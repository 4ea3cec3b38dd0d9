/*
 * Wraps the application's style in a proxy to shorten the wake-up delay, and hangs an event filter
 * on the application object that shows the hints itself. The filter reads HidePause at each hint,
 * so a later Install takes effect from the next hint on. Install needs a live QApplication, as
 * both the style and the filter are attached to it.
 */
#include "frame/HintStyle.h"

#include <QApplication>
#include <QHelpEvent>
#include <QToolTip>
#include <QWidget>

namespace {

// Shows each widget's hint for the application's time instead of Qt's,
// which grows with the length of the text.
class THintTimer final : public QObject {
public:
    explicit THintTimer(QObject* Parent) : QObject(Parent) {}

    int HidePause = 0;

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override {
        auto* widget = qobject_cast<QWidget*>(Watched);
        if (Event->type() != QEvent::ToolTip || !widget || widget->toolTip().isEmpty())
            return false;
        const auto* help = static_cast<QHelpEvent*>(Event);
        QToolTip::showText(help->globalPos(), widget->toolTip(), widget, {}, HidePause);
        return true;
    }
};

// Owned by the application object.
THintTimer* Timer = nullptr;

} // namespace

// Passing a name makes QProxyStyle create a base style of its own, independent of the style object
// that setStyle then replaces.
THintStyle::THintStyle() : QProxyStyle(QApplication::style()->name()) {}

void THintStyle::Install(int HidePause) {
    if (!Timer) {
        QApplication::setStyle(new THintStyle());
        Timer = new THintTimer(qApp);
        qApp->installEventFilter(Timer);
    }
    Timer->HidePause = HidePause;
}

int THintStyle::styleHint(StyleHint Hint, const QStyleOption* Option, const QWidget* Widget,
                          QStyleHintReturn* Return) const {
    if (Hint == SH_ToolTip_WakeUpDelay)
        return ShortPause;
    return QProxyStyle::styleHint(Hint, Option, Widget, Return);
}
