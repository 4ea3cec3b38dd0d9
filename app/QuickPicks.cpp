// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/QuickPicks.h"

#include "app/CoreRows.h"

#include <QAction>
#include <QMenu>
#include <QWidget>

// Group becomes the Qt parent of this object, the menu and the actions, so they are deleted with
// it. Rows is only borrowed and must outlive the actions.
TQuickPicks::TQuickPicks(QWidget* Group, TCoreRows* Rows)
    : QObject(Group), FRows(Rows), FMenu(new QMenu(Group)) {
    // The entries must stand in the order of TQuickPick's values, counted from 0: FActions is
    // filled in this order, and Action and EnableActions index it by that value.
    const struct {
        TQuickPick Pick;
        const char* Caption;
        QKeySequence Keys;
    } picks[] = {
        {TQuickPick::qpAll, "Tick &all", Qt::CTRL | Qt::Key_A},
        {TQuickPick::qpNone, "Tick &none", Qt::CTRL | Qt::Key_D},
        {TQuickPick::qpOnePerCore, "&One thread per physical core", Qt::CTRL | Qt::Key_1},
        {TQuickPick::qpPerformance, "&Performance cores", Qt::CTRL | Qt::Key_P},
        {TQuickPick::qpEfficiency, "&Efficiency cores", Qt::CTRL | Qt::Key_E},
        {TQuickPick::qpInvert, "&Invert", Qt::CTRL | Qt::Key_I},
    };
    for (const auto& p : picks) {
        auto* action = new QAction(p.Caption, Group);
        action->setShortcut(p.Keys);
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        // Copied out because the lambda runs long after the table is gone.
        const TQuickPick pick = p.Pick;
        connect(action, &QAction::triggered, this, [this, pick] { FRows->ApplyPick(pick); });
        // A shortcut of this context works only through a widget that holds the action; the menu
        // entry alone would not catch keys typed in the group.
        Group->addAction(action);
        FMenu->addAction(action);
        FActions.push_back(action);
    }
    Group->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Group, &QWidget::customContextMenuRequested, this, [this, Group](const QPoint& at) {
        EnableActions();
        FMenu->popup(Group->mapToGlobal(at));
    });
    // Keys work only for the picks that apply; refreshed before each use.
    connect(FMenu, &QMenu::aboutToShow, this, &TQuickPicks::EnableActions);
}

void TQuickPicks::EnableActions() {
    for (std::size_t i = 0; i < FActions.size(); ++i)
        FActions[i]->setEnabled(FRows->PickAvailable(static_cast<TQuickPick>(i)));
}

#include "moc_QuickPicks.cpp"
