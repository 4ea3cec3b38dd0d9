// SPDX-License-Identifier: GPL-3.0-or-later
#include "controls/FloatSpinEdit.h"
#include "controls/VellFileList.h"
#include "controls/VellPathEdit.h"
#include "controls/VellSpinEditD.h"
#include "controls/VellSpinEditSplit.h"
#include "platform/Exception.h"
#include "platform/RegionalFormats.h"
#include "settings/widgets/FormPlacement.h"
#include "settings/widgets/IniFileVCL.h"
#include "tests/settings/FakeStoreHost.h"
#include "tests/support/FileBytes.h"
#include "tests/support/QtPrinters.h"

#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace {

// A timer that only the test could fire.
class IdleTimer final : public IControlTimer {
public:
    void SetInterval(int Value) override { FInterval = Value; }
    int Interval() const override { return FInterval; }
    // Start only sets the flag, so a delayed change stays pending until some code calls Stop, and
    // no test depends on real time.
    void Start() override { FActive = true; }
    void Stop() override { FActive = false; }
    bool Active() const override { return FActive; }

private:
    int FInterval = 0;
    bool FActive = false;
};

// Stores keep a control's value under its object name, so each control needs one before it is
// saved or loaded.
template <class T> T* Named(T* Widget, const QString& Name) {
    Widget->setObjectName(Name);
    return Widget;
}

class LibraryStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The C locale fixes the decimal point, so that 2.5 is stored as "2.5" on every machine.
        TRegionalFormats::Set(QLocale::c());
        // Both files must exist before a file list can select them.
        ASSERT_TRUE(WriteBytes(Files + "a.txt", "a"));
        ASSERT_TRUE(WriteBytes(Files + "b.txt", "b"));
    }
    // Takes the fixed locale away again, since the formats are shared by later tests in the
    // process.
    void TearDown() override { TRegionalFormats::Capture(); }

    // The test form: one of each library control, with its designed state.
    std::unique_ptr<TTestForm> BuildForm() const {
        // The form is the parent of every control below and deletes them with itself, so the bare
        // new calls leak nothing.
        auto form = std::make_unique<TTestForm>("LibForm");
        QWidget* f = form.get();
        Named(new TVellPathEdit(f), "pthOut");
        Named(new TVellSpinEditSplit(f), "splLoad");
        Named(new TFloatSpinEdit(f), "fseRatio");
        Named(new TVellFileList(f), "lstFiles")->SetDirectory(Files);
        Named(new TVellSpinEditD(f, std::make_unique<IdleTimer>()), "sedDelay");
        // A kind that the stores do not support; a full save of the form has to pass over it
        // without an error.
        Named(new QPushButton(f), "btnGo");
        return form;
    }
    // Gives nullptr unless a child has both the type and the name.
    template <class T> static T* Find(QWidget& Form, const char* Name) {
        return Form.findChild<T*>(Name);
    }
    // Reads the file through a separate object, so it sees only what a store has really written.
    // "<missing>" sets an absent key apart from an empty value.
    QString Stored(const QString& Key) const {
        return TIniFileEx("LibForm", File).Read(Key, "<missing>");
    }

    // The order of these members matters: File and Files are built from Dir, and Host from File.
    // In reverse, Host goes first and unregisters itself while the folder still exists.
    QTemporaryDir Dir;
    QString File = Dir.filePath("Pyrolane.ini");
    QString Files = Dir.path() + "/Data/";
    FakeStoreHost Host{File};
};

TEST_F(LibraryStoreTest, FullSaveAndLoadOfEveryLibraryControl) {
    auto saved = BuildForm();
    Find<TVellPathEdit>(*saved, "pthOut")->SetPath(Files);
    Find<TVellSpinEditSplit>(*saved, "splLoad")->SetValue(42);
    Find<TFloatSpinEdit>(*saved, "fseRatio")->SetValue(2.5);
    Find<TVellFileList>(*saved, "lstFiles")->SelectItem("b.txt");
    Find<TVellSpinEditD>(*saved, "sedDelay")->SetValue(7);
    TIniFileVCL("LibForm", QString()).SaveForm(saved.get(), flFull);
    EXPECT_EQ(Stored("pthOut"), Files);
    EXPECT_EQ(Stored("splLoad"), "42");
    EXPECT_EQ(Stored("fseRatio"), "2.5");
    EXPECT_EQ(Stored("lstFiles"), Files + "b.txt") << "the full path, not the item";
    EXPECT_EQ(Stored("sedDelay"), "7");
    EXPECT_EQ(Stored("Spin"), "<missing>") << "the strip's parts are its own";
    EXPECT_EQ(Stored("PathEdit"), "<missing>");

    // A fresh form has none of the values set above, so what it shows after the load came from the
    // file.
    auto loaded = BuildForm();
    TIniFileVCL("LibForm", QString()).LoadForm(loaded.get(), flFull);
    EXPECT_EQ(Find<TVellPathEdit>(*loaded, "pthOut")->Path(), Files);
    EXPECT_EQ(Find<TVellSpinEditSplit>(*loaded, "splLoad")->Value(), 42);
    EXPECT_EQ(Find<TFloatSpinEdit>(*loaded, "fseRatio")->Value(), 2.5);
    EXPECT_EQ(Find<TVellFileList>(*loaded, "lstFiles")->SelectedItem(), "b.txt");
    auto* delayed = Find<TVellSpinEditD>(*loaded, "sedDelay");
    EXPECT_EQ(delayed->Value(), 7);

    // A file that is gone leaves the selection as it is.
    QFile::remove(Files + "b.txt");
    auto again = BuildForm();
    // The file still names b.txt. Selecting a.txt first makes an untouched selection differ from a
    // cleared one.
    Find<TVellFileList>(*again, "lstFiles")->SelectItem("a.txt");
    TIniFileVCL("LibForm", QString()).LoadForm(again.get(), flFull);
    EXPECT_EQ(Find<TVellFileList>(*again, "lstFiles")->SelectedItem(), "a.txt");
}

// The form-state save stores library controls; the form-state load restores
// only what the base store knows (the delayed spin edit is a spin edit).
TEST_F(LibraryStoreTest, FormStateSavesLibraryControlsButLoadsOnlyBaseOnes) {
    auto saved = BuildForm();
    Find<TVellSpinEditSplit>(*saved, "splLoad")->SetValue(42);
    Find<TVellSpinEditD>(*saved, "sedDelay")->SetValue(7);
    SaveFormState(saved.get(), flFull);
    EXPECT_EQ(Stored("splLoad"), "42");
    auto loaded = BuildForm();
    LoadFormState(loaded.get(), flFull);
    // 42 is in the file, as checked above, but this load passes the control over and it keeps its
    // initial 0.
    EXPECT_EQ(Find<TVellSpinEditSplit>(*loaded, "splLoad")->Value(), 0);
    EXPECT_EQ(Find<TVellSpinEditD>(*loaded, "sedDelay")->Value(), 7);
}

TEST_F(LibraryStoreTest, UnknownKindsAndOtherFormats) {
    auto form = BuildForm();
    TIniFileVCL store("LibForm", QString());
    auto* button = Find<QPushButton>(*form, "btnGo");
    EXPECT_FALSE(store.IsSupported(button));
    EXPECT_TRUE(store.IsSupported(Find<TVellFileList>(*form, "lstFiles")));
    EXPECT_FALSE(
        TIniFileApp("LibForm", QString()).IsSupported(Find<TVellFileList>(*form, "lstFiles")))
        << "the base store has no file list";
    try {
        // The message names the control's class and its object name, so the control can be found
        // on the form.
        store.WriteComp(button);
        ADD_FAILURE();
    } catch (const Exception& error) {
        EXPECT_EQ(error.Message(), "Unsupported control: QPushButton, btnGo");
    }
    // The stored value is looked up before the kind of control matters: with no value this counts
    // as success, and once "btnGo" has one, the same call throws.
    EXPECT_TRUE(store.ReadComp(button)) << "nothing stored under its name";
    store.Write("btnGo", QString("1"));
    EXPECT_THROW(store.ReadComp(button), Exception);

    // A float written with a decimal comma does not read under a decimal point.
    TRegionalFormats::Set(QLocale(QLocale::German));
    // The control still holds 2.5 when it is read again below, so the final 0 shows that an
    // unreadable text resets the value instead of keeping it.
    Find<TFloatSpinEdit>(*form, "fseRatio")->SetValue(2.5);
    store.WriteComp(Find<TFloatSpinEdit>(*form, "fseRatio"));
    EXPECT_EQ(Stored("fseRatio"), "2,5");
    TRegionalFormats::Set(QLocale::c());
    store.ReadComp(Find<TFloatSpinEdit>(*form, "fseRatio"));
    EXPECT_EQ(Find<TFloatSpinEdit>(*form, "fseRatio")->Value(), 0);
}

// Loading is not the user's change: the delayed spin edit's pending event is cancelled.
TEST_F(LibraryStoreTest, LoadingCancelsTheDelayedChange) {
    // The spin edit owns the timer; this bare pointer only watches it and is valid as long as the
    // spin edit lives.
    auto* timer = new IdleTimer;
    TVellSpinEditD delayed(nullptr, std::unique_ptr<IControlTimer>(timer));
    delayed.setObjectName("sedDelay");
    TIniFileVCL store("LibForm", QString());
    store.Write("sedDelay", qint32{9});
    store.ReadComp(&delayed);
    EXPECT_EQ(delayed.Value(), 9);
    // False here means that no Start was left without a Stop after it.
    EXPECT_FALSE(timer->Active());
}

// A hand-edited value past a spin edit's limits comes back inside them.
TEST_F(LibraryStoreTest, LoadedSpinEditStaysInsideItsLimits) {
    TVellSpinEditD delayed(nullptr, std::make_unique<IdleTimer>());
    delayed.setObjectName("sedDelay");
    delayed.SetMinValue(1);
    delayed.SetMaxValue(10);
    TIniFileVCL store("LibForm", QString());
    // Written straight to the store, because the control itself could not be the source of a value
    // above its maximum of 10.
    store.Write("sedDelay", qint32{999999});
    store.ReadComp(&delayed);
    EXPECT_EQ(delayed.Value(), 10);
}

} // namespace
