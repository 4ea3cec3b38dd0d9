// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLineEdit>
#include <QWidget>
#include <functional>

class QToolButton;

// The edit box of TFloatSpinEdit: it refuses, with a beep, every typed
// character that cannot be part of a number (see TFloatSpinEdit).
class TMyEdit : public QLineEdit {
    Q_OBJECT

public:
    explicit TMyEdit(QWidget* Parent = nullptr);

    // Plays the warning sound for a refused key; tests replace it.
    std::function<void()> Beep;

protected:
    void keyPressEvent(QKeyEvent* Event) override;
};

// A spin box for a real number: an edit box with up and down arrows at its
// right edge. The value stays between MinValue and MaxValue (typing may leave
// them until focus leaves the control), steps by Increment, and shows at most
// Decimals digits after the regional decimal separator, without trailing
// zeros. Only the number alphabet can be typed: control characters, "+",
// "-", the digits and the regional decimal separator.
//
// Keys in the edit box: Up and Down step by Increment (ten steps with Shift
// or Ctrl); Page Up lowers and Page Down raises the value by ten steps; Home
// sets MaxValue and End MinValue. Focus entering the control selects the text.
// The edit box carries the name of a label whose buddy is the control.
class TFloatSpinEdit : public QWidget {
    Q_OBJECT
    Q_CLASSINFO("OwnParts", "true")

public:
    explicit TFloatSpinEdit(QWidget* Owner = nullptr);

    double Value() const { return FValue; }
    // Clamps, and when the value changes, shows it and fires OnChange.
    void SetValue(double NewValue);
    double MinValue() const { return FMinValue; }
    void SetMinValue(double Value) { FMinValue = Value; }
    double MaxValue() const { return FMaxValue; }
    void SetMaxValue(double Value) { FMaxValue = Value; }
    double Increment() const { return FIncrement; }
    void SetIncrement(double Value) { FIncrement = Value; }
    int Decimals() const { return FDecimals; }
    void SetDecimals(int Value) { FDecimals = Value; }

    QString ValueAsString() const { return ValueAsString(FDecimals); }
    QString ValueAsString(quint8 HowManyDecimals) const;

    // The hint of the text and of the arrows.
    QString Hint() const;
    void SetHint(const QString& Value);

    TMyEdit* EditBox() const { return FEditBox; }
    QToolButton* UpButton() const { return FUp; }
    QToolButton* DownButton() const { return FDown; }

    std::function<void(QObject* Sender)> OnChange;

    // Room for the widest value and the arrows, at the current font.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;
    void showEvent(QShowEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;

private:
    double Clamped(double Value) const;
    void Redisplay();
    void TextChanged(const QString& Text);
    bool KeyDown(const QKeyEvent* Event);
    void NameAfterLabel();

    double FValue = 0;
    double FMinValue = -10;
    double FMaxValue = 10;
    double FIncrement = 0.1;
    int FDecimals = 2;
    TMyEdit* FEditBox;
    QToolButton* FUp;
    QToolButton* FDown;
};
