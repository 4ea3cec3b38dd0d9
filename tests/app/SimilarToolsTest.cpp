// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/SimilarTools.h"
#include "tests/support/QtPrinters.h"

#include <QFileInfo>
#include <QUrl>
#include <gtest/gtest.h>

// The page is found where the program looks for it, in the build tree as
// when installed: share/pyrolane/ beside the program's own folder.
TEST(SimilarTools, ThePageShipsBesideTheProgram) {
    const QString page = SimilarToolsPage(PYRO_EXE_DIR);
    EXPECT_TRUE(QFileInfo(page).isFile()) << qPrintable(page);
    EXPECT_EQ(SimilarToolsPage("/usr/bin"), "/usr/share/pyrolane/similar-tools.html");
    EXPECT_EQ(QUrl::fromLocalFile("/opt/my tools/a#b.html").toString(QUrl::FullyEncoded),
              "file:///opt/my%20tools/a%23b.html")
        << "an address that survives any folder name";
}
