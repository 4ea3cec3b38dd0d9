#pragma once

#include "app/CoreMonitor.h"

#include <QWidget>

class QLabel;
class TCoreReadings;
class TVellCheckBox;

// One row of the processor group: a processor's box (or, for a processor
// without one, its name) and its readings beside it. A row that cannot be
// used is greyed and its box cannot be ticked; the hint says why.
class TCoreRow final : public QWidget {
    Q_OBJECT

public:
    // A row around Box, which it takes as its child.
    TCoreRow(TVellCheckBox* Box, QWidget* Parent);
    // A row without a box.
    TCoreRow(const QString& Caption, QWidget* Parent);

    void SetView(const RCoreRowView& View, bool ShowClock, bool ShowTemp);

    TVellCheckBox* Box() const { return FBox; }
    TCoreReadings* Readings() const { return FReadings; }

private:
    void Build(QWidget* Lead);

    TVellCheckBox* FBox = nullptr;
    QLabel* FCaption = nullptr;
    TCoreReadings* FReadings = nullptr;
    QString FHint;
};
