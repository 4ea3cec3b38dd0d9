#pragma once

#include "app/CoreMonitor.h"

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

    // Shows the row; repaints and renames only when something changed.
    void SetView(const RCoreRowView& View, bool ShowClock, bool ShowTemp);
    // What the tests found, after the test time in red ("3 errors"), or empty.
    void SetStatus(const QString& Status);
    const QString& Status() const { return FStatus; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* Event) override;
    void changeEvent(QEvent* Event) override;

private:
    struct RColumns {
        int Tag, Bar, Clock, Temp, State, Gap;
    };
    // Measured when the font is set, not on every paint.
    RColumns Measure() const;
    void Rename();

    RColumns FColumns{};
    QString FTag;
    int FCoreKey = -1;
    double FLoad = -1; // below 0: unknown
    QString FLoadText, FClockText, FTempText, FStateText;
    QString FReadingsText, FStatus;
    bool FShowClock = false;
    bool FShowTemp = false;
};
