// SPDX-License-Identifier: GPL-3.0-or-later
// The two cases that Qt's own move to the Trash gets wrong, held for ours.
#include "platform/Trash.h"
#include "tests/support/FileBytes.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TempHome.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

// Exercises MoveToTrash inside a temporary home: one test takes the data folder away first, the
// other trashes a name full of awkward characters. Both write an item, move it, then read the
// files and info folders of the home Trash directly.
TEST(Trash, AMissingDataFolderIsMadeAndTheItemGoesToTheHomeTrash) {
    TempHome home;
    QDir().rmpath(home.Data());
    ASSERT_FALSE(QFileInfo::exists(home.Data()));
    const QString item = home.Home() + "work/first.txt";
    ASSERT_TRUE(WriteBytes(item, "content"));
    // If a missing data folder left a relative path, its files folder would appear here, where the
    // last check looks.
    QDir::setCurrent(home.Home() + "work");
    MoveToTrash(item);
    EXPECT_EQ(ReadBytes(home.Data() + "Trash/files/first.txt"), QByteArray("content"));
    EXPECT_FALSE(QFileInfo::exists(home.Home() + "work/files"))
        << "nothing under the current folder";
}

// The newline becomes %0A, the space %20 and the percent sign %25, while the info file's own name
// stays raw.
TEST(Trash, InfoPathIsPercentEncodedSoEveryNameReadsBack) {
    TempHome home;
    const QString item = home.Home() + "line\nbreak 100%";
    ASSERT_TRUE(WriteBytes(item, "x"));
    MoveToTrash(item);
    const QByteArray info = ReadBytes(home.Data() + "Trash/info/line\nbreak 100%.trashinfo");
    const QByteArray path = QFile::encodeName(home.Home()).replace(" ", "%20");
    EXPECT_TRUE(
        info.startsWith("[Trash Info]\nPath=" + path + "line%0Abreak%20100%25\nDeletionDate="))
        << info.constData();
}

} // namespace
