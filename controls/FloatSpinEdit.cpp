// SPDX-License-Identifier: GPL-3.0-or-later
#include "controls/FloatSpinEdit.h"

#include "controls/FloatFormat.h"
#include "platform/RegionalFormats.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QToolButton>
#include <cmath>

namespace {

// Runs a number field with two arrow buttons: FValue holds the number and the edit box shows its
// text. Typed keys must pass the alphabet test in TMyEdit, after which the text change is parsed
// into FValue. Arrow buttons and stepping keys go through SetValue, which clamps first. Both paths
// end in Redisplay, which rewrites the text and calls OnChange. A typed number may therefore lie
// outside the limits until focus leaves or it is stepped.
bool InAlphabet(QChar Ch) {
    const QString& separator = TRegionalFormats::Current().DecimalSeparator();
    return Ch.unicode() < 32 || Ch == '+' || Ch == '-' || (Ch >= '0' && Ch <= '9') ||
           (Ch.unicode() <= 255 && separator.contains(Ch));
}

QString Filtered(const QString& Text) {
    QString kept;
    for (const QChar ch : Text)
        if (InAlphabet(ch))
            kept += ch;
    return kept;
}

QToolButton* MakeArrow(QWidget* Parent, Qt::ArrowType Arrow) {
    auto* button = new QToolButton(Parent);
    button->setArrowType(Arrow);
    // Clicking an arrow leaves the focus in the edit box, so it triggers neither the clamping on
    // focus loss nor a new selection.
    button->setFocusPolicy(Qt::NoFocus);
    button->setAutoRepeat(true);
    return button;
}

constexpr int ArrowWidth = 17;

} // namespace

TMyEdit::TMyEdit(QWidget* Parent) : QLineEdit(Parent), Beep(&QApplication::beep) {}

void TMyEdit::keyPressEvent(QKeyEvent* Event) {
    const QString text = Event->text();
    // A key that carries no text skips the loop and goes straight to QLineEdit; Backspace and
    // Enter get there too, as their codes lie below 32.
    for (const QChar ch : text) {
        if (InAlphabet(ch))
            continue;
        if (Beep)
            Beep();
        Event->accept();
        return;
    }
    QLineEdit::keyPressEvent(Event);
}

TFloatSpinEdit::TFloatSpinEdit(QWidget* Owner)
    : QWidget(Owner), FEditBox(new TMyEdit(this)), FUp(MakeArrow(this, Qt::UpArrow)),
      FDown(MakeArrow(this, Qt::DownArrow)) {
    resize(75, 21);
    FEditBox->setText("0.0");
    setFocusProxy(FEditBox);
    setFocusPolicy(Qt::StrongFocus);
    FEditBox->installEventFilter(this);
    connect(FEditBox, &QLineEdit::textChanged, this, &TFloatSpinEdit::TextChanged);
    connect(FUp, &QToolButton::clicked, this,
            [this] { SetValue(std::min(FValue + FIncrement, FMaxValue)); });
    connect(FDown, &QToolButton::clicked, this,
            [this] { SetValue(std::max(FValue - FIncrement, FMinValue)); });
}

double TFloatSpinEdit::Clamped(double Value) const {
    // NaN compares false with both limits and would slip through, so it is tested by itself and
    // becomes the minimum.
    if (std::isnan(Value) || Value < FMinValue)
        return FMinValue;
    return Value > FMaxValue ? FMaxValue : Value;
}

void TFloatSpinEdit::SetValue(double NewValue) {
    const double value = Clamped(NewValue);
    // An unchanged value ends here, so OnChange is not called for it.
    if (value == FValue && !std::isnan(FValue))
        return;
    FValue = value;
    Redisplay();
}

QString TFloatSpinEdit::ValueAsString(quint8 HowManyDecimals) const {
    return FormatFloat(FValue, HowManyDecimals, TRegionalFormats::Current().DecimalSeparator());
}

void TFloatSpinEdit::Redisplay() {
    // Unblocked, setText would re-enter TextChanged, which would parse the rounded display text
    // back into FValue.
    const QSignalBlocker quiet(FEditBox);
    // setText moves the caret to the end; putting it back lets the user go on typing in the middle
    // of a number.
    const int caret = FEditBox->cursorPosition();
    FEditBox->setText(ValueAsString());
    FEditBox->setCursorPosition(caret);
    if (OnChange)
        OnChange(this);
}

void TFloatSpinEdit::TextChanged(const QString& Text) {
    const QString kept = Filtered(Text);
    // An empty field or a lone minus is a number still being typed, so FValue and the text stay as
    // they are.
    if (kept.isEmpty() || kept == "-")
        return;
    const double number = TRegionalFormats::Current().StrToFloat(Text).value_or(0);
    // Typing "2.0" on the way to "2.05" still equals 2, so the text is left alone; rewriting it
    // would drop the zero just typed.
    if (number == FValue)
        return;
    FValue = number; // clamped when focus leaves or the value is stepped
    Redisplay();
}

// Returning true consumes the key; false lets the edit box handle it as well. With Shift or Ctrl,
// an increment of 0.5 steps by 5.
bool TFloatSpinEdit::KeyDown(const QKeyEvent* Event) {
    const bool tenfold = Event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier);
    switch (Event->key()) {
    case Qt::Key_Up:
        SetValue(FValue + (tenfold ? 10 : 1) * FIncrement);
        return false;
    case Qt::Key_Down:
        SetValue(FValue - (tenfold ? 10 : 1) * FIncrement);
        return false;
    case Qt::Key_PageUp:
        SetValue(FValue - 10 * FIncrement);
        return false;
    case Qt::Key_PageDown:
        SetValue(FValue + 10 * FIncrement);
        return false;
    case Qt::Key_Home:
        SetValue(FMaxValue);
        return true;
    case Qt::Key_End:
        SetValue(FMinValue);
        return true;
    default:
        return false;
    }
}

bool TFloatSpinEdit::eventFilter(QObject* Watched, QEvent* Event) {
    if (Watched != FEditBox)
        return QWidget::eventFilter(Watched, Event);
    switch (Event->type()) {
    case QEvent::KeyPress:
        return KeyDown(static_cast<QKeyEvent*>(Event));
    case QEvent::FocusIn:
        FEditBox->selectAll();
        break;
    case QEvent::FocusOut:
        // With a maximum of 10, a typed 50 stays in FValue until this point, where SetValue brings
        // it down to 10 and redisplays it.
        if (Clamped(FValue) != FValue)
            SetValue(FValue);
        break;
    default:
        break;
    }
    return false;
}

QString TFloatSpinEdit::Hint() const {
    return FEditBox->toolTip();
}

void TFloatSpinEdit::SetHint(const QString& Value) {
    for (QWidget* part : {static_cast<QWidget*>(FEditBox), static_cast<QWidget*>(FUp),
                          static_cast<QWidget*>(FDown)})
        part->setToolTip(Value);
}

// Takes the accessible name from the sibling label whose buddy is this widget, without its '&'
// mnemonic marks; a name already set is kept. It runs on each show, since a label can be tied to
// the widget after construction.
void TFloatSpinEdit::NameAfterLabel() {
    if (!parentWidget() || !FEditBox->accessibleName().isEmpty())
        return;
    for (const QLabel* label : parentWidget()->findChildren<QLabel*>())
        if (label->buddy() == this)
            FEditBox->setAccessibleName(label->text().remove('&'));
}

void TFloatSpinEdit::showEvent(QShowEvent* Event) {
    QWidget::showEvent(Event);
    NameAfterLabel();
}

QSize TFloatSpinEdit::sizeHint() const {
    const QString widest = QString::number(FMaxValue, 'f', FDecimals);
    const QSize edit = FEditBox->minimumSizeHint();
    return {FEditBox->fontMetrics().horizontalAdvance(widest) + edit.width() + ArrowWidth,
            std::max(21, edit.height())};
}

void TFloatSpinEdit::resizeEvent(QResizeEvent* Event) {
    QWidget::resizeEvent(Event);
    const int half = height() / 2;
    FEditBox->setGeometry(0, 0, width() - ArrowWidth, height());
    FUp->setGeometry(width() - ArrowWidth, 0, ArrowWidth, half);
    // The lower arrow takes the odd pixel: a height of 21 splits into 10 and 11, leaving no gap.
    FDown->setGeometry(width() - ArrowWidth, half, ArrowWidth, height() - half);
}

#include "moc_FloatSpinEdit.cpp"
