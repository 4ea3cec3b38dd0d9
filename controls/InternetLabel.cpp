// SPDX-License-Identifier: GPL-3.0-or-later
#include "controls/InternetLabel.h"

#include "system/Shell.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <utility>

// Makes a label act as a link whose colour shows its state. A left click completed on the label,
// or Enter or Space, ends in Click, which emits clicked and then runs Visit; Visit asks
// DoLinkActivating, hands FLink to ShellOpen and stores the outcome through SetVisited. FVisited
// and FMouseOver decide which of the three colours is due, and a colour setter repaints only when
// its own colour is due.
TInternetLabel::TInternetLabel(QWidget* Owner) : QLabel(Owner) {
    setCursor(Qt::PointingHandCursor);
    // A plain QLabel takes no focus, and without it Enter and Space would not reach keyPressEvent.
    setFocusPolicy(Qt::StrongFocus);
    SetFontColor(FNVisitedCl);
    SetUnderline(false);
}

void TInternetLabel::SetLink(const QString& Value) {
    FLink = Value;
    // LinkHint has to be on before the link is set, as the hint is written only here.
    if (FAutoHint)
        setToolTip(Value);
}

void TInternetLabel::SetVisited(bool Value) {
    FVisited = Value;
    // Applied even under the pointer, so a click shows the visited colour at once.
    SetFontColor(Value ? FVisitedCl : FNVisitedCl);
}

void TInternetLabel::SetVisitedColor(const QColor& Value) {
    FVisitedCl = Value;
    if (FVisited && !FMouseOver)
        SetFontColor(Value);
}

void TInternetLabel::SetNotVisitedColor(const QColor& Value) {
    FNVisitedCl = Value;
    if (!FVisited && !FMouseOver)
        SetFontColor(Value);
}

void TInternetLabel::SetOverColor(const QColor& Value) {
    FOverCl = Value;
    if (FMouseOver)
        SetFontColor(Value);
}

QColor TInternetLabel::FontColor() const {
    return palette().color(QPalette::WindowText);
}

bool TInternetLabel::DoLinkActivating() {
    bool canActivate = !FLink.isEmpty();
    if (OnLinkActivating)
        OnLinkActivating(this, canActivate);
    return canActivate;
}

void TInternetLabel::Visit() {
    if (!DoLinkActivating())
        return;
    // A result of 32 or less counts as failure and clears Visited, even for a link opened before.
    SetVisited(ShellOpen(FLink, QString(), QString()) > 32);
}

void TInternetLabel::enterEvent(QEnterEvent* Event) {
    QLabel::enterEvent(Event);
    FMouseOver = true;
    SetFontColor(FOverCl);
    SetUnderline(true);
    if (OnMouseEnter)
        OnMouseEnter(this);
}

void TInternetLabel::leaveEvent(QEvent* Event) {
    QLabel::leaveEvent(Event);
    FMouseOver = false;
    SetUnderline(false);
    SetFontColor(FVisited ? FVisitedCl : FNVisitedCl);
    if (OnMouseLeave)
        OnMouseLeave(this);
}

void TInternetLabel::mousePressEvent(QMouseEvent* Event) {
    QLabel::mousePressEvent(Event);
    FPressed = Event->button() == Qt::LeftButton;
}

void TInternetLabel::mouseReleaseEvent(QMouseEvent* Event) {
    QLabel::mouseReleaseEvent(Event);
    // Every release clears the flag, so dragging off the label before letting go cancels the
    // click.
    const bool pressed = std::exchange(FPressed, false);
    if (pressed && Event->button() == Qt::LeftButton &&
        rect().contains(Event->position().toPoint()))
        Click();
}

void TInternetLabel::keyPressEvent(QKeyEvent* Event) {
    if (Event->key() != Qt::Key_Return && Event->key() != Qt::Key_Enter &&
        Event->key() != Qt::Key_Space)
        return QLabel::keyPressEvent(Event);
    Click();
}

void TInternetLabel::Click() {
    emit clicked();
    Visit();
}

void TInternetLabel::SetFontColor(const QColor& Color) {
    QPalette colors = palette();
    // FontColor reads the colour back from the palette, so the style sheet alone would not do.
    colors.setColor(QPalette::WindowText, Color);
    setPalette(colors);
    // A style sheet of the application would win over the palette; one of the
    // label's own wins over that.
    setStyleSheet(QString("color: %1;").arg(Color.name()));
}

void TInternetLabel::SetUnderline(bool On) {
    QFont face = font();
    face.setUnderline(On);
    setFont(face);
}

#include "moc_InternetLabel.cpp"
