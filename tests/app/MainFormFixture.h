// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/CoreRows.h"
#include "app/MainForm.h"
#include "controls/VellCheckBox.h"
#include "run/RunController.h"
#include "tests/support/FakeFileDialogs.h"
#include "tests/support/FakeLauncher.h"
#include "tests/support/FakeMessageBoxes.h"
#include "tests/support/main/TestAppData.h"

#include <QCoreApplication>
#include <QEvent>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>

// What the application object does for every form it creates: the late
// initialization that builds the processor rows and shows the window.
inline void DeliverLateInit(TMainForm& form) {
    QCoreApplication::postEvent(&form, new QEvent(static_cast<QEvent::Type>(TForm::MSG_LateInit)));
    QCoreApplication::processEvents();
}

// The main window under test: it never draws the one-in-fifty visit by chance,
// message boxes, launches and file dialogs are faked, and every static hook a
// test sets (processor count, random draw, system root, session clock, seed) is put
// back as it was found, so no test leaks into the next.
class MainFormFixture : public testing::Test {
protected:
    void SetUp() override {
        TestAppData();
        TMainForm::RandomDraw = [] { return 0; };
        TMainForm::WorkerProgram = PYRO_WORKER;
    }
    void TearDown() override {
        Form.reset();
        TMainForm::CoreCountSource = FCoreCountSource;
        TMainForm::RandomDraw = FRandomDraw;
        TMainForm::SystemRoot.swap(FRoot);
        TMainForm::SessionClock = FSessionClock;
        TMainForm::Seed.reset();
    }

    // A window that has been through its late initialization with a chosen
    // processor count, over the system tree at Root.
    // The root is swapped in and out rather than assigned: assigning a short
    // text to a string makes GCC 12 at -O3 warn of an overlapping copy that
    // cannot happen (-Wrestrict), which -Werror would make fatal.
    void Start(int cores, std::string root = "/") {
        TMainForm::SystemRoot.swap(root);
        TMainForm::CoreCountSource = [cores] { return cores; };
        Form = std::make_unique<TMainForm>();
        ::DeliverLateInit(*Form);
    }
    void DeliverLateInit() { ::DeliverLateInit(*Form); }

    TVellCheckBox* Box(int core) const {
        return Form->CoreBoxes().at(static_cast<std::size_t>(core - 1));
    }
    int Suspends(int core) const {
        return Form->Workers().Threads().at(static_cast<std::size_t>(core - 1))->SuspendCount();
    }

    FakeMessageBoxes Boxes;
    FakeLauncher Launches;
    FakeFileDialogs Dialogs;
    std::unique_ptr<TMainForm> Form;

private:
    const std::function<int()> FCoreCountSource = TMainForm::CoreCountSource;
    const std::function<int()> FRandomDraw = TMainForm::RandomDraw;
    std::string FRoot = TMainForm::SystemRoot;
    const IClock* const FSessionClock = TMainForm::SessionClock;
};
