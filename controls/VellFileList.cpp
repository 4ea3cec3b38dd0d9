// SPDX-License-Identifier: GPL-3.0-or-later
#include "controls/VellFileList.h"

#include "platform/Assert.h"
#include "system/Files.h"
#include "system/MessageBoxes.h"

#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QToolTip>

namespace {

// Runs an operation of the list's own as code, not as the user's doing.
class TFromCode final {
public:
    // Remembers the old value instead of assuming false: SelectItem calls DeselectAll with the
    // flag already up, and the inner guard must leave it up when it ends.
    explicit TFromCode(bool& Flag) : FFlag(Flag), FWas(Flag) { FFlag = true; }
    ~TFromCode() { FFlag = FWas; }
    TFromCode(const TFromCode&) = delete;
    TFromCode& operator=(const TFromCode&) = delete;

private:
    bool& FFlag;
    bool FWas;
};

bool SameText(const QString& A, const QString& B) {
    return A.compare(B, Qt::CaseInsensitive) == 0;
}

} // namespace

TVellFileList::TVellFileList(QWidget* Owner) : QListWidget(Owner) {
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Without tracking, mouseMoveEvent would run only while a button is held, and the hint could
    // not follow the pointer.
    setMouseTracking(true);
    setToolTip("Press the \"Delete\" key to delete the selected file from disk.");
    // The base signals every move of the current row alike. The list's own operations raise
    // FFromCode through TFromCode, so a move that arrives with the flag down is taken as the
    // user's and handled as a click.
    connect(this, &QListWidget::currentRowChanged, this, [this] {
        if (!FFromCode)
            UserMovedCurrent();
    });
}

void TVellFileList::SetDirectory(const QString& Folder) {
    // FileName joins this and the entry's text directly, so the folder has to end in its
    // separator.
    FDirectory = Folder.isEmpty() ? QString() : Trail(QFileInfo(Folder).absoluteFilePath());
    ReadFileNames();
}

void TVellFileList::SetMask(const QString& Value) {
    FMask = Value.isEmpty() ? "*" : Value;
    ReadFileNames();
}

void TVellFileList::ReadFileNames() {
    // Taken before clear, which drops the current item and its name.
    const QString selected = SelectedItem();
    {
        const TFromCode code(FFromCode);
        clear();
        // The rows are numbered anew, so the last reported one means nothing now; with -1 the next
        // click on any row counts as a change.
        FLastSelected = -1;
        // QDir would take an empty path for the working folder of the program, so without a folder
        // the list stays empty. A mask such as "*.txt;*.log" is split into two patterns, and a
        // file matching either is listed.
        if (!FDirectory.isEmpty())
            addItems(QDir(FDirectory)
                         .entryList(FMask.split(';', Qt::SkipEmptyParts),
                                    QDir::Files | QDir::Hidden, QDir::Name | QDir::IgnoreCase));
    }
    if (!selected.isEmpty())
        SelectItem(selected);
}

QString TVellFileList::FileName() const {
    const QListWidgetItem* item = currentItem();
    return item ? FDirectory + item->text() : QString();
}

void TVellFileList::SelectItem(int ItemPos) {
    Assert(ItemPos >= 0, "Assertion failure");
    Assert(ItemPos < count(), "TVellFileList.SelectItem ItemPos< Count");
    {
        const TFromCode code(FFromCode);
        DeselectAll();
        setCurrentRow(ItemPos, QItemSelectionModel::ClearAndSelect);
    }
    // Fired after the guard has ended, and also when the row was already current. FLastSelected is
    // not updated here, so a later Click can still report this row through OnChangeEx.
    if (OnChange)
        OnChange(this);
}

void TVellFileList::SelectItem(const QString& ItemName) {
    if (count() == 0)
        return;
    const QString name = QFileInfo(ItemName).fileName();
    if (SameText(SelectedItem(), name))
        return;
    for (int i = 0; i < count(); ++i)
        if (SameText(item(i)->text(), name)) {
            SelectItem(i);
            return;
        }
}

void TVellFileList::SelectFirstItem() {
    if (count() > 0)
        SelectItem(0);
}

void TVellFileList::SelectItemClick(int ItemPos) {
    if (count() == 0)
        return;
    // For a row other than FLastSelected the handlers run in the order OnChange, OnClick,
    // OnChangeEx, OnChange: the first comes from SelectItem, the rest from Click.
    SelectItem(ItemPos);
    Click();
}

void TVellFileList::SimulateClickCurItem() {
    if (currentRow() >= 0)
        Click();
}

void TVellFileList::SimulateClickCurItemForce() {
    if (count() == 0)
        return;
    // A current row that is not selected, as after DeselectAll, also gives way to the first item.
    if (SelectionCount() == 0)
        SelectItem(0);
    Click();
}

QString TVellFileList::SelectedItem() const {
    const QListWidgetItem* item = currentItem();
    return item ? item->text() : QString();
}

int TVellFileList::SelectionCount() const {
    return int(selectedItems().size());
}

void TVellFileList::InvertSelection() {
    const TFromCode code(FFromCode);
    for (int i = 0; i < count(); ++i)
        item(i)->setSelected(!item(i)->isSelected());
}

void TVellFileList::DeselectAll() {
    const TFromCode code(FFromCode);
    clearSelection();
}

bool TVellFileList::MoveSelectionUp() {
    const bool moves = count() > 0 && currentRow() >= 1;
    if (!moves)
        return false;
    int previous = currentRow();
    // SelectItem fires OnChange before OnChangeEx follows below, the reverse of the order in
    // Change.
    SelectItem(previous - 1);
    int current = currentRow();
    if (OnChangeEx)
        OnChangeEx(this, current, previous);
    return true;
}

bool TVellFileList::MoveSelectionDwn() {
    // With no current item currentRow is -1, so in a list of three -1 < 2 holds and the move goes
    // to row 0.
    const bool moves = count() > 0 && currentRow() < count() - 1;
    if (!moves)
        return false;
    int previous = currentRow();
    SelectItem(previous + 1);
    int current = currentRow();
    if (OnChangeEx)
        OnChangeEx(this, current, previous);
    return true;
}

void TVellFileList::Change() {
    int current = currentRow();
    if (count() > 0 && current != FLastSelected && OnChangeEx)
        OnChangeEx(this, current, FLastSelected);
    // Read again, since an OnChangeEx handler may have moved the row; this also replaces whatever
    // it wrote into FLastSelected through the reference.
    FLastSelected = currentRow();
    if (OnChange)
        OnChange(this);
}

void TVellFileList::Click() {
    if (OnClick)
        OnClick(this);
    if (currentRow() != FLastSelected)
        Change();
}

void TVellFileList::UserMovedCurrent() {
    Click();
}

void TVellFileList::keyReleaseEvent(QKeyEvent* Event) {
    // A held key can send repeated releases; skipping them keeps one press to one file.
    if (Event->key() == Qt::Key_Delete && !Event->isAutoRepeat() && DelDeletesFile)
        DeleteCurrentFile();
    QListWidget::keyReleaseEvent(Event);
}

void TVellFileList::DeleteCurrentFile() {
    if (count() == 0)
        return;
    const QString file = FileName();
    if (!FileExistsMsg(file))
        return;
    const int index = currentRow();
    if (OnBeforeDelete)
        OnBeforeDelete(this);
    // A file the user chose to keep, or that could not go, keeps its entry:
    // the list shows what is on disk.
    if (RecycleItem(file, true, DelShowConfirm, false)) {
        // Only the current item's file went: only its entry goes, whatever
        // else the user selected.
        RemoveEntry(index);
        // Fires neither OnChange nor OnClick, so OnAfterDelete is what tells the owner that the
        // current item is another one.
        SelectNeighbour(index);
    } else
        MsgBoxWarning("File not deleted.\r\n" + file);
    if (OnAfterDelete)
        OnAfterDelete(this);
}

void TVellFileList::DeleteSelectedAndFocus() {
    if (count() == 0)
        return;
    const int index = currentRow();
    DeleteSelected();
    SelectNeighbour(index);
}

void TVellFileList::DeleteSelected() {
    const TFromCode code(FFromCode);
    // Deleting a QListWidgetItem also takes it out of its list.
    qDeleteAll(selectedItems());
}

void TVellFileList::RemoveEntry(int Index) {
    const TFromCode code(FFromCode);
    // takeItem hands the entry over to the caller, which has to delete it.
    delete takeItem(Index);
}

void TVellFileList::SelectNeighbour(int Index) {
    const TFromCode code(FFromCode);
    // Picks the entry that moved up into the freed row, or else the new last one: after row 4 of
    // five entries goes, min(4, 3) gives 3. An emptied list gives -1, and nothing is selected.
    const int index = std::min(Index, count() - 1);
    if (index < 0)
        return;
    setCurrentRow(index, QItemSelectionModel::ClearAndSelect);
}

void TVellFileList::mouseMoveEvent(QMouseEvent* Event) {
    QListWidget::mouseMoveEvent(Event);
    if (!HintItemAuto || count() == 0)
        return;
    const QListWidgetItem* under = itemAt(Event->position().toPoint());
    // Comparing first keeps a shown hint in place while the pointer stays on one item; on another
    // item the old hint is hidden so that the new name can come up.
    if (under && under->text() != toolTip()) {
        setToolTip(under->text());
        QToolTip::hideText();
    } else if (!under && !toolTip().isEmpty()) {
        QToolTip::hideText();
    }
}

#include "moc_VellFileList.cpp"
