// SPDX-License-Identifier: GPL-3.0-or-later
#include "frame/HintTiming.h"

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

void THintTiming::Install(int HidePause) {
    if (!Timer) {
        Timer = new THintTimer(qApp);
        qApp->installEventFilter(Timer);
    }
    Timer->HidePause = HidePause;
}
