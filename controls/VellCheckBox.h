// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCheckBox>

// A check box that can size its width to its caption. Auto-sizing is off after
// construction and switches itself on at the first caption change, so a box
// created in code keeps its width for its first caption; later caption or font
// changes then size it to the caption plus the check mark.
class TVellCheckBox : public QCheckBox {
    Q_OBJECT

public:
    explicit TVellCheckBox(QWidget* Owner = nullptr);

    bool AutoSize() const { return FAutoSize; }
    void SetAutoSize(bool Value);

    // Sets the caption, repaints and applies the width rule.
    void SetCaption(const QString& Caption);

    // With auto-sizing on, the width becomes the caption's width + 21 (check
    // mark and gap) + 4 (slack). Either way auto-sizing is on afterwards.
    void AdjustWidth();

    // A number the owner gives the box; the main window stores the processor in it.
    int Tag = 0;

protected:
    void changeEvent(QEvent* Event) override;

private:
    bool FAutoSize = false;
};
