// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "run/CoreMonitor.h"

#include <QWidget>

// The readings beside one processor box, painted in columns: the physical
// core's tag, a load bar with its figure, the clock, the temperature and the
// test time (or why the processor cannot be used). A clock or temperature
// column the system gives nothing for is left out. Assistive technology reads
// the same as text: the widget is static text named with the readings.
class TCoreReadings final : public QWidget {
    Q_OBJECT

public:
    explicit TCoreReadings(QWidget* Parent = nullptr);

    // Shows the row; repaints only when something changed and the row is in
    // view. True when the readings as text changed.
    bool SetView(const RCoreRowView& View, bool ShowClock, bool ShowTemp);
    // What the tests found, after the test time in bold ("3 errors"), or empty.
    void SetStatus(const QString& Status);
    const QString& Status() const { return FStatus; }
    // The readings and the status as one line, as assistive technology reads them.
    QString ReadingsText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* Event) override;
    void changeEvent(QEvent* Event) override;

private:
    struct RColumns {
        int Tag, Bar, Clock, Temp, State, Gap;
    };
    // Where each column is painted now; a column left out is empty.
    struct RPlaces {
        QRect Tag, Bar, Clock, Temp, State;
    };
    // Measured when the font is set, not on every paint.
    RColumns Measure() const;
    RPlaces Places() const;
    // Tells assistive technology, when it listens, that the name changed.
    void Renamed();
    // The width of the bar's filled part, in pixels.
    int BarFill(double Load) const;

    RColumns FColumns{};
    QString FTag;
    int FCoreKey = -1;
    int FFill = 0;
    QString FLoadText, FClockText, FTempText, FStateText, FStatus;
    bool FRunning = false; // of a usable row
    bool FShowClock = false;
    bool FShowTemp = false;
};
