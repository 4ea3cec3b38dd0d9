// SPDX-License-Identifier: GPL-3.0-or-later
#include "log/widgets/LogGridModel.h"

#include "log/RamLog.h"
#include "platform/RegionalFormats.h"

#include <QColor>

namespace {

// Turns a log into table rows in two stages: Refresh brings the filter index up to date, and
// Publish announces appended rows to the view. FPublished is the row count the view knows, so it
// may lag behind FIndex.Count() between the two calls. Cell text and colour are fetched through
// Line, which maps a row to a log index and copies that line.
QColor FromColorRef(qint32 Color) {
    return QColor(Color & 0xFF, (Color >> 8) & 0xFF, (Color >> 16) & 0xFF);
}

} // namespace

TLogGridModel::TLogGridModel(QObject* Parent) : QAbstractTableModel(Parent) {}

// The index goes with the old log, since its positions mean nothing in the new one; the model then
// has no rows until the next Refresh.
void TLogGridModel::SetRamLog(TRamLog* Log) {
    beginResetModel();
    FRamLog = Log;
    FIndex = TLogFilterIndex();
    FPublished = 0;
    endResetModel();
}

void TLogGridModel::SetColumns(bool ShowDate, bool ShowTime) {
    // The grid calls this on every rebuild, and a needless model reset would cost the view its
    // selection.
    if (ShowDate == FShowDate && ShowTime == FShowTime)
        return;
    beginResetModel();
    FShowDate = ShowDate;
    FShowTime = ShowTime;
    endResetModel();
}

void TLogGridModel::Refresh(TLogVerbLvl Verbosity) {
    if (!FRamLog)
        return;
    FIndex.Sync(*FRamLog->Lines);
    FIndex.Filter(Verbosity);
    // Pure appends stay pending for Publish; any other change resets the model and publishes the
    // new count at once.
    if (FIndex.Appended() && FPublished <= FIndex.Count())
        return;
    beginResetModel();
    FPublished = FIndex.Count();
    endResetModel();
}

bool TLogGridModel::Publish() {
    if (!HasUnpublishedRows())
        return false;
    // Qt takes an inclusive range: with 10 rows published and 13 in the index, rows 10 to 12 are
    // inserted.
    beginInsertRows({}, FPublished, FIndex.Count() - 1);
    FPublished = FIndex.Count();
    endInsertRows();
    return true;
}

std::optional<RLogLine> TLogGridModel::Line(int Row) const {
    const int Index = FIndex.LineAt(Row);
    if (!FRamLog || Index < 0)
        return std::nullopt;
    return FRamLog->Lines->ItemCopy(Index);
}

QString TLogGridModel::Text(int Row, int Column) const {
    const std::optional<RLogLine> L = Line(Row);
    if (!L)
        return {};
    if (columnCount() == 2 && Column == 0)
        return TimeText(L->Time, FShowDate, FShowTime);
    return L->Msg;
}

QString TLogGridModel::TimeText(TDateTime Time, bool ShowDate, bool ShowTime) {
    const QDateTime When = FromTDateTime(Time);
    QString Text;
    if (ShowDate)
        Text = TRegionalFormats::Current().DateToStr(When.date());
    // The blank is added even without a date, so five past two in the afternoon alone gives "
    // 14:05".
    if (ShowTime)
        Text += u' ' + When.time().toString(QStringLiteral("HH:mm"));
    return Text;
}

qint32 TLogGridModel::LineColor(const RLogLine& Line) {
    // -1 marks a line without a colour of its own.
    if (Line.Color != -1)
        return Line.Color;
    return Line.Level <= lvErrors ? VerbosityColor(Line.Level) : VerbosityColor(lvInfos);
}

int TLogGridModel::rowCount(const QModelIndex& Parent) const {
    return Parent.isValid() ? 0 : FPublished;
}

int TLogGridModel::columnCount(const QModelIndex& Parent) const {
    if (Parent.isValid())
        return 0;
    return FShowDate || FShowTime ? 2 : 1;
}

QVariant TLogGridModel::data(const QModelIndex& Index, int Role) const {
    if (Role == Qt::DisplayRole)
        return Text(Index.row(), Index.column());
    if (Role != Qt::ForegroundRole)
        return {};
    const std::optional<RLogLine> L = Line(Index.row());
    return L ? QVariant(FromColorRef(LineColor(*L))) : QVariant();
}

QVariant TLogGridModel::headerData(int Section, Qt::Orientation Orientation, int Role) const {
    if (Role != Qt::DisplayRole || Orientation != Qt::Horizontal)
        return {};
    if (columnCount() == 2 && Section == 0)
        return QStringLiteral("Time");
    return QStringLiteral("Message");
}

#include "moc_LogGridModel.cpp"
