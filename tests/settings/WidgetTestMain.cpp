// SPDX-License-Identifier: GPL-3.0-or-later
// The main of the store and control tests that need widgets but not the frame:
// a throw-away home, the offscreen platform and a plain application object.
#include "tests/support/main/ThrowAwayHome.h"

#include <QApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Read by ThreadSanitizer alone. A file dialog's model gathers file details on
// a thread of Qt's own, which it starts and joins inside Qt; Qt is not built
// for ThreadSanitizer, so those waits look like races. Nothing of ours runs
// on that thread.
extern "C" const char* __tsan_default_suppressions() {
    return "race:libQt6Core.so\n";
}

int main(int argc, char** argv) {
    QTemporaryDir home;
    UseThrowAwayHome(home);
    testing::InitGoogleTest(&argc, argv);
    QApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
