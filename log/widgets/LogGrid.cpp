// SPDX-License-Identifier: GPL-3.0-or-later
#include "log/widgets/LogGrid.h"

#include "log/RamLog.h"
#include "log/RtfWriter.h"
#include "log/widgets/LogGridModel.h"
#include "log/widgets/LogVerbFilter.h"
#include "platform/Assert.h"
#include "platform/WholeFile.h"
#include "streams/EFCreateError.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QPainter>
#include <QScreen>
#include <QStyledItemDelegate>

namespace {

// Text starts this far right of and below a cell's corner.
constexpr int TextLeft = 5;
constexpr int TextTop = 2;
// Text beyond this many characters never fits a cell; it is not laid out at all, so a line
// of any length draws as fast as a short one.
constexpr qsizetype MaxDrawnChars = 2000;

// Draws a cell's text in the line's colour, selected or not, on the background the view
// prepared, clipped to the cell.
class TLogCellDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* Painter, const QStyleOptionViewItem& Option,
               const QModelIndex& Index) const override {
        const bool Selected = Option.state & QStyle::State_Selected;
        Painter->fillRect(Option.rect,
                          Selected ? Option.palette.highlight() : Option.palette.base());
        const QVariant Color = Index.data(Qt::ForegroundRole);
        Painter->save();
        Painter->setClipRect(Option.rect);
        Painter->setPen(Color.isValid() ? Color.value<QColor>() : Option.palette.text().color());
        const QRect Text = Option.rect.adjusted(TextLeft, TextTop, 0, 0);
        Painter->drawText(Text, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                          Index.data(Qt::DisplayRole).toString().left(MaxDrawnChars));
        Painter->restore();
    }
};

} // namespace

bool TLogGrid::SetClipboardText(const QString& Text) {
    QClipboard* Clipboard = QGuiApplication::clipboard();
    Clipboard->setText(Text);
    return Clipboard->text() == Text;
}

TLogGrid::TLogGrid(QWidget* Owner)
    : QTableView(Owner), FOwnRamLog(std::make_unique<TRamLog>(true, this, false)),
      FModel(new TLogGridModel(this)) {
    FRamLog = FOwnRamLog.get();
    FModel->SetRamLog(FRamLog);
    setModel(FModel);
    setItemDelegate(new TLogCellDelegate(this));
    setFrameShape(QFrame::NoFrame);
    setEditTriggers(NoEditTriggers);
    setSelectionBehavior(SelectRows);
    setSelectionMode(SingleSelection);
    setWordWrap(false);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(DefaultRowHeight);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setStretchLastSection(true);
    horizontalHeader()->setHighlightSections(false);
    FRepaint.setSingleShot(true);
    connect(&FRepaint, &QTimer::timeout, this, &TLogGrid::PublishRows);
    FSinceRepaint.start();
    setUpRows();
}

// An external log stays: the grid is only one of its observers' places.
TLogGrid::~TLogGrid() = default;

void TLogGrid::AssignExternalRamLog(TRamLog* ExternalLog) {
    Assert(ExternalLog != nullptr, "RamLog not assigned!!");
    FModel->SetRamLog(ExternalLog);
    FRamLog = ExternalLog;
    FOwnRamLog.reset();
    FRamLog->RegisterLogObserver(this);
}

void TLogGrid::Populate() {
    // A log fed from another thread calls here on that thread; the grid answers on its own.
    if (QThread::currentThread() != thread()) {
        QMetaObject::invokeMethod(
            this, [this] { Populate(); }, Qt::QueuedConnection);
        return;
    }
    setUpRows();
    if (AutoScroll)
        ScrollToEnd();
}

void TLogGrid::PopUpWindow() {
    if (QThread::currentThread() != thread()) {
        QMetaObject::invokeMethod(
            this, [this] { PopUpWindow(); }, Qt::QueuedConnection);
        return;
    }
    QWidget* Form = window();
    if (Form == this)
        return;
    if (Form->isHidden())
        Form->show();
    else if (Form->isMinimized())
        Form->showNormal();
    Form->raise();
    Form->activateWindow();
}

int TLogGrid::Count() const {
    return FModel->CountFor(FVerbosity);
}

void TLogGrid::Clear() {
    FRowCount = 1;
    Assert(FRamLog != nullptr, "RamLog not assigned!");
    FRamLog->Clear();
}

void TLogGrid::SetVerbosity(TLogVerbLvl Level) {
    FVerbosity = Level;
    FFilteredRowCount = Count();
    if (FVerbTrackBar && FVerbTrackBar->Verbosity() != Level)
        FVerbTrackBar->SetVerbosity(Level);
    if (OnVerbChanged)
        OnVerbChanged(this);
}

void TLogGrid::RegisterVerbFilter(TLogVerbFilter* TrackBar) {
    FVerbTrackBar = TrackBar;
}

void TLogGrid::SetShowTime(bool Value) {
    if (Value == FShowTime)
        return;
    FShowTime = Value;
    setUpRows();
}

void TLogGrid::SetShowDate(bool Value) {
    if (Value == FShowDate)
        return;
    FShowDate = Value;
    setUpRows();
}

// The filtered rows are counted once and kept, instead of counting them for every rebuild and
// scanning for every cell drawn; what the grid shows is the same.
void TLogGrid::setUpRows() {
    Assert(FRamLog != nullptr, "RamLog not assigned!!");
    FModel->Refresh(FVerbosity);
    FFilteredRowCount = FModel->FilteredCount();
    FRowCount = FFilteredRowCount + 1;
    FModel->SetColumns(FShowDate, FShowTime);
    ColumnLayout();
    ScheduleRepaint();
}

// New rows reach the view at most once a frame of the screen: right away when the last
// repaint is a frame old, else when the frame is over.
void TLogGrid::ScheduleRepaint() {
    if (!FModel->HasUnpublishedRows()) {
        viewport()->update();
        return;
    }
    if (FRepaint.isActive())
        return;
    const QScreen* Shown = screen();
    const qreal Rate = Shown && Shown->refreshRate() > 0 ? Shown->refreshRate() : 60.0;
    const auto FrameMs = static_cast<qint64>(1000.0 / Rate);
    FRepaint.start(static_cast<int>(std::max<qint64>(0, FrameMs - FSinceRepaint.elapsed())));
}

void TLogGrid::PublishRows() {
    FSinceRepaint.restart();
    if (FModel->Publish() && AutoScroll)
        ScrollToEnd();
}

void TLogGrid::ScrollToEnd() {
    if (FModel->rowCount() > 0)
        scrollToBottom();
}

void TLogGrid::ColumnLayout() {
    if (ColCount() == 1)
        return;
    const QString Sample =
        TLogGridModel::TimeText(ToTDateTime(QDateTime::currentDateTime()), FShowDate, FShowTime);
    const QFontMetrics Metrics(font());
    const int ByDigits = static_cast<int>(Sample.size()) * Metrics.horizontalAdvance(u'0') + 4;
    setColumnWidth(0, std::max(ByDigits, Metrics.horizontalAdvance(Sample) + 4));
}

void TLogGrid::resizeEvent(QResizeEvent* Event) {
    QTableView::resizeEvent(Event);
    ColumnLayout();
}

int TLogGrid::ColCount() const {
    return FShowDate || FShowTime ? 2 : 1;
}

int TLogGrid::Row() const {
    const QModelIndex Current = currentIndex();
    return Current.isValid() ? Current.row() + 1 : 0;
}

int TLogGrid::TopRow() const {
    const int Top = rowAt(0);
    return Top < 0 ? 0 : Top + 1;
}

QString TLogGrid::Cells(int Col, int Row) const {
    if (Row == 0)
        return FModel->headerData(Col, Qt::Horizontal, Qt::DisplayRole).toString();
    return FModel->Text(Row - 1, Col);
}

qint32 TLogGrid::RowColor(int Row) const {
    const std::optional<RLogLine> Line = FModel->Line(Row - 1);
    return Line ? TLogGridModel::LineColor(*Line) : -1;
}

void TLogGrid::CopyAll() {
    PutOnClipboard(FRamLog->GetAsText());
}

void TLogGrid::CopyCurLine() {
    PutOnClipboard(FRamLog->Lines->getItem(FModel->LineAt(Row() - 1))->Msg);
}

// A clipboard that another program holds may refuse a write for a moment.
void TLogGrid::PutOnClipboard(const QString& Text) {
    for (int Attempt = 1; !ClipboardAttempt(Text) && Attempt < ClipboardAttempts; ++Attempt)
        Pause(ClipboardPauseMs);
}

void TLogGrid::SaveAsRtf(const QString& FullPath) {
    QList<qint32> Colors;
    for (int Level = lvDebug; Level <= lvErrors; ++Level)
        Colors.append(VerbosityColor(static_cast<TLogVerbLvl>(Level)));
    TRtfWriter Writer(font().family(), qRound(font().pointSizeF() * 2), Colors);
    FRamLog->Lines->ForEachLine([&](const RLogLine& Line) {
        // A level beyond the seven (from a damaged file) takes the document's default colour.
        Writer.AddParagraph(Line.Msg, Line.Level <= lvErrors ? Line.Level : -1, Line.Bold);
    });
    const QString Reason = SaveWholeFile(FullPath, Writer.Document());
    if (!Reason.isEmpty())
        throw EFCreateError(FullPath, Reason);
}

#include "moc_LogGrid.cpp"
