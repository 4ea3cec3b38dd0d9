// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/EAssertionFailed.h"
#include "platform/EPlatformError.h"
#include "platform/Exception.h"
#include "platform/RegionalFormats.h"
#include "settings/ColorText.h"
#include "settings/widgets/IniFileApp.h"
#include "streams/ERangeError.h"
#include "system/Files.h"
#include "tests/settings/FakeStoreHost.h"
#include "tests/support/FileBytes.h"
#include "tests/support/QtPrinters.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFontDialog>
#include <QGroupBox>
#include <QKeySequenceEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QSplitter>
#include <QTabWidget>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <utility>
#include <vector>

namespace {

// Checks that control states written to an INI file come back, and which text stands in the file
// between. BuildForm assembles one form of named controls from Make and MakeSplitter; the fixture
// supplies a temporary folder, the file path and a fake host. The usual test builds a form,
// changes controls, saves, inspects the file through Stored or Keys, then loads into a newly built
// form, so that a restored value can only come from the file. Object names tie it together: they
// serve both as INI keys and for lookup by Find. The ColorText test needs no form and checks the
// colour conversions directly.
template <class T> T* Make(QWidget* Parent, const QString& Name) {
    auto* widget = new T(Parent);
    widget->setObjectName(Name);
    return widget;
}

// Builds a splitter with the given number of empty panes, which the splitter owns once they are
// added.
QSplitter* MakeSplitter(QWidget* Parent, const QString& Name, Qt::Orientation Orientation,
                        int Panes) {
    auto* splitter = Make<QSplitter>(Parent, Name);
    splitter->setOrientation(Orientation);
    for (int i = 0; i < Panes; ++i)
        splitter->addWidget(new QWidget);
    // Both sides are 300, so the length along the splitter is the same for either orientation.
    // PaneSpace repeats this number and has to change with it.
    splitter->resize(300, 300);
    return splitter;
}

// The one test form: a control of every stored kind with its designed state,
// some inside containers, one on an embedded form, and a few that are not stored.
std::unique_ptr<TTestForm> BuildForm() {
    // Everything created below has the form as direct or indirect parent, so destroying the
    // returned pointer frees it all.
    auto form = std::make_unique<TTestForm>("TestForm");
    QWidget* f = form.get();
    auto* action = new QAction(f);
    action->setObjectName("actOption");
    action->setCheckable(true);
    Make<QCheckBox>(f, "chkGrey")->setTristate(true);
    auto* radios = Make<QGroupBox>(f, "grpRadio");
    // ClickFocus leaves out Tab focus. Loading an unchecked radio button that accepts Tab focus
    // raises an error, as the test of the name checks and failures shows, so the default policy
    // would break the full load.
    for (const char* name : {"rbFirst", "rbSecond"})
        Make<QRadioButton>(radios, name)->setFocusPolicy(Qt::ClickFocus);
    // Gives the group a designed selection that differs from the one the full test makes, and that
    // a load without stored keys has to leave alone.
    radios->findChild<QRadioButton*>("rbFirst")->setChecked(true);
    for (const char* name : {"cmbNone", "cmbPick"})
        Make<QComboBox>(f, name)->addItems({"a", "b", "c"});
    // Index 1 differs from the 0 a filled combo box starts with, so a load that wrongly resets it
    // can be noticed.
    f->findChild<QComboBox*>("cmbPick")->setCurrentIndex(1);
    Make<QDoubleSpinBox>(f, "numBox");
    Make<QLineEdit>(Make<QGroupBox>(f, "grpBox"), "edtName");
    // A QSpinBox runs from 0 to 99 by default and would clamp the -42 used in the full test to 0.
    Make<QSpinBox>(f, "spnCount")->setRange(-1000, 1000);
    auto* pages = Make<QTabWidget>(f, "pgcPages");
    for (int i = 0; i < 3; ++i)
        pages->addTab(new QWidget, QString::number(i));
    // Sits on the last page, so the walk has to reach controls on pages that are not current.
    Make<QLineEdit>(pages->widget(2), "edtOnPage");
    Make<QKeySequenceEdit>(f, "hkHot");
    // A QButtonGroup is a QObject but no widget, and its buttons have no names. Only the group is
    // stored, as the position of the checked button in the order of adding.
    auto* group = new QButtonGroup(f);
    group->setObjectName("rgpChoice");
    for (int i = 0; i < 3; ++i)
        group->addButton(new QRadioButton(f));
    Make<QSlider>(f, "trkLevel");
    for (const char* name : {"dlgColor", "dlgRed"})
        Make<QColorDialog>(f, name)->setOption(QColorDialog::DontUseNativeDialog);
    MakeSplitter(f, "splSide", Qt::Horizontal, 2);
    MakeSplitter(f, "splTop", Qt::Vertical, 3);
    // With a single pane there is no division to keep: splOne has no place in the key list
    // expected after a full save.
    MakeSplitter(f, "splOne", Qt::Horizontal, 1);
    Make<QScrollBar>(f, "sbrPos");
    Make<QFileDialog>(f, "dlgOpen")->setOption(QFileDialog::DontUseNativeDialog);
    Make<QFontDialog>(f, "dlgFont")->setOption(QFontDialog::DontUseNativeDialog);
    // The embedded form is itself a TTestForm, and its controls are stored in a section called
    // frmInner, not among the keys of TestForm.
    auto* inner = new TTestForm("frmInner", f);
    Make<QLineEdit>(inner, "edtInner");
    Make<QColorDialog>(inner, "dlgInnerColor")->setOption(QColorDialog::DontUseNativeDialog);
    Make<QFontDialog>(inner, "dlgInnerFont")->setOption(QFontDialog::DontUseNativeDialog);
    new QLineEdit(f); // unnamed: Qt's kind of internal part
    Make<QPushButton>(f, "btnGo");
    Make<QLabel>(f, "lblNote");
    return form;
}

// The search covers the whole tree, so controls in group boxes, on tab pages and on the embedded
// form are found from the outer form; names therefore have to be unique across all of them. A name
// that is not found is reported as a non-fatal failure carrying that name.
template <class T> T* Find(QWidget& Form, const char* Name) {
    T* child = Form.findChild<T*>(Name);
    EXPECT_TRUE(child) << Name;
    return child;
}

// The pixels a splitter shares among its panes: its length less its handles.
int PaneSpace(QWidget& Form, const char* Name) {
    const QSplitter* splitter = Find<QSplitter>(Form, Name);
    // There is one handle fewer than panes. If a handle were 5 pixels wide, two panes would share
    // 300 - 5 = 295 and three would share 300 - 10 = 290.
    return 300 - splitter->handleWidth() * (splitter->count() - 1);
}

// One row per stored kind: how the test changes it, the text stored for it
// (in section TestForm unless named), and how a fresh form shows it restored.
struct RStoredKind {
    // The key in the file, which need not be a control's name: dlgFontSize belongs to the control
    // dlgFont.
    const char* Key;
    std::function<void(QWidget&)> Change;
    QString Stored;
    // Runs on the second form, which never saw Change.
    std::function<bool(QWidget&)> Restored;
    // Stands last with a default, so that rows for the outer form can leave it out.
    const char* Section = "TestForm";
};

class ControlStoreTest : public ::testing::Test {
protected:
    // The order of these three members matters: File is computed from Dir, and Host is constructed
    // from File. Each test gets its own fixture and so starts with an empty folder.
    QTemporaryDir Dir;
    QString File = Dir.filePath("Pyrolane.ini");
    FakeStoreHost Host{File};

    // Opens the file anew on each call, so it sees what has been written there, not what a store
    // object may hold. The fallback text tells an absent key from an empty value.
    QString Stored(const QString& Section, const QString& Key) const {
        return TIniFileEx(Section, File).Read(Key, "<missing>");
    }
    // The keys of TestForm in the order they stand in the file.
    QStringList Keys() const {
        // Reads the raw lines instead of going through the store classes, because the order of the
        // keys is part of what is tested.
        QStringList keys;
        bool inside = false;
        for (const QString& line : QString::fromUtf8(ReadBytes(File)).split('\n')) {
            // Every section header switches the flag, so keys after the next header are no longer
            // counted. A line such as "edtName=a=b" yields edtName, the part before the first
            // equals sign.
            if (line.startsWith('['))
                inside = line == "[TestForm]";
            else if (inside && line.contains('='))
                keys << line.section('=', 0, 0);
        }
        return keys;
    }
};

// Applies every row's change to one form, saves once, compares the texts and the key order, then
// loads into a second form and asks each row whether its state has arrived.
TEST_F(ControlStoreTest, FullSaveAndLoadRestoreEveryKind) {
    const QString folder = Dir.path() + "/Data/";
    QDir().mkpath(folder);
    // The decimal separator depends on the regional formats, so the expected text is produced with
    // them instead of being written as a literal.
    const QString number = TRegionalFormats::Current().FloatToStr(2.5);
    const std::vector<RStoredKind> kinds{
        {"actOption", [](QWidget& f) { Find<QAction>(f, "actOption")->setChecked(true); }, "1",
         [](QWidget& f) { return Find<QAction>(f, "actOption")->isChecked(); }},
        {"chkGrey",
         [](QWidget& f) { Find<QCheckBox>(f, "chkGrey")->setCheckState(Qt::PartiallyChecked); },
         "2",
         [](QWidget& f) {
             // The stored 2 is not Qt's own number: Qt::PartiallyChecked is 1 and Qt::Checked is
             // 2. The store's numbering has to be kept apart from the enum.
             return Find<QCheckBox>(f, "chkGrey")->checkState() == Qt::PartiallyChecked;
         }},
        {"rbSecond", [](QWidget& f) { Find<QRadioButton>(f, "rbSecond")->setChecked(true); }, "1",
         [](QWidget& f) {
             // rbFirst is checked by design, so the load must also have moved the check away from
             // it.
             return Find<QRadioButton>(f, "rbSecond")->isChecked() &&
                    !Find<QRadioButton>(f, "rbFirst")->isChecked();
         }},
        {"cmbNone", [](QWidget& f) { Find<QComboBox>(f, "cmbNone")->setCurrentIndex(-1); }, "-1",
         [](QWidget& f) { return Find<QComboBox>(f, "cmbNone")->currentIndex() == -1; }},
        {"numBox", [](QWidget& f) { Find<QDoubleSpinBox>(f, "numBox")->setValue(2.5); }, number,
         [](QWidget& f) { return Find<QDoubleSpinBox>(f, "numBox")->value() == 2.5; }},
        {"edtName", [](QWidget& f) { Find<QLineEdit>(f, "edtName")->setText("abc"); }, "abc",
         [](QWidget& f) { return Find<QLineEdit>(f, "edtName")->text() == "abc"; }},
        {"spnCount", [](QWidget& f) { Find<QSpinBox>(f, "spnCount")->setValue(-42); }, "-42",
         [](QWidget& f) { return Find<QSpinBox>(f, "spnCount")->value() == -42; }},
        {"pgcPages", [](QWidget& f) { Find<QTabWidget>(f, "pgcPages")->setCurrentIndex(2); }, "2",
         [](QWidget& f) { return Find<QTabWidget>(f, "pgcPages")->currentIndex() == 2; }},
        {"edtOnPage", [](QWidget& f) { Find<QLineEdit>(f, "edtOnPage")->setText("paged"); },
         "paged", [](QWidget& f) { return Find<QLineEdit>(f, "edtOnPage")->text() == "paged"; }},
        // Ctrl+Shift+F5: virtual key 0x74 with 0x4000 and 0x2000.
        {"hkHot",
         [](QWidget& f) {
             // In decimal the stored code is 116 + 16384 + 8192 = 24692.
             Find<QKeySequenceEdit>(f, "hkHot")->setKeySequence(QKeySequence("Ctrl+Shift+F5"));
         },
         "24692",
         [](QWidget& f) {
             return Find<QKeySequenceEdit>(f, "hkHot")->keySequence() ==
                    QKeySequence("Ctrl+Shift+F5");
         }},
        {"rgpChoice",
         [](QWidget& f) { Find<QButtonGroup>(f, "rgpChoice")->buttons()[2]->setChecked(true); },
         "2",
         [](QWidget& f) {
             const auto* group = Find<QButtonGroup>(f, "rgpChoice");
             return group->checkedButton() == group->buttons()[2];
         }},
        {"trkLevel", [](QWidget& f) { Find<QSlider>(f, "trkLevel")->setValue(7); }, "7",
         [](QWidget& f) { return Find<QSlider>(f, "trkLevel")->value() == 7; }},
        {"dlgColor",
         [](QWidget& f) {
             // The stored number has blue in the high byte and red in the low one: red 00, green
             // 80 and blue FF become 00FF8000.
             Find<QColorDialog>(f, "dlgColor")->setCurrentColor(QColor(0x00, 0x80, 0xFF));
         },
         "$00FF8000",
         [](QWidget& f) {
             return Find<QColorDialog>(f, "dlgColor")->currentColor() == QColor(0x00, 0x80, 0xFF);
         }},
        {"dlgRed", [](QWidget& f) { Find<QColorDialog>(f, "dlgRed")->setCurrentColor(Qt::red); },
         "clRed",
         [](QWidget& f) {
             // Red is 000000FF in that byte order, a value with a name, and the name is what gets
             // stored.
             return Find<QColorDialog>(f, "dlgRed")->currentColor() == QColor(Qt::red);
         }},
        {"splSide",
         [](QWidget& f) {
             Find<QSplitter>(f, "splSide")->setSizes({120, PaneSpace(f, "splSide") - 120});
         },
         "120",
         [](QWidget& f) {
             // Only the first pane's size is in the file; the second takes what remains of the
             // shared space.
             return Find<QSplitter>(f, "splSide")->sizes() ==
                    QList<int>({120, PaneSpace(f, "splSide") - 120});
         }},
        {"splTop",
         [](QWidget& f) {
             Find<QSplitter>(f, "splTop")->setSizes({50, 100, PaneSpace(f, "splTop") - 150});
         },
         "50",
         [](QWidget& f) {
             const QList<int> sizes = Find<QSplitter>(f, "splTop")->sizes();
             // With three panes, too, only the first size is stored. How the other two divide the
             // rest is left open, so just their sum is checked.
             return sizes[0] == 50 && sizes[1] + sizes[2] == PaneSpace(f, "splTop") - 50;
         }},
        {"sbrPos", [](QWidget& f) { Find<QScrollBar>(f, "sbrPos")->setValue(30); }, "30",
         [](QWidget& f) { return Find<QScrollBar>(f, "sbrPos")->value() == 30; }},
        // The file name itself is not restored: the dialog starts in its folder.
        {"dlgOpen",
         [folder](QWidget& f) {
             auto* dialog = Find<QFileDialog>(f, "dlgOpen");
             dialog->setDirectory(folder);
             // In the stored name the euro sign U+20AC has become an underscore, while U+00E9 is
             // kept.
             dialog->selectFile(folder + "r\u20AC\u00E9.txt");
         },
         folder + "r_\u00E9.txt",
         [folder](QWidget& f) {
             // The expected folder ends in a slash, so the dialog's path goes through Trail before
             // the comparison.
             return Trail(Find<QFileDialog>(f, "dlgOpen")->directory().path()) == folder;
         }},
        {"dlgFontSize",
         [](QWidget& f) {
             QFont font("DejaVu Sans", 13);
             font.setItalic(true);
             Find<QFontDialog>(f, "dlgFont")->setCurrentFont(font);
         },
         "13",
         [](QWidget& f) {
             const QFont font = Find<QFontDialog>(f, "dlgFont")->currentFont();
             // The row compares only the size in the file, but the italic flag has to survive the
             // round trip as well.
             return font.pointSize() == 13 && font.italic();
         }},
        {"edtInner", [](QWidget& f) { Find<QLineEdit>(f, "edtInner")->setText("inside"); },
         "inside", [](QWidget& f) { return Find<QLineEdit>(f, "edtInner")->text() == "inside"; },
         "frmInner"},
        // The colour and font kinds of an embedded form are kept in its section too.
        {"dlgInnerColor",
         [](QWidget& f) { Find<QColorDialog>(f, "dlgInnerColor")->setCurrentColor(Qt::blue); },
         "clBlue",
         [](QWidget& f) {
             return Find<QColorDialog>(f, "dlgInnerColor")->currentColor() == QColor(Qt::blue);
         },
         "frmInner"},
        {"dlgInnerFontSize",
         [](QWidget& f) {
             // A size other than the 13 of the outer dialog, so that mixing up the two dialogs
             // would show.
             Find<QFontDialog>(f, "dlgInnerFont")->setCurrentFont(QFont("DejaVu Sans", 17));
         },
         "17",
         [](QWidget& f) {
             return Find<QFontDialog>(f, "dlgInnerFont")->currentFont().pointSize() == 17;
         },
         "frmInner"},
    };
    auto saved = BuildForm();
    for (const RStoredKind& kind : kinds)
        kind.Change(*saved);
    // The store is a temporary that is gone when the statement ends; the checks below depend on
    // the file alone.
    TIniFileApp(saved->objectName(), QString()).SaveForm(saved.get(), flFull);
    for (const RStoredKind& kind : kinds)
        EXPECT_EQ(Stored(kind.Section, kind.Key), kind.Stored) << kind.Key;

    // Every supported named control, in the order of the walk; the font
    // dialog's six keys and the colours are in the section of the form that holds them.
    EXPECT_EQ(Keys().mid(5, 31),
              (QStringList{"FormFont",       "FormFontName",  "FormFontCharSet", "FormFontColor",
                           "FormFontSize",   "FormFontStyle", "actOption",       "chkGrey",
                           "rbFirst",        "rbSecond",      "cmbNone",         "cmbPick",
                           "numBox",         "edtName",       "spnCount",        "pgcPages",
                           "edtOnPage",      "hkHot",         "rgpChoice",       "trkLevel",
                           "dlgColor",       "dlgRed",        "splSide",         "splTop",
                           "sbrPos",         "dlgOpen",       "dlgFont",         "dlgFontName",
                           "dlgFontCharSet", "dlgFontColor",  "dlgFontSize"}));
    // Five keys precede the slice compared above, 31 are in it and one follows: 5 + 31 + 1 = 37. A
    // newly stored control on the form changes this count and the list.
    EXPECT_EQ(Keys().size(), 37) << Keys().join(' ').toStdString();

    auto loaded = BuildForm();
    TIniFileApp(loaded->objectName(), QString()).LoadForm(loaded.get(), flFull);
    for (const RStoredKind& kind : kinds)
        EXPECT_TRUE(kind.Restored(*loaded)) << kind.Key;
}

} // namespace

namespace {

// Nothing has been written to the temporary folder yet, so the load finds no stored value for any
// control.
TEST_F(ControlStoreTest, MissingKeysLeaveTheDesignedState) {
    auto form = BuildForm();
    TIniFileApp(form->objectName(), QString()).LoadForm(form.get(), flFull);
    EXPECT_EQ(Find<QComboBox>(*form, "cmbPick")->currentIndex(), 1) << "not the default 0";
    EXPECT_TRUE(Find<QRadioButton>(*form, "rbFirst")->isChecked());
    // Compares with an untouched form, since the initial pane sizes depend on the layout and
    // handle width, not on fixed numbers.
    EXPECT_EQ(Find<QSplitter>(*form, "splSide")->sizes(),
              BuildForm()->findChild<QSplitter*>("splSide")->sizes());
}

// A radio group stored with nothing checked comes back with nothing checked.
TEST_F(ControlStoreTest, RadioGroupStoredAsNoneClearsTheSelection) {
    auto saved = BuildForm();
    TIniFileApp(saved->objectName(), QString()).SaveForm(saved.get(), flFull);
    ASSERT_EQ(Stored("TestForm", "rgpChoice"), "-1");

    auto loaded = BuildForm();
    auto* group = Find<QButtonGroup>(*loaded, "rgpChoice");
    // Gives the load a selection to clear. An exclusive QButtonGroup ignores setChecked(false) on
    // its checked button, so the stored -1 cannot be applied by merely unchecking it.
    group->buttons()[1]->setChecked(true);
    TIniFileApp(loaded->objectName(), QString()).LoadForm(loaded.get(), flFull);
    EXPECT_EQ(group->checkedButton(), nullptr);
    group->buttons()[2]->setChecked(true);
    EXPECT_FALSE(group->buttons()[1]->isChecked()) << "the group is exclusive again";
}

// A dialog nobody used answers its folder as its file: sessions of saving and
// loading keep that folder instead of climbing to its parent.
TEST_F(ControlStoreTest, UnusedFileDialogKeepsItsFolder) {
    // Two levels deep, so that a slip to the parent would land in another existing folder and be
    // noticed.
    const QString folder = Dir.path() + "/Data/Deep/";
    QDir().mkpath(folder);
    auto form = BuildForm();
    Find<QFileDialog>(*form, "dlgOpen")->setDirectory(folder);
    // The second round saves the form that the first one loaded, so a loss of one level per
    // session would add up.
    for (int session = 0; session < 2; ++session) {
        TIniFileApp(form->objectName(), QString()).SaveForm(form.get(), flFull);
        form = BuildForm();
        TIniFileApp(form->objectName(), QString()).LoadForm(form.get(), flFull);
        EXPECT_EQ(Trail(Find<QFileDialog>(*form, "dlgOpen")->directory().path()), folder)
            << "session " << session;
    }
}

TEST_F(ControlStoreTest, WhatIsStoredAndWhatIsNot) {
    auto form = BuildForm();
    const TIniFileApp store("TestForm", QString());
    // A group box is not stored itself, although the controls inside it are.
    for (const char* name : {"btnGo", "lblNote", "grpBox"})
        EXPECT_FALSE(store.IsSupported(form->findChild<QObject*>(name))) << name;
    for (const char* name : {"frmInner", "edtName", "rgpChoice", "dlgFont"})
        EXPECT_TRUE(store.IsSupported(form->findChild<QObject*>(name))) << name;
}

// Only the controls placed directly on the group: not those inside a panel in it.
TEST_F(ControlStoreTest, GroupOperationsTakeDirectChildrenOnly) {
    auto form = BuildForm();
    auto* group = Find<QGroupBox>(*form, "grpBox");
    auto* panel = new QWidget(group);
    // Named and of a stored kind, so only its depth can keep it out of the file.
    Make<QLineEdit>(panel, "edtDeeper")->setText("deeper");
    Find<QLineEdit>(*form, "edtName")->setText("direct");
    TIniFileApp store("TestForm", QString());
    store.WriteGroup(group);
    EXPECT_EQ(Keys(), QStringList{"edtName"});

    // Emptied so that the text checked below must come from ReadGroup.
    Find<QLineEdit>(*form, "edtName")->clear();
    store.ReadGroup(group);
    EXPECT_EQ(Find<QLineEdit>(*form, "edtName")->text(), "direct");
}

TEST_F(ControlStoreTest, FailuresOfTheNameChecksAndOfStoredValues) {
    auto form = BuildForm();
    TIniFileApp store("TestForm", QString());
    // Placed in grpBox because the write error names the parent. A full save passes over unnamed
    // controls, whereas handing one directly to WriteComp or ReadComp is an error.
    auto* unnamed = new QLineEdit(Find<QGroupBox>(*form, "grpBox"));
    try {
        store.WriteComp(unnamed);
        ADD_FAILURE() << "no error for a control without a name";
    } catch (const Exception& error) {
        EXPECT_EQ(error.Message(),
                  "TIniFileVCL. The control has no name! Class: QLineEdit. Parent: grpBox");
    }
    try {
        // Reading fails with a different exception type and a text without the parent.
        store.ReadComp(unnamed);
        ADD_FAILURE() << "no assertion for a control without a name";
    } catch (const EAssertionFailed& error) {
        EXPECT_EQ(error.Message(), "TIniFileVCL-The control has no name! Class: QLineEdit");
    }

    // A radio button that takes Tab focus must be checked when it is loaded.
    auto* radio = Find<QRadioButton>(*form, "rbSecond");
    // StrongFocus includes Tab focus, unlike the ClickFocus set in BuildForm.
    radio->setFocusPolicy(Qt::StrongFocus);
    store.WriteString("TestForm", "rbSecond", "1");
    try {
        store.ReadComp(radio);
        ADD_FAILURE() << "no tab-stop error";
    } catch (const Exception& error) {
        EXPECT_EQ(error.Message(), "TabStop should not be true for rbSecond on TestForm");
    }
    // The stored value is 1, yet the button stays unchecked: the error comes before the value is
    // applied.
    EXPECT_FALSE(radio->isChecked());
    radio->setChecked(true);
    EXPECT_TRUE(store.ReadComp(radio));

    // Both values lie outside an unsigned 16-bit word, 0 to 65535, one above and one below.
    for (const char* code : {"70000", "-1"}) {
        store.WriteString("TestForm", "hkHot", code);
        EXPECT_THROW(store.ReadComp(Find<QKeySequenceEdit>(*form, "hkHot")), ERangeError) << code;
    }
    store.WriteString("TestForm", "dlgColor", "clChartreuse");
    // An unknown colour name is an exception here, whereas TextToColor answers it with an empty
    // result.
    EXPECT_THROW(store.ReadComp(Find<QColorDialog>(*form, "dlgColor")), EPlatformError);
}

// A hand-edited file: what does not convert gives the control's default, a
// long text comes back cut to 2047 characters, and the next save keeps every
// key the store does not write.
TEST_F(ControlStoreTest, HandEditedValuesFallBackAndTheNextSaveLosesNothing) {
    const QString longText(3000, 'x');
    // 99999999999 does not fit a 32-bit integer, and 2,5,5 is no number whether the comma is a
    // decimal separator or not. Keep and HandMade belong to no control.
    ASSERT_TRUE(WriteBytes(File, "[Other]\nKeep=1\n[TestForm]\nHandMade=yes\nspnCount=many\n"
                                 "trkLevel=99999999999\nactOption=yes\nnumBox=2,5,5\nedtName=" +
                                     longText.toUtf8() + "\n"));
    auto form = BuildForm();
    // The 5s make the zeros below meaningful: a key with an unusable value resets the control,
    // while an absent key would leave it as it was.
    Find<QSpinBox>(*form, "spnCount")->setValue(5);
    Find<QSlider>(*form, "trkLevel")->setValue(5);
    Find<QDoubleSpinBox>(*form, "numBox")->setValue(5);
    TIniFileApp(form->objectName(), QString()).LoadForm(form.get(), flFull);
    EXPECT_EQ(Find<QSpinBox>(*form, "spnCount")->value(), 0);
    EXPECT_EQ(Find<QSlider>(*form, "trkLevel")->value(), 0);
    EXPECT_FALSE(Find<QAction>(*form, "actOption")->isChecked());
    EXPECT_EQ(Find<QDoubleSpinBox>(*form, "numBox")->value(), 0);
    EXPECT_EQ(Find<QLineEdit>(*form, "edtName")->text().size(), 2047);

    TIniFileApp(form->objectName(), QString()).SaveForm(form.get(), flFull);
    EXPECT_EQ(Stored("Other", "Keep"), "1");
    EXPECT_EQ(Stored("TestForm", "HandMade"), "yes");
    // The unusable text "many" is replaced by the value the control fell back to.
    EXPECT_EQ(Stored("TestForm", "spnCount"), "0");
}

// Every named colour both ways, and the numeric forms.
TEST(ColorText, NamesAndNumbers) {
    // Plain colours hold blue, green and red from high to low, so clMaroon is 00000080 and clNavy
    // 00800000. The entries from clScrollBar on are FF000000 plus an index.
    const std::vector<std::pair<QString, quint32>> named{
        {"clBlack", 0x00000000},
        {"clMaroon", 0x00000080},
        {"clGreen", 0x00008000},
        {"clOlive", 0x00008080},
        {"clNavy", 0x00800000},
        {"clPurple", 0x00800080},
        {"clTeal", 0x00808000},
        {"clGray", 0x00808080},
        {"clSilver", 0x00C0C0C0},
        {"clRed", 0x000000FF},
        {"clLime", 0x0000FF00},
        {"clYellow", 0x0000FFFF},
        {"clBlue", 0x00FF0000},
        {"clFuchsia", 0x00FF00FF},
        {"clAqua", 0x00FFFF00},
        {"clWhite", 0x00FFFFFF},
        {"clMoneyGreen", 0x00C0DCC0},
        {"clSkyBlue", 0x00F0CAA6},
        {"clCream", 0x00F0FBFF},
        {"clMedGray", 0x00A4A0A0},
        {"clDefault", 0x20000000},
        {"clNone", 0x1FFFFFFF},
        {"clScrollBar", 0xFF000000},
        {"clBackground", 0xFF000001},
        {"clActiveCaption", 0xFF000002},
        {"clInactiveCaption", 0xFF000003},
        {"clMenu", 0xFF000004},
        {"clWindow", 0xFF000005},
        {"clWindowFrame", 0xFF000006},
        {"clMenuText", 0xFF000007},
        {"clWindowText", 0xFF000008},
        {"clCaptionText", 0xFF000009},
        {"clActiveBorder", 0xFF00000A},
        {"clInactiveBorder", 0xFF00000B},
        {"clAppWorkSpace", 0xFF00000C},
        {"clHighlight", 0xFF00000D},
        {"clHighlightText", 0xFF00000E},
        {"clBtnFace", 0xFF00000F},
        {"clBtnShadow", 0xFF000010},
        {"clGrayText", 0xFF000011},
        {"clBtnText", 0xFF000012},
        {"clInactiveCaptionText", 0xFF000013},
        {"clBtnHighlight", 0xFF000014},
        {"cl3DDkShadow", 0xFF000015},
        {"cl3DLight", 0xFF000016},
        {"clInfoText", 0xFF000017},
        {"clInfoBk", 0xFF000018},
        {"clHotLight", 0xFF00001A},
        {"clGradientActiveCaption", 0xFF00001B},
        {"clGradientInactiveCaption", 0xFF00001C},
        {"clMenuHighlight", 0xFF00001D},
        {"clMenuBar", 0xFF00001E},
    };
    ASSERT_EQ(named.size(), 52u);
    for (const auto& [name, value] : named) {
        EXPECT_EQ(ColorToText(value), name);
        // Lookup must accept the upper-case spelling, while ColorToText returns the mixed-case
        // one.
        EXPECT_EQ(TextToColor(name.toUpper()), value) << name.toStdString();
    }
    EXPECT_EQ(ColorToText(0x00FF8000), "$00FF8000");
    EXPECT_EQ(ColorToText(0xFF000019), "$FF000019") << "index 25 has no name";
    EXPECT_EQ(TextToColor("$00FF8000"), 0x00FF8000u);
    EXPECT_EQ(TextToColor("255"), 255u);
    // Read as unsigned 32 bits, -16777208 is 4294967296 - 16777208 = 4278190088, or FF000008, the
    // value of clWindowText.
    EXPECT_EQ(TextToColor("-16777208"), 0xFF000008u);
    // Among these are a dollar sign without digits, a sign after it, nine hex digits, which exceed
    // 32 bits, and a number with trailing letters.
    for (const char* bad : {"", "clChartreuse", "$", "$-1", "$123456789", "12abc"})
        EXPECT_FALSE(TextToColor(bad)) << bad;
}

} // namespace

namespace {

// AsString is static and receives no path, so it has to find the file by way of the host the
// fixture set up.
TEST_F(ControlStoreTest, AsStringIsTheWholeSettingsFile) {
    ASSERT_TRUE(WriteBytes(File, "[A]\nk=v\n"));
    EXPECT_EQ(TIniFileApp::AsString(), "[A]\nk=v\n");
}

} // namespace
