// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "run/QuickPick.h"

#include <QObject>
#include <vector>

class QAction;
class QMenu;
class QWidget;
class TCoreRows;

// The quick picks of the processor group: a context menu on the group (the
// menu key or Shift+F10 on a box opens it too) and the same picks on keys
// while the keyboard is in the group. Each pick goes through TCoreRows, which
// ticks the boxes one by one.
class TQuickPicks final : public QObject {
    Q_OBJECT

public:
    TQuickPicks(QWidget* Group, TCoreRows* Rows);

    QMenu* Menu() const { return FMenu; }
    QAction* Action(TQuickPick Pick) const { return FActions[static_cast<std::size_t>(Pick)]; }

private:
    void EnableActions();

    TCoreRows* FRows;
    QMenu* FMenu;
    std::vector<QAction*> FActions; // by TQuickPick
};
