// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "log/ILogObserver.h"
#include "log/LogVerbLvl.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTableView>
#include <QThread>
#include <QTimer>
#include <functional>
#include <memory>

class TLogGridModel;
class TLogVerbFilter;
class TRamLog;

// A grid that shows a RAM log: a header ("Message", or "Time" and "Message" while the time or
// the date is shown) over one row per line that passes the verbosity filter, each drawn in its
// line's colour. It is the log's observer: the log asks it to rebuild after every change and,
// for warnings and errors while the log's ShowOnError is set, to bring its window up.
//
// Grid rows count as the log's own grid does: row 0 is the header, row r shows the (r-1)-th
// line that passes the filter, and RowCount is that number plus one. README.md beside this
// file maps the members onto Qt.
//
// A grid owns a private RAM log until AssignExternalRamLog gives it another one; whoever
// attaches an external log unregisters the grid from it before the grid is destroyed. Rows
// added to a shown log reach the screen at most once a frame, so adding never waits for a
// repaint.
class TLogGrid final : public QTableView, public ILogObserver {
    Q_OBJECT
    Q_PROPERTY(bool ShowTime READ ShowTime WRITE SetShowTime)
    Q_PROPERTY(bool ShowDate READ ShowDate WRITE SetShowDate)
    Q_PROPERTY(bool AutoScroll MEMBER AutoScroll)
    Q_PROPERTY(int Verbosity READ VerbosityOrdinal WRITE SetVerbosityOrdinal)

public:
    static constexpr int DefaultRowHeight = 22;
    // Clipboard writes are tried this often, this many milliseconds apart.
    static constexpr int ClipboardAttempts = 20;
    static constexpr int ClipboardPauseMs = 30;

    // One attempt to put a text on the clipboard and the pause between attempts; tests put
    // their own in place.
    static bool SetClipboardText(const QString& Text);
    static inline std::function<bool(const QString&)> ClipboardAttempt = SetClipboardText;
    static inline std::function<void(int)> Pause = [](int Ms) { QThread::msleep(Ms); };

    explicit TLogGrid(QWidget* Owner = nullptr);
    ~TLogGrid() override;

    // Shows ExternalLog instead of the grid's own log, which is freed. The caller follows
    // with Populate.
    void AssignExternalRamLog(TRamLog* ExternalLog);
    TRamLog* RamLog() const { return FRamLog; }

    // The log changed: recount the rows and, with AutoScroll, show the last line.
    void Populate() override;
    // Shows, restores and raises the window that holds the grid.
    void PopUpWindow() override;

    // The lines that pass the filter.
    int Count() const;
    // Empties the log shown, also an external one.
    void Clear();

    TLogVerbLvl Verbosity() const { return FVerbosity; }
    // Hides the lines below Level from the next Populate on, and moves a tied filter along.
    void SetVerbosity(TLogVerbLvl Level);
    bool ShowTime() const { return FShowTime; }
    void SetShowTime(bool Value);
    bool ShowDate() const { return FShowDate; }
    void SetShowDate(bool Value);
    bool AutoScroll = true;
    // Fired with the grid as sender after every change of Verbosity.
    std::function<void(QObject* Sender)> OnVerbChanged;

    // Every line, filtered out or not, as text; the message of the current row.
    void CopyAll();
    void CopyCurLine();
    // Every line as an RTF document, each paragraph in its level's colour and bold where the
    // line is. The file is replaced whole or not at all; a failure raises EFCreateError.
    void SaveAsRtf(const QString& FullPath);

    void RegisterVerbFilter(TLogVerbFilter* TrackBar);

    // The grid as its rows count: header included, the header fixed once lines follow it.
    int RowCount() const { return FRowCount; }
    int ColCount() const;
    int FixedRows() const { return RowCount() > 1 ? 1 : 0; }
    // The current row and the topmost row in view (0 when there is none).
    int Row() const;
    int TopRow() const;
    // The text of a cell as drawn (row 0 the header), and the colour (COLORREF) of a line row.
    QString Cells(int Col, int Row) const;
    qint32 RowColor(int Row) const;
    int ColWidth(int Col) const { return columnWidth(Col); }

protected:
    void resizeEvent(QResizeEvent* Event) override;

private:
    void setUpRows();
    void ColumnLayout();
    void ScrollToEnd();
    void PublishRows();
    void ScheduleRepaint();
    void PutOnClipboard(const QString& Text);
    int VerbosityOrdinal() const { return FVerbosity; }
    void SetVerbosityOrdinal(int Value) { SetVerbosity(static_cast<TLogVerbLvl>(Value)); }

    TLogVerbLvl FVerbosity = lvVerbose;
    bool FShowTime = false;
    bool FShowDate = false;
    TRamLog* FRamLog = nullptr;
    std::unique_ptr<TRamLog> FOwnRamLog;
    QPointer<TLogVerbFilter> FVerbTrackBar;
    int FFilteredRowCount = 0;
    int FRowCount = 1;
    TLogGridModel* FModel = nullptr;
    QTimer FRepaint;
    QElapsedTimer FSinceRepaint;
};
