// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "log/LogFilterIndex.h"
#include "log/LogLine.h"

#include <QAbstractTableModel>
#include <optional>

class TRamLog;

// The rows of a log grid as a Qt table model that reads the RAM log's lines in place: row r is
// the r-th line that passes the grid's verbosity filter, in log order; column 0 is the message,
// or, with the time or the date shown, column 0 the time text and column 1 the message. The
// text colour of a row is the line's own colour, or its level's when it has none.
//
// Refresh follows the log at once. Rows appended since are shown to the view only by Publish,
// so a burst of added lines costs the view one update; a log that was cleared, refiltered or
// swapped is shown at once, as the old rows no longer stand for the same lines.
class TLogGridModel final : public QAbstractTableModel {
    Q_OBJECT

public:
    explicit TLogGridModel(QObject* Parent = nullptr);

    void SetRamLog(TRamLog* Log);
    void SetColumns(bool ShowDate, bool ShowTime);
    void Refresh(TLogVerbLvl Verbosity);
    // True when rows were appended to the view.
    bool Publish();
    bool HasUnpublishedRows() const { return FPublished < FIndex.Count(); }

    // Lines of level Verbosity or higher, as last refreshed.
    int CountFor(TLogVerbLvl Verbosity) const { return FIndex.CountFor(Verbosity); }
    int FilteredCount() const { return FIndex.Count(); }
    // The index in the log of the line shown at Row, or -1.
    int LineAt(int Row) const { return FIndex.LineAt(Row); }
    // A copy of the line shown at Row, or none.
    std::optional<RLogLine> Line(int Row) const;
    // The text of a cell of row Row as drawn, also before the row reached the view.
    QString Text(int Row, int Column) const;

    // The text of a time cell: the short date when ShowDate, then, when ShowTime, a blank
    // and the time as hh:mm on the 24-hour clock.
    static QString TimeText(TDateTime Time, bool ShowDate, bool ShowTime);
    // The colour a line is drawn in (a COLORREF); a level beyond the seven has the default's.
    static qint32 LineColor(const RLogLine& Line);

    int rowCount(const QModelIndex& Parent = {}) const override;
    int columnCount(const QModelIndex& Parent = {}) const override;
    QVariant data(const QModelIndex& Index, int Role) const override;
    QVariant headerData(int Section, Qt::Orientation Orientation, int Role) const override;

private:
    TRamLog* FRamLog = nullptr;
    TLogFilterIndex FIndex;
    bool FShowDate = false;
    bool FShowTime = false;
    int FPublished = 0;
};
