// SPDX-License-Identifier: GPL-3.0-or-later
// The main of test programs that need widgets: a throw-away home for every
// file the program would write, then the application object of the platform.
#include "frame/Application.h"
#include "platform/FixedFileInfo.h"
#include "tests/support/main/ThrowAwayHome.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

// Test programs carry a version of their own, so version texts can be checked.
PYRO_DEFINE_VERSION_RECORD(2, 5, 7, 1234);

int main(int argc, char** argv) {
    QTemporaryDir home;
    UseThrowAwayHome(home);
    testing::InitGoogleTest(&argc, argv);
    TApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
