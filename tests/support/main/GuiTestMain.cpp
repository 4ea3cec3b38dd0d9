// The main of test programs that need widgets: a throw-away home for every
// file the program would write, then the application object of the platform.
#include "frame/Application.h"
#include "platform/FixedFileInfo.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

// Test programs carry a version of their own, so version texts can be checked.
PYRO_DEFINE_VERSION_RECORD(2, 5, 7, 1234);

int main(int argc, char** argv) {
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/.config").toLocal8Bit());
    qputenv("XDG_DATA_HOME", (home.path() + "/.local/share").toLocal8Bit());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    testing::InitGoogleTest(&argc, argv);
    TApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
