#pragma once

#include <QProxyStyle>

// The application's hint timing: a hint shows after a short pause and stays
// up HidePause milliseconds. Qt takes the pause from the style, so the
// application's style is wrapped in this one (a style sheet applied later
// still asks it); the stay is set on each hint when it is shown.
class THintStyle final : public QProxyStyle {
public:
    // The pause before a hint shows, in milliseconds.
    static constexpr int ShortPause = 40;

    // Wraps the application's current style and starts showing hints for
    // HidePause milliseconds; a second call only changes HidePause.
    static void Install(int HidePause);

    int styleHint(StyleHint Hint, const QStyleOption* Option, const QWidget* Widget,
                  QStyleHintReturn* Return) const override;

private:
    THintStyle();
};
