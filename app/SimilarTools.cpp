// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/SimilarTools.h"

#include <QCoreApplication>
#include <QDir>
#include <QUrl>

QString SimilarToolsPage(const QString& ExeFolder) {
    // cleanPath resolves the "..": /usr/bin gives /usr/share/pyrolane/similar-tools.html.
    return QDir::cleanPath(ExeFolder + "/../share/pyrolane/similar-tools.html");
}

QString SimilarToolsAddress() {
    // Full encoding keeps a path with spaces a valid address.
    return QUrl::fromLocalFile(SimilarToolsPage(QCoreApplication::applicationDirPath()))
        .toString(QUrl::FullyEncoded);
}
