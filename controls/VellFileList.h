// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QListWidget>
#include <functional>

// The file list: the names of the files of one folder that match a mask, with
// the operations a program needs to drive it from code and the keyboard:
// select by position or by name, move the selection, invert or clear it,
// delete the current file with the Delete key (to the Trash, asking first),
// keep the selection by name when the folder is read again, and show the name
// of the item under the pointer as the hint.
//
// Changes made from code fire OnChange only; a change the user makes (mouse or
// keyboard) is a click: OnClick, then, when the current item differs from the
// last one the list reported, OnChangeEx and OnChange.
class TVellFileList : public QListWidget {
    Q_OBJECT

public:
    using TOnSelChanged = std::function<void(QObject* Sender, int& CurrentItem, int& PreviousItem)>;
    using TNotify = std::function<void(QObject* Sender)>;

    explicit TVellFileList(QWidget* Owner = nullptr);

    // The folder shown (ending in "/") and the mask, patterns separated by ";".
    QString Directory() const { return FDirectory; }
    void SetDirectory(const QString& Folder);
    // Points the list at Folder, as the path editor does.
    void ApplyFilePath(const QString& Folder) { SetDirectory(Folder); }
    QString Mask() const { return FMask; }
    void SetMask(const QString& Value);
    // Reads the folder again, keeping the selected file selected when it is still there.
    virtual void ReadFileNames();

    // The full path of the current item's file, empty when there is none.
    QString FileName() const;

    // Selects exactly that item and makes it current; fires OnChange. A
    // position outside the list fails an assertion.
    void SelectItem(int ItemPos);
    // Selects the first item named as the file-name part of ItemName
    // (ignoring case); nothing when it is already current or not listed.
    void SelectItem(const QString& ItemName);
    void SelectFirstItem();
    void SelectItemClick(int ItemPos);
    void SimulateClickCurItem();
    void SimulateClickCurItemForce();
    QString SelectedItem() const;
    int SelectionCount() const;
    void InvertSelection();
    void DeselectAll();
    bool MoveSelectionUp();
    bool MoveSelectionDwn();
    // Deletes the current file (to the Trash; DelShowConfirm asks first) and
    // removes its entry, then selects a neighbour. A file that stays (the
    // user said no, or the deletion failed) keeps its entry, with a warning.
    void DeleteCurrentFile();
    // Removes the selected entries from the list only, then selects a neighbour.
    void DeleteSelectedAndFocus();

    bool DelDeletesFile = true;
    bool DelShowConfirm = true;
    bool HintItemAuto = true;
    TOnSelChanged OnChangeEx;
    TNotify OnChange;
    TNotify OnClick;
    TNotify OnBeforeDelete;
    TNotify OnAfterDelete;

protected:
    // The change notification: OnChangeEx when the current item moved since
    // the last one, then records it and fires OnChange.
    virtual void Change();
    // The ordinary click: OnClick, then Change when the current item moved.
    void Click();
    void keyReleaseEvent(QKeyEvent* Event) override;
    void mouseMoveEvent(QMouseEvent* Event) override;

private:
    void UserMovedCurrent();
    void DeleteSelected();
    void RemoveEntry(int Index);
    void SelectNeighbour(int Index);

    QString FDirectory;
    QString FMask = "*";
    int FLastSelected = -1;
    bool FFromCode = false;
};
