// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QGroupBox>
#include <functional>

class QAction;
class QLineEdit;
class QPushButton;
class TVellFileList;

enum TInputType { itFile, itFolder };

// A framed box for the path of one file or one folder: an edit box with a
// browse button (also F4 in the box), and the buttons Create (makes the
// folder, or an empty file), "^" (shows the item in the file manager) and
// Apply (hidden unless asked for). While the user types, the box is light
// green when the file or folder exists and light red when it does not; Create
// and Apply are enabled only while the path passes validation. A linked file
// list follows the folder. Set the caption with SetCaption, which also names
// the edit box for assistive technology. Paths reach the system only as
// arguments.
class TVellPathEdit : public QGroupBox {
    Q_OBJECT
    Q_CLASSINFO("OwnParts", "true")

public:
    using TNotify = std::function<void(QObject* Sender)>;

    explicit TVellPathEdit(QWidget* Owner = nullptr);

    // The text; in folder mode, trimmed and ending in "/" (empty stays empty).
    QString Path() const;
    // In folder mode a "/" is appended to a non-empty value that lacks one.
    void SetPath(const QString& Value);

    TInputType InputType() const { return FInputType; }
    void SetInputType(TInputType Value);
    QString FileFilter() const { return FFileFilter; }
    void SetFileFilter(const QString& Value) { FFileFilter = Value; }
    QString OpenDlgTitle() const { return FOpenDlgTitle; }
    void SetOpenDlgTitle(const QString& Value) { FOpenDlgTitle = Value; }
    bool IsReadOnly() const;
    void SetIsReadOnly(bool Value);
    bool ShowCreateBtn() const { return FShowCreate; }
    void SetShowCreateBtn(bool Value);
    bool ShowOpenSrc() const { return FOpenSrc; }
    void SetShowOpenSrc(bool Value);
    // Stored only: the Apply button follows it at the next refresh.
    bool ShowApplyBtn() const { return FShowApply; }
    void SetShowApplyBtn(bool Value) { FShowApply = Value; }
    TVellFileList* FileListBox() const { return FFileList; }
    void SetFileListBox(TVellFileList* Value) { FFileList = Value; }
    void SetCaption(const QString& Value);
    // Enables the frame, the edit box and the Create button.
    void SetEnabled(bool Value);

    // Empty when the text passes the character, length and drive checks,
    // else why not.
    QString PathHasValidChars() const;
    // PathHasValidChars, and in folder mode also whether the folder exists.
    QString PathIsValid() const;
    // PathIsValid, shown in an error box when it is not empty.
    bool PathIsValidMsg() const;

    // The colour the edit box shows now.
    QColor PathColor() const;

    QLineEdit* Edit() const { return FEdit; }
    QAction* BrowseAction() const { return FBrowse; }
    QPushButton* ApplyButton() const { return FApply; }
    QPushButton* ExploreButton() const { return FExplore; }
    QPushButton* CreateButton() const { return FCreate; }

    // The actions behind the buttons.
    void Browse();
    void CreateItem();
    void Locate();
    void Apply();

    TNotify OnPressEnter;
    TNotify OnPathChanged;
    TNotify OnCreateFolder;
    TNotify OnApplyButton;

protected:
    void mousePressEvent(QMouseEvent* Event) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void Refresh();
    void UpdateColor();
    void ApplyInputTypeLook();
    void PressEnter();

    QLineEdit* FEdit;
    QAction* FBrowse;
    QPushButton* FApply;
    QPushButton* FExplore;
    QPushButton* FCreate;
    TVellFileList* FFileList = nullptr;
    TInputType FInputType = itFolder;
    QString FFileFilter;
    QString FOpenDlgTitle;
    bool FOpenSrc = true;
    bool FShowApply = false;
    bool FShowCreate = true;
};
