// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "controls/VellSpinEdit.h"

#include <QFrame>

class QLabel;

// A borderless strip that reads as a sentence: a label, a spin edit and a
// second label ("Load [100] %"), as wide as its contents. The spin edit is
// named after the front label for assistive technology, and the end label
// describes it. Its children are its own parts, not controls of the form.
class TVellSpinEditSplit : public QFrame {
    Q_OBJECT
    Q_CLASSINFO("OwnParts", "true")

public:
    explicit TVellSpinEditSplit(QWidget* Owner = nullptr);

    int Value() const;
    void SetValue(int Value);
    QString Caption1() const;
    void SetCaption1(const QString& Value);
    QString Caption2() const;
    void SetCaption2(const QString& Value);
    // The spin edit itself: its limits and increment.
    TVellSpinEdit* Spin() const { return FSpin; }

    // Places the children from the left and fits the strip's width to them.
    void FitToContents();
    // The size FitToContents gave the strip, for layouts.
    QSize sizeHint() const override { return FFitted; }
    QSize minimumSizeHint() const override { return FFitted; }

protected:
    void changeEvent(QEvent* Event) override;

private:
    void Describe();

    QLabel* FLabelFront;
    TVellSpinEdit* FSpin;
    QLabel* FLabelEnd;
    QSize FFitted;
};
