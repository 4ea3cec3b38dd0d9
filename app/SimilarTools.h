// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The one address of the page of similar tools, opened by the link at the top
// of the main window and by the rare visit at closing. The page ships with the
// program, in share/pyrolane/ beside the folder that holds the program, both
// in the build tree and where it is installed, so it opens without a network.
// To send users to a site instead, return its address here.
QString SimilarToolsAddress();

// Where the shipped page is expected: ../share/pyrolane/ from ExeFolder.
QString SimilarToolsPage(const QString& ExeFolder);
