// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QSpinBox>
#include <functional>

// The integer spin edit the library's spin controls build on. Its limits are
// MinValue and MaxValue, with no limits at all when the two are equal (both
// 0 by default). Typing may leave the limits until focus leaves the box;
// setting Value, stepping and leaving the box bring the value back inside.
// Every change of the value runs Change, which fires OnChange.
class TSpinEdit : public QSpinBox {
    Q_OBJECT

public:
    explicit TSpinEdit(QWidget* Owner = nullptr);

    int MinValue() const { return FMinValue; }
    void SetMinValue(int Value) { FMinValue = Value; }
    int MaxValue() const { return FMaxValue; }
    void SetMaxValue(int Value) { FMaxValue = Value; }
    int Increment() const { return singleStep(); }
    void SetIncrement(int Value) { setSingleStep(Value); }

    int Value() const { return value(); }
    void SetValue(int NewValue);

    void stepBy(int Steps) override;

    std::function<void(QObject* Sender)> OnChange;

protected:
    // Runs on every change of the value; fires OnChange.
    virtual void Change();
    void focusOutEvent(QFocusEvent* Event) override;

private:
    int Clamped(qint64 Value) const;

    int FMinValue = 0;
    int FMaxValue = 0;
};
