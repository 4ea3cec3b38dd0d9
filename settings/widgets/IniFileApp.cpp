// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/widgets/IniFileApp.h"

#include "platform/Assert.h"
#include "platform/EPlatformError.h"
#include "platform/Exception.h"
#include "settings/ColorText.h"
#include "settings/widgets/ShortCut.h"
#include "streams/ERangeError.h"
#include "system/Files.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QGuiApplication>
#include <QKeySequenceEdit>
#include <QLineEdit>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QSplitter>
#include <QTabWidget>
#include <numeric>

namespace {

// The window-text system colour (COLORREF 0xFF000008), kept for fonts whose
// colour is the system's.
constexpr qint32 clWindowText = -16777208;
// Written under CharSet with each font; ReadFont does not read it back.
constexpr qint32 DefaultCharSet = 1;

// Red goes into the lowest byte, then green, then blue: (255, 128, 0) gives 255 + 128 * 256 =
// 33023. The top byte stays zero, so the result is never negative, and ReadFont can take a
// negative number for a system colour.
qint32 ToColorRef(const QColor& color) {
    return color.red() | (color.green() << 8) | (color.blue() << 16);
}

// The reverse of ToColorRef: 33023 gives (255, 128, 0) again. The top byte is dropped, which is
// why ReadFont tests the sign before it calls this.
QColor FromColorRef(qint32 value) {
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

// One bit for each style, so bold and italic together give 1 + 2 = 3. ApplyStyleBits must use the
// same bits.
int StyleBits(const QFont& font) {
    return (font.bold() ? 1 : 0) | (font.italic() ? 2 : 0) | (font.underline() ? 4 : 0) |
           (font.strikeOut() ? 8 : 0);
}

// Sets all four styles, so a clear bit turns a style off even when the font had it before.
void ApplyStyleBits(QFont& font, int bits) {
    font.setBold(bits & 1);
    font.setItalic(bits & 2);
    font.setUnderline(bits & 4);
    font.setStrikeOut(bits & 8);
}

// ReadPosition leaves the size of such a form alone, although WritePosition stores it for every
// form. Equal minimum and maximum sizes count as fixed whatever the window type.
bool IsFixedSize(const QWidget* form) {
    const Qt::WindowType type = form->windowType();
    return form->windowFlags().testFlag(Qt::FramelessWindowHint) || type == Qt::Dialog ||
           type == Qt::Tool || form->minimumSize() == form->maximumSize();
}

QString NameOf(const QObject* comp) {
    return comp->objectName();
}

// A free function, because the constructor needs the file name before its base class exists. The
// host is required only when no name is forced.
QString StoreFile(const QString& ForcedName, const IFormStoreHost* Host) {
    if (!ForcedName.isEmpty())
        return ForcedName;
    Assert(Host, "Assertion failure");
    return Host->IniFile();
}

// Objects made by a designer carry a name; those Qt builds inside its own
// widgets have none or one starting with "qt_".
bool IsDesigned(const QObject* comp) {
    return !comp->objectName().isEmpty() && !comp->objectName().startsWith("qt_");
}

// Stored controls whose pages hold controls of the form: the walk goes on
// inside them. Other stored controls are leaves, and a composite control of
// ours says that its children are its own parts.
bool HoldsControls(const QObject* comp) {
    return qobject_cast<const QTabWidget*>(comp) || qobject_cast<const QSplitter*>(comp);
}

// Only the presence of the class info entry counts, not its value. The lookup includes base
// classes, so a class derived from a composite control is composite too.
bool IsComposite(const QObject* comp) {
    return comp->metaObject()->indexOfClassInfo("OwnParts") >= 0;
}

// One file replacement for a whole save: the writes of a store collect in
// memory until Commit. An error on the way still writes what was collected.
class TUpdate final {
public:
    // Has to be created before the first read or write it is meant to cover, and the file must
    // outlive it, since only a reference is kept.
    explicit TUpdate(TProfileFile& File) : FFile(File) { FFile.BeginUpdate(); }
    // Reached without Commit when an exception leaves the scope; the update is then closed here,
    // so the file is not left in its collecting state.
    ~TUpdate() {
        if (!FDone)
            FFile.AbandonUpdate();
    }
    // A copy would close the same update a second time.
    TUpdate(const TUpdate&) = delete;
    TUpdate& operator=(const TUpdate&) = delete;

    void Commit() {
        // Set before EndUpdate: if writing the file throws, the destructor must not call
        // AbandonUpdate on an update that was already being ended.
        FDone = true;
        FFile.EndUpdate();
    }

private:
    TProfileFile& FFile;
    bool FDone = false;
};

// Tests the tab bit alone, so the combined policies StrongFocus and WheelFocus count as well.
bool HasTabStop(const QWidget* widget) {
    return widget->focusPolicy() & Qt::TabFocus;
}

// An exclusive group keeps its checked button checked: the rule is lifted
// while the button is cleared.
void ClearChoice(QButtonGroup* Group) {
    QAbstractButton* checked = Group->checkedButton();
    if (!checked)
        return;
    // The group's own setting is remembered, so a group that was not exclusive does not become so.
    const bool exclusive = Group->exclusive();
    Group->setExclusive(false);
    checked->setChecked(false);
    Group->setExclusive(exclusive);
}

} // namespace

// Host may be null when ForcedName is given. No object then counts as a form, and WriteComp, which
// asserts the host, cannot be used.
TIniFileApp::TIniFileApp(const QString& SectionName, const QString& ForcedName,
                         IFormStoreHost* Host)
    : TIniFileEx(SectionName, StoreFile(ForcedName, Host)), FHost(Host) {}

// The form's own values go first, then those of its controls. Commit comes last, so an exception
// from either step reaches the destructor of the update instead.
void TIniFileApp::SaveForm(QWidget* Form, TFormLoading Loading) {
    Assert(Form, "Assertion failure");
    TUpdate update(*this);
    WriteComp(Form);
    if (Loading == flFull)
        Walk(Form, &TIniFileApp::WriteComp);
    update.Commit();
}

// The form is read before its controls, so its stored bounds and font are already set when the
// walk reaches them. What was restored before an error stays applied.
void TIniFileApp::LoadForm(QWidget* Form, TFormLoading Loading) {
    Assert(Form, "Assertion failure");
    TUpdate update(*this);
    ReadComp(Form);
    if (Loading == flFull)
        Walk(Form, &TIniFileApp::ReadComp);
    update.Commit();
}

// Goes depth first through all child objects rather than child widgets alone, because actions and
// button groups are stored too. Visit points to a virtual method, so the call runs the override of
// a derived store, and its result is ignored.
void TIniFileApp::Walk(QObject* Owner, bool (TIniFileApp::*Visit)(QObject*)) {
    for (QObject* comp : Owner->children()) {
        // Must come before the test for supported kinds, which accepts forms too. An embedded form
        // is entered but not visited, so its own bounds and font are not stored by the walk.
        if (IsForm(comp)) {
            Walk(comp, Visit); // an embedded form: its own controls, in its own section
            continue;
        }
        const bool supported = IsDesigned(comp) && IsSupported(comp);
        if (supported)
            (this->*Visit)(comp);
        // A plain panel is only entered, a named tab widget is visited and entered, and a named
        // combo box is visited but not entered, so its inner editor is not stored as a control. A
        // composite control is not entered, whether it is supported or not.
        if ((!supported || HoldsControls(comp)) && !IsComposite(comp))
            Walk(comp, Visit);
    }
}

// Without a host nothing is a form, and OwnerName then climbs to the topmost parent.
bool TIniFileApp::IsForm(const QObject* Comp) const {
    return FHost && FHost->IsForm(Comp);
}

// Climbs from the parent until it meets a form or an object without a parent. An edit on a panel
// of an embedded form gets the embedded form's name, not that of the outer window. A component
// without a parent falls back to the store's own section.
QString TIniFileApp::OwnerName(const QObject* Comp) const {
    const QObject* owner = Comp->parent();
    while (owner && owner->parent() && !IsForm(owner))
        owner = owner->parent();
    return owner ? owner->objectName() : FSection;
}

// Keep this list in step with WriteControl and ReadControl: a kind accepted here but without a
// branch there makes them answer false. The casts accept derived classes as well. Forms are
// included, so WriteGroup and ReadGroup also handle a form that is a direct child.
bool TIniFileApp::IsSupported(QObject* Comp) const {
    return IsForm(Comp) || qobject_cast<QAction*>(Comp) || qobject_cast<QCheckBox*>(Comp) ||
           qobject_cast<QRadioButton*>(Comp) || qobject_cast<QComboBox*>(Comp) ||
           qobject_cast<QDoubleSpinBox*>(Comp) || qobject_cast<QLineEdit*>(Comp) ||
           qobject_cast<QSpinBox*>(Comp) || qobject_cast<QTabWidget*>(Comp) ||
           qobject_cast<QKeySequenceEdit*>(Comp) || qobject_cast<QButtonGroup*>(Comp) ||
           qobject_cast<QSlider*>(Comp) || qobject_cast<QColorDialog*>(Comp) ||
           qobject_cast<QSplitter*>(Comp) || qobject_cast<QScrollBar*>(Comp) ||
           qobject_cast<QFileDialog*>(Comp) || qobject_cast<QFontDialog*>(Comp);
}

// Sends forms to WriteForm and everything else to WriteControl. A false answer means that no
// branch knew the kind, which a derived store uses to try its own controls.
bool TIniFileApp::WriteComp(QObject* Comp) {
    Assert(FHost, "Assertion failure");
    // The name is the key of the stored value, so a nameless component cannot be stored. The
    // message gives the class and the parent's name to help find it.
    if (NameOf(Comp).isEmpty()) {
        QString message = QString("TIniFileVCL. The control has no name! Class: ") +
                          Comp->metaObject()->className();
        if (auto* widget = qobject_cast<QWidget*>(Comp); widget && widget->parentWidget())
            message += ". Parent: " + widget->parentWidget()->objectName();
        throw Exception(message);
    }
    if (!IsForm(Comp))
        return WriteControl(Comp);
    // The cast is unchecked and relies on the host answering IsForm with true for widgets only.
    WriteForm(static_cast<QWidget*>(Comp));
    return true;
}

void TIniFileApp::WriteForm(QWidget* Form) {
    WritePosition(Form);
    const QColor color = Form->palette().color(QPalette::WindowText);
    // Tells a colour set on this form from one it merely inherits. An inherited colour is passed
    // as null and so stored as the system colour, which lets the form follow the system after the
    // next load.
    const bool ownColor = Form->palette().isBrushSet(QPalette::Active, QPalette::WindowText);
    // Goes to the section the store was built on, while WritePosition uses the form's name. The
    // two agree because the store is built with the form's name.
    Write("FormFont", Form->font(), ownColor ? &color : nullptr);
    if (Form == FHost->MainForm())
        WriteString(Form->objectName(), "LastUsedFolder", FHost->LastUsedFolder());
}

bool TIniFileApp::ReadComp(QObject* Comp) {
    Assert(!NameOf(Comp).isEmpty(), QString("TIniFileVCL-The control has no name! Class: ") +
                                        Comp->metaObject()->className());
    if (!IsForm(Comp))
        return ReadControl(Comp);
    // Reached only with a host, since IsForm is false without one; ReadForm and ReadPosition
    // therefore use FHost without a test.
    ReadForm(static_cast<QWidget*>(Comp));
    return true;
}

void TIniFileApp::ReadForm(QWidget* Form) {
    ReadPosition(Form);
    // Starts from the current font, so attributes that are not stored keep their values.
    QFont font = Form->font();
    QColor color;
    if (Read("FormFont", font, &color)) {
        Form->setFont(font);
        // An invalid colour stands for the system colour, and the palette is then left alone.
        if (color.isValid()) {
            QPalette colors = Form->palette();
            colors.setColor(QPalette::WindowText, color);
            Form->setPalette(colors);
        }
    }
    if (Form == FHost->MainForm())
        FHost->SetLastUsedFolder(ReadString(Form->objectName(), "LastUsedFolder", QString()));
}

// A maximised or full-screen window is stored with the bounds it comes back to when restored,
// which Qt keeps for it; it is not restored on screen to read them (the window manager would
// answer later, and a window being closed would show again). The position is the frame's
// corner, as move() takes it back.
void TIniFileApp::WritePosition(QWidget* Form) {
    const bool maximized = Form->isMaximized();
    // For a normal window this is the area inside the frame, and its size is what resize() takes
    // back.
    QRect bounds = Form->geometry();
    if (maximized || Form->isFullScreen())
        bounds = Form->normalGeometry();
    // Moves the corner from the inner area to the frame. With the inner area at (108, 131) and the
    // frame at (100, 100) the shift is (-8, -31), so Left and Top are both stored as 100. Without
    // it the window would creep by the frame's width at each save and load.
    bounds.translate(Form->pos() - Form->geometry().topLeft());
    const QString section = Form->objectName();
    // 1 is minimized, 2 maximized and 0 anything else, as ReadPosition expects. A full-screen
    // window is stored as 0 and comes back as a normal one.
    WriteInteger(section, "WindowState", Form->isMinimized() ? 1 : maximized ? 2 : 0);
    WriteInteger(section, "Top", bounds.y());
    WriteInteger(section, "Left", bounds.x());
    WriteInteger(section, "Width", bounds.width());
    WriteInteger(section, "Height", bounds.height());
}

void TIniFileApp::ReadPosition(QWidget* Form) {
    const QString section = Form->objectName();
    const bool fixedSize = IsFixedSize(Form);
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QSize screenSize = screen ? screen->size() : QSize();
    // Each missing coordinate is centred on the primary screen by itself: a form 600 high on a
    // screen 1080 high gets (1080 - 600) / 2 = 240.
    const int top = ValueExists(section, "Top") ? ReadInteger(section, "Top", 0)
                                                : (screenSize.height() - Form->height()) / 2;
    const int left = ValueExists(section, "Left") ? ReadInteger(section, "Left", 0)
                                                  : (screenSize.width() - Form->width()) / 2;
    Form->move(left, top);
    // Width and height are restored separately, so when one is missing the form keeps its present
    // value for it.
    if (!fixedSize && ValueExists(section, "Width"))
        Form->resize(ReadInteger(section, "Width", 0), Form->height());
    if (!fixedSize && ValueExists(section, "Height"))
        Form->resize(Form->width(), ReadInteger(section, "Height", 0));
    // The bounds are already applied here, so a refused form has moved when the exception leaves;
    // its window state is not yet touched.
    if (ShowPositionWarn && !FHost->HasDesignedPosition(Form))
        throw Exception("Position is not 'poDesigned' for form " + Form->objectName() + "!");
    if (!ValueExists(section, "WindowState"))
        return;
    // The state comes after the bounds, so a maximized window has the stored bounds to return to.
    // A number other than 1 or 2 gives a normal window.
    switch (ReadInteger(section, "WindowState", 0)) {
    case 1:
        Form->setWindowState(Qt::WindowMinimized);
        break;
    case 2:
        Form->setWindowState(Qt::WindowMaximized);
        break;
    default:
        Form->setWindowState(Qt::WindowNoState);
    }
}

void TIniFileApp::Write(const QString& Ident, const QFont& Font, const QColor* Color) {
    WriteFont(FSection, Ident, Font, Color);
}

bool TIniFileApp::Read(const QString& Ident, QFont& Font, QColor* Color) const {
    return ReadFont(FSection, Ident, Font, Color);
}

void TIniFileApp::WriteFont(const QString& Section, const QString& Ident, const QFont& Font,
                            const QColor* Color) {
    // ReadControl looks for the bare Ident before it reads any control, so this empty entry is
    // what lets a font dialog's values be found again.
    WriteString(Section, Ident, QString());
    WriteString(Section, Ident + "Name", Font.family());
    WriteInteger(Section, Ident + "CharSet", DefaultCharSet);
    // The system colour is a negative number, which no result of ToColorRef can be.
    WriteInteger(Section, Ident + "Color", Color ? ToColorRef(*Color) : clWindowText);
    // Qt answers -1 for a font whose size was set in pixels; ReadFont ignores a size that is not
    // positive.
    WriteInteger(Section, Ident + "Size", static_cast<qint32>(Font.pointSize()));
    WriteInteger(Section, Ident + "Style", StyleBits(Font));
}

// Color must not be null: it is written whenever the font is found. The Name key decides whether
// there is a font, and without it neither output is touched.
bool TIniFileApp::ReadFont(const QString& Section, const QString& Ident, QFont& Font,
                           QColor* Color) const {
    if (!ValueExists(Section, Ident + "Name"))
        return false;
    Font.setFamily(ReadString(Section, Ident + "Name", "Arial"));
    // -16777208 gives an invalid colour, meaning the system's, while 33023 gives (255, 128, 0).
    const qint32 color = ReadInteger(Section, Ident + "Color", 0);
    *Color = color < 0 ? QColor() : FromColorRef(color);
    const qint32 size = ReadInteger(Section, Ident + "Size", 8);
    if (size > 0)
        Font.setPointSize(size);
    ApplyStyleBits(Font, ReadInteger(Section, Ident + "Style", 0) & 0xFF);
    return true;
}

// The first cast that fits decides how the value is stored, under the component's name in the
// section of its form. Each kind needs a matching branch in ReadControl that reads the same
// format.
bool TIniFileApp::WriteControl(QObject* Comp) {
    const QString section = OwnerName(Comp);
    const QString name = NameOf(Comp);
    // A check box is stored as 0, 1 or 2, where 2 is partially checked. A button group is stored
    // as the position of its checked button, so the third button gives 2 and no choice gives -1;
    // changing the order of the buttons changes what a stored number means.
    if (auto* action = qobject_cast<QAction*>(Comp))
        WriteBool(section, name, action->isChecked());
    else if (auto* check = qobject_cast<QCheckBox*>(Comp))
        WriteInteger(section, name,
                     check->checkState() == Qt::PartiallyChecked ? 2
                     : check->isChecked()                        ? 1
                                                                 : 0);
    else if (auto* radio = qobject_cast<QRadioButton*>(Comp))
        WriteBool(section, name, radio->isChecked());
    else if (auto* combo = qobject_cast<QComboBox*>(Comp))
        WriteInteger(section, name, combo->currentIndex());
    else if (auto* number = qobject_cast<QDoubleSpinBox*>(Comp))
        WriteFloat(section, name, number->value());
    else if (auto* edit = qobject_cast<QLineEdit*>(Comp))
        WriteString(section, name, edit->text());
    else if (auto* spin = qobject_cast<QSpinBox*>(Comp))
        WriteInteger(section, name, spin->value());
    else if (auto* pages = qobject_cast<QTabWidget*>(Comp))
        WriteInteger(section, name, pages->currentIndex());
    else if (auto* hotKey = qobject_cast<QKeySequenceEdit*>(Comp))
        WriteInteger(section, name, ShortCutFromKeys(hotKey->keySequence()));
    else if (auto* group = qobject_cast<QButtonGroup*>(Comp))
        WriteInteger(section, name, group->buttons().indexOf(group->checkedButton()));
    else if (auto* slider = qobject_cast<QSlider*>(Comp))
        WriteInteger(section, name, slider->value());
    else if (auto* colors = qobject_cast<QColorDialog*>(Comp))
        WriteColor(section, name, quint32(ToColorRef(colors->currentColor())));
    else if (auto* splitter = qobject_cast<QSplitter*>(Comp))
        WriteSplitter(splitter);
    else if (auto* bar = qobject_cast<QScrollBar*>(Comp))
        WriteInteger(section, name, bar->value());
    else if (auto* files = qobject_cast<QFileDialog*>(Comp)) {
        // An unused dialog answers its folder itself; stored with its
        // delimiter, the folder part read back is that folder, not its parent.
        QString file = files->selectedFiles().value(0);
        if (QFileInfo(file).isDir())
            file = Trail(file);
        // With nothing selected no value is written, and a path stored earlier remains.
        if (!file.isEmpty())
            WriteString(section, name, ReplaceUnicodeChars(file, '_'));
    } else if (auto* fonts = qobject_cast<QFontDialog*>(Comp))
        WriteFont(section, name, fonts->currentFont(), nullptr);
    else
        return false;
    return true;
}

bool TIniFileApp::ReadControl(QObject* Comp) {
    const QString section = OwnerName(Comp);
    const QString name = NameOf(Comp);
    // Defaults passed to the reads below do not stand in for a missing key: the control keeps the
    // value it was designed with.
    if (!ValueExists(section, name))
        return true;
    if (auto* action = qobject_cast<QAction*>(Comp))
        action->setChecked(ReadBool(section, name, false));
    else if (auto* check = qobject_cast<QCheckBox*>(Comp)) {
        // Numbers other than 1 and 2 clear the box. Only 2 switches the third state on; the others
        // leave that setting as it is.
        const qint32 state = ReadInteger(section, name, 0);
        if (state == 2)
            check->setTristate(true);
        check->setCheckState(state == 2   ? Qt::PartiallyChecked
                             : state == 1 ? Qt::Checked
                                          : Qt::Unchecked);
    } else if (auto* radio = qobject_cast<QRadioButton*>(Comp)) {
        // An unchecked radio button that takes the tab focus is refused before its value is
        // restored. The message names the parent's parent where there is one, otherwise the
        // parent.
        if (HasTabStop(radio) && !radio->isChecked()) {
            const QWidget* parent = radio->parentWidget();
            const QWidget* holder =
                parent && parent->parentWidget() ? parent->parentWidget() : parent;
            throw Exception("TabStop should not be true for " + name + " on " +
                            (holder ? holder->objectName() : QString()));
        }
        radio->setChecked(ReadBool(section, name, false));
    } else if (auto* spin = qobject_cast<QSpinBox*>(Comp))
        spin->setValue(ReadInteger(section, name, 0));
    else if (auto* edit = qobject_cast<QLineEdit*>(Comp))
        edit->setText(ReadString(section, name, QString()));
    else if (auto* number = qobject_cast<QDoubleSpinBox*>(Comp))
        number->setValue(ReadFloat(section, name, 0));
    else if (auto* bar = qobject_cast<QScrollBar*>(Comp))
        bar->setValue(ReadInteger(section, name, 0));
    else if (auto* pages = qobject_cast<QTabWidget*>(Comp))
        pages->setCurrentIndex(ReadInteger(section, name, 0));
    else if (auto* hotKey = qobject_cast<QKeySequenceEdit*>(Comp)) {
        const qint32 code = ReadInteger(section, name, 0);
        // Checked before the cast to 16 bits, which would wrap silently: 65541 would turn into 5
        // and give another key.
        if (code < 0 || code > 0xFFFF)
            throw ERangeError("Range check error");
        hotKey->setKeySequence(KeysFromShortCut(quint16(code)));
    } else if (auto* combo = qobject_cast<QComboBox*>(Comp))
        combo->setCurrentIndex(ReadInteger(section, name, 0));
    else if (auto* group = qobject_cast<QButtonGroup*>(Comp)) {
        // A negative index clears the choice. An index past the last button, such as 5 in a group
        // of three, yields null and leaves the choice as it is.
        const qint32 index = ReadInteger(section, name, 0);
        if (index < 0)
            ClearChoice(group);
        else if (QAbstractButton* button = group->buttons().value(index))
            button->setChecked(true);
    } else if (auto* slider = qobject_cast<QSlider*>(Comp))
        slider->setValue(ReadInteger(section, name, 0));
    else if (auto* splitter = qobject_cast<QSplitter*>(Comp))
        ReadSplitter(splitter);
    else if (auto* colors = qobject_cast<QColorDialog*>(Comp))
        colors->setCurrentColor(FromColorRef(qint32(ReadColor(section, name, 0))));
    else if (auto* files = qobject_cast<QFileDialog*>(Comp)) {
        // Only the folder is restored, not the selected file. If it no longer exists, the dialog
        // keeps the folder it has.
        const QString folder = ExtractPath(ReadString(section, name, GetMyDocuments()), true);
        if (DirectoryExists(folder))
            files->setDirectory(folder);
    } else if (auto* fonts = qobject_cast<QFontDialog*>(Comp)) {
        QFont font = fonts->currentFont();
        // Needed because ReadFont writes through the pointer; the dialog has no use for the
        // colour.
        QColor color;
        if (ReadFont(section, name, font, &color))
            fonts->setCurrentFont(font);
    } else
        return false;
    return true;
}

// The first pane's width (side by side) or height (one above the other) is
// where the handle stands; a splitter with one pane has no handle to store.
void TIniFileApp::WriteSplitter(QSplitter* Splitter) {
    if (Splitter->count() < 2)
        return;
    WriteInteger(OwnerName(Splitter), NameOf(Splitter), Splitter->sizes().constFirst());
}

void TIniFileApp::ReadSplitter(QSplitter* Splitter) {
    // Also guards the division by the number of other panes below.
    if (Splitter->count() < 2)
        return;
    QList<int> sizes = Splitter->sizes();
    // A negative stored size is raised to 0.
    const int first = std::max(0, ReadInteger(OwnerName(Splitter), NameOf(Splitter), 0));
    // With a width of 600, three panes, handles of 5 and a first pane of 200, the space is 600 -
    // 10 = 590 and the other two get (590 - 200) / 2 = 195 each. Once laid out, sizes of 200, 300
    // and 100 with a stored 250 become 250, 250 and 100.
    if (std::accumulate(sizes.begin(), sizes.end(), 0) <= 0) {
        // Not laid out yet: the panes after the first share what it leaves.
        const int length =
            Splitter->orientation() == Qt::Horizontal ? Splitter->width() : Splitter->height();
        const int space = length - Splitter->handleWidth() * (Splitter->count() - 1);
        sizes.fill(std::max(0, space - first) / (Splitter->count() - 1));
    } else {
        // The second pane takes up the difference, so the others keep their sizes.
        sizes[1] = std::max(0, sizes[1] + sizes[0] - first);
    }
    sizes[0] = first;
    // If the stored first pane is too large for the present splitter, the sizes add up to more
    // than there is, and Qt scales them to fit.
    Splitter->setSizes(sizes);
}

// Looks at child widgets only, so actions and button groups are not covered. Names are not
// filtered as in Walk: a supported child without a name makes WriteComp throw.
void TIniFileApp::WriteGroup(QWidget* WinCtrl) {
    TUpdate update(*this);
    for (QWidget* child : WinCtrl->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (IsSupported(child))
            WriteComp(child);
    update.Commit();
}

// The counterpart of WriteGroup over the same children. IsSupported and ReadComp are virtual, so
// the kinds of a derived store take part.
void TIniFileApp::ReadGroup(QWidget* WinCtrl) {
    TUpdate update(*this);
    for (QWidget* child : WinCtrl->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (IsSupported(child))
            ReadComp(child);
    update.Commit();
}

void TIniFileApp::WriteColor(const QString& Ident, quint32 Value) {
    WriteColor(FSection, Ident, Value);
}

quint32 TIniFileApp::ReadColor(const QString& Ident, quint32 Default) const {
    return ReadColor(FSection, Ident, Default);
}

void TIniFileApp::WriteColor(const QString& Section, const QString& Ident, quint32 Value) {
    WriteString(Section, Ident, ColorToText(Value));
}

quint32 TIniFileApp::ReadColor(const QString& Section, const QString& Ident,
                               quint32 Default) const {
    // The default takes the same way through text as a stored value, so a missing key ends in the
    // same parsing.
    const QString text = ReadString(Section, Ident, ColorToText(Default));
    const std::optional<quint32> color = TextToColor(text);
    if (!color)
        throw EPlatformError("'" + text + "' is not a valid integer value");
    return *color;
}

// Reads the file itself, so values a store is still collecting in an open update are not in the
// text.
QString TIniFileApp::AsString(const IFormStoreHost* Host) {
    Assert(Host, "Assertion failure");
    return StringFromFile(Host->IniFile());
}
