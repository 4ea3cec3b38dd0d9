// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/KeyStore.h"

#include "platform/ERegistryException.h"
#include "tests/support/FileBytes.h"
#include "tests/support/TempHome.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

// Checks that TKeyStore keeps registry-like keys as sections of an ini file in the user's
// configuration folder, and that on an unwritable path creating a key returns false, writing
// throws and reading finds nothing.
TEST(KeyStore, ValuesLiveInOneSectionPerKeyOfTheUsersStore) {
    TempHome home;
    TKeyStore store;
    EXPECT_EQ(store.FileName(), home.Config() + "Vellworks/registry.ini");
    EXPECT_FALSE(store.ReadText("Software\\Vellworks\\Pyrolane", "Install path"));

    EXPECT_TRUE(store.CreateKey("Software\\Vellworks\\Pyrolane"));
    store.WriteText("Software\\Vellworks\\Pyrolane", "App data path", "/home/u/.config/Pyrolane/");
    // Outer backslashes and letter case do not matter: this lands in the section made above, which
    // keeps its first spelling.
    store.WriteText("\\software\\vellworks\\pyrolane\\", "Install path", "/opt/pyrolane/");
    EXPECT_EQ(ReadBytes(store.FileName()), QByteArray("[Software\\Vellworks\\Pyrolane]\n"
                                                      "App data path=/home/u/.config/Pyrolane/\n"
                                                      "Install path=/opt/pyrolane/\n"));
    // A second store finds the value, so it was already in the file.
    EXPECT_EQ(TKeyStore().ReadText("SOFTWARE\\Vellworks\\Pyrolane", "install PATH"),
              "/opt/pyrolane/");
    EXPECT_FALSE(store.ReadText("Software\\Vellworks\\Other", "Install path"));
    EXPECT_FALSE(store.ReadText("Software\\Vellworks\\Pyrolane", "Missing"));
}

TEST(KeyStore, UnwritableStoreFailsAsTheCallerExpects) {
    TempHome home;
    // A plain file named like the folder blocks the path, whatever rights the user has.
    QFile(home.Home() + "blocker").open(QIODevice::WriteOnly);
    TKeyStore store(home.Home() + "blocker/registry.ini");
    EXPECT_FALSE(store.CreateKey("Software\\X"));
    EXPECT_THROW(store.WriteText("Software\\X", "Name", "Value"), ERegistryException);
    EXPECT_FALSE(store.ReadText("Software\\X", "Name"));
}

} // namespace
