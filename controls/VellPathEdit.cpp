// SPDX-License-Identifier: GPL-3.0-or-later
#include "controls/VellPathEdit.h"

#include "controls/VellFileList.h"
#include "system/Files.h"
#include "system/IFileDialogs.h"
#include "system/MessageBoxes.h"
#include "system/Shell.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>

namespace {

// Edits the path of a file or folder and colours the box by whether it exists on disk. The text of
// FEdit is the path itself; typing, Browse and SetPath all change that text, and textChanged then
// runs Refresh, which recolours, enables Create and Apply, calls OnPathChanged and points the
// linked file list. PathHasValidChars judges the text, PathIsValid adds the existence of a folder,
// and both return the objection, empty when there is none. FInputType chooses between the rules
// for files and folders.
const QColor Exists(204, 255, 204);
const QColor Missing(255, 208, 208);
constexpr int MaxPath = 248;
// A colon is an ordinary character in Linux names.
const QString FileNameChars = "\"*/<>?\\|";

QPushButton* MakeButton(QWidget* Parent, const QString& Name, const QString& Caption,
                        const QString& Hint, int Width) {
    auto* button = new QPushButton(Caption, Parent);
    button->setObjectName(Name);
    button->setToolTip(Hint);
    button->setFixedWidth(Width);
    return button;
}

bool HasCharIn(const QString& Text, const QString& Forbidden) {
    // Control characters (below 32) are refused whatever Forbidden holds, so a call with an empty
    // Forbidden tests for them alone.
    for (const QChar ch : Text)
        if (ch.unicode() < 32 || Forbidden.contains(ch))
            return true;
    return false;
}

QIcon FolderIcon() {
    const QStyle* style = QApplication::style();
    QIcon icon;
    icon.addPixmap(style->standardPixmap(QStyle::SP_DirClosedIcon), QIcon::Normal);
    icon.addPixmap(style->standardPixmap(QStyle::SP_DirOpenIcon), QIcon::Active);
    return icon;
}

} // namespace

TVellPathEdit::TVellPathEdit(QWidget* Owner)
    : QGroupBox(Owner), FEdit(new QLineEdit(this)), FBrowse(new QAction(FolderIcon(), "", FEdit)),
      FApply(MakeButton(this, "ButtonApply", "Apply", "Apply changes", 48)),
      FExplore(MakeButton(this, "ButtonExplore", "^", "Locate this file/folder in the file manager",
                          28)),
      FCreate(MakeButton(this, "ButtonCreate", "Create", "Create folder", 48)) {
    resize(350, 41);
    FEdit->setObjectName("PathEdit");
    FEdit->installEventFilter(this);
    FEdit->addAction(FBrowse, QLineEdit::TrailingPosition);
    FBrowse->setShortcut(Qt::Key_F4);
    // F4 works only while FEdit has the focus, so several path boxes in one window do not compete
    // for the key.
    FBrowse->setShortcutContext(Qt::WidgetShortcut);
    FApply->hide();
    FApply->setEnabled(false);
    FCreate->setEnabled(false);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(3, 2, 1, 1);
    row->setSpacing(1);
    row->addWidget(FEdit, 1);
    for (QPushButton* button : {FCreate, FExplore, FApply})
        row->addWidget(button);
    // Tab goes to Apply first, although the row shows it last.
    setTabOrder(FEdit, FApply);
    setTabOrder(FApply, FExplore);
    setTabOrder(FExplore, FCreate);
    connect(FEdit, &QLineEdit::textChanged, this, &TVellPathEdit::Refresh);
    connect(FEdit, &QLineEdit::returnPressed, this, &TVellPathEdit::PressEnter);
    connect(FBrowse, &QAction::triggered, this, &TVellPathEdit::Browse);
    connect(FCreate, &QPushButton::clicked, this, &TVellPathEdit::CreateItem);
    connect(FExplore, &QPushButton::clicked, this, &TVellPathEdit::Locate);
    connect(FApply, &QPushButton::clicked, this, &TVellPathEdit::Apply);
    // Uses the edit box, the action and the Explore button, so it comes after they are set up.
    ApplyInputTypeLook();
}

QString TVellPathEdit::Path() const {
    QString text = FEdit->text();
    // Blanks can belong to a file name, so it is returned as typed. A folder is trimmed and closed
    // with a separator: " /data/music " becomes "/data/music/".
    if (FInputType == itFile || text.isEmpty())
        return text;
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? QString() : Trail(trimmed);
}

void TVellPathEdit::SetPath(const QString& Value) {
    // QLineEdit signals only a real change, so setting the same text again does not run Refresh.
    FEdit->setText(FInputType == itFolder ? Trail(Value) : Value);
}

void TVellPathEdit::SetInputType(TInputType Value) {
    FInputType = Value;
    ApplyInputTypeLook();
}

bool TVellPathEdit::IsReadOnly() const {
    return FEdit->isReadOnly();
}

void TVellPathEdit::SetIsReadOnly(bool Value) {
    FEdit->setReadOnly(Value);
}

void TVellPathEdit::SetShowCreateBtn(bool Value) {
    FShowCreate = Value;
    FCreate->setVisible(Value);
}

void TVellPathEdit::SetShowOpenSrc(bool Value) {
    FOpenSrc = Value;
    FExplore->setVisible(Value);
}

void TVellPathEdit::SetEnabled(bool Value) {
    setEnabled(Value);
    FEdit->setEnabled(Value);
    FCreate->setEnabled(Value);
}

QString TVellPathEdit::PathHasValidChars() const {
    const QString text = FEdit->text();
    if (text.isEmpty())
        return "The path is empty!";
    // The length is taken with the closing separator, for a file too: 248 characters without one
    // count as 249 and are refused.
    if (Trail(text).size() > MaxPath)
        return "Path is too long: \r\n" + text;
    // Only the name is tested: "/tmp/a*b.txt" is refused for the asterisk in "a*b.txt". Without a
    // slash lastIndexOf gives -1, and mid(0) takes the whole text.
    if (FInputType == itFile && HasCharIn(text.mid(text.lastIndexOf('/') + 1), FileNameChars))
        return "The path has invalid characters!";
    // Without a folder the file would land wherever the program was started.
    if (FInputType == itFile && !text.contains('/'))
        return "No folder in the path! Type the full path of the file, with its folder.";
    if (FInputType == itFolder && (!HasValidPathChars(text) || HasCharIn(text, QString())))
        return "Invalid characters in path!";
    if (FInputType == itFolder && !ValidDrive(QFileInfo(text).absoluteFilePath()))
        return "Lock on folder failed. Disk not in drive!";
    return QString();
}

QString TVellPathEdit::PathIsValid() const {
    QString reason = PathHasValidChars();
    // A file need not exist, since Create may still have to make it; its path is then valid, yet
    // coloured as missing.
    if (reason.isEmpty() && FInputType == itFolder && !DirectoryExists(FEdit->text()))
        return "Folder does not exist: " + FEdit->text();
    return reason;
}

bool TVellPathEdit::PathIsValidMsg() const {
    const QString reason = PathIsValid();
    if (!reason.isEmpty())
        MsgBoxError(reason);
    return reason.isEmpty();
}

QColor TVellPathEdit::PathColor() const {
    return FEdit->palette().color(QPalette::Base);
}

void TVellPathEdit::UpdateColor() {
    const bool exists = FInputType == itFile ? QFileInfo(Path()).isFile() : DirectoryExists(Path());
    // Starting from the current palette keeps its other colours; only the background changes.
    QPalette colors = FEdit->palette();
    colors.setColor(QPalette::Base, exists ? Exists : Missing);
    FEdit->setPalette(colors);
}

void TVellPathEdit::Refresh() {
    UpdateColor();
    FCreate->setEnabled(PathHasValidChars().isEmpty());
    FApply->setEnabled(PathIsValid().isEmpty());
    FApply->setVisible(FShowApply);
    if (OnPathChanged)
        OnPathChanged(this);
    // While a folder is only half typed and does not exist, the list shows GetMyDocuments; it
    // moves to the typed folder once PathIsValid has no objection.
    if (FFileList && FInputType == itFolder)
        FFileList->ApplyFilePath(PathIsValid().isEmpty() ? Path() : GetMyDocuments());
}

void TVellPathEdit::PressEnter() {
    if (FCreate->isVisible() && FCreate->isEnabled())
        CreateItem();
    // Runs after the creation, and also when Create is hidden or disabled and nothing was created.
    if (OnPressEnter)
        OnPressEnter(this);
}

void TVellPathEdit::Browse() {
    QString chosen = Path();
    const bool ok = FInputType == itFolder
                        ? SelectAFolder(chosen, FOpenDlgTitle,
                                        fdoPickFolders | fdoForceFileSystem | fdoPathMustExist |
                                            fdoDefaultNoMiniMode)
                        : PromptToLoadFile(chosen, FFileFilter, FOpenDlgTitle);
    if (ok)
        SetPath(chosen);
}

void TVellPathEdit::CreateItem() {
    // Asked again here because SetEnabled can enable the button whatever the path is.
    const QString reason = PathHasValidChars();
    if (!reason.isEmpty()) {
        MsgBoxError(reason);
        return;
    }
    if (FInputType == itFolder)
        ForceDirectoriesMsg(Path());
    else
        StringToFile(Path(), QString(), false, 2);
    // Creating changes the disk and not the text, so no textChanged comes; this call brings the
    // colour, Apply and the file list up to date.
    Refresh();
    if (OnCreateFolder)
        OnCreateFolder(this);
}

void TVellPathEdit::Locate() {
    if (Path().isEmpty()) {
        MsgBoxError("No file/folder selected!");
        return;
    }
    // A full path, so that no name can be taken for an option of the opener.
    const QString full = Trail(QFileInfo(Path()).absoluteFilePath());
    // The file goes without Trail, as a closing separator would make its path name a folder.
    if (FInputType == itFile)
        SelectInExplorer(QFileInfo(Path()).absoluteFilePath());
    else
        ExploreFolder(full);
}

void TVellPathEdit::Apply() {
    // Disabled before the handler runs, so that a path set by the handler can enable it again;
    // otherwise it waits for the next Refresh with a valid path.
    FApply->setEnabled(false);
    if (OnApplyButton)
        OnApplyButton(FApply);
}

void TVellPathEdit::ApplyInputTypeLook() {
    UpdateColor();
    const bool folder = FInputType == itFolder;
    FBrowse->setToolTip(folder ? "Browse for a folder" : "Browse for a file");
    FBrowse->setText(FBrowse->toolTip());
    FExplore->setToolTip(folder ? "Locate this folder in the file manager"
                                : "Locate this file in the file manager");
    // Only a default caption follows the input type; one chosen by the owner, or an empty title,
    // stays.
    if (title() == "Folder" || title() == "File")
        SetCaption(folder ? "Folder" : "File");
}

void TVellPathEdit::mousePressEvent(QMouseEvent* Event) {
    QGroupBox::mousePressEvent(Event);
    UpdateColor();
}

// A click in the edit box takes the colour again, as one on the frame does: the
// file or folder may have come or gone since the text last changed.
bool TVellPathEdit::eventFilter(QObject* Watched, QEvent* Event) {
    if (Watched == FEdit && Event->type() == QEvent::MouseButtonPress)
        UpdateColor();
    // The click is only watched, so the edit box still gets it and places its cursor.
    return QGroupBox::eventFilter(Watched, Event);
}

void TVellPathEdit::SetCaption(const QString& Value) {
    setTitle(Value);
    // The frame's title does not name the edit box inside it, so assistive tools get the name from
    // here.
    FEdit->setAccessibleName(Value);
}

#include "moc_VellPathEdit.cpp"
