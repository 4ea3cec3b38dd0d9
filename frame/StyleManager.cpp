// SPDX-License-Identifier: GPL-3.0-or-later
#include "frame/StyleManager.h"

#include "system/MessageBoxes.h"

#include <QApplication>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace {

QString FindStyleFile(const QString& name) {
    QDirIterator styles(":/styles", {"*.qss"}, QDir::Files);
    while (styles.hasNext()) {
        QString path = styles.next();
        // Only the last suffix is cut off, so a file Flat.2.qss is found as Flat.2.
        if (QFileInfo(path).completeBaseName().compare(name, Qt::CaseInsensitive) == 0)
            return path;
    }
    return QString();
}

} // namespace

bool TStyleManager::TrySetStyle(const QString& Name) {
    QFile file(FindStyleFile(Name));
    // An empty path means that no file matched; a file that cannot be opened is reported in the
    // same way.
    if (file.fileName().isEmpty() || !file.open(QIODevice::ReadOnly)) {
        MsgBoxError(QString("Style '%1' not found").arg(Name));
        return false;
    }
    // The new sheet replaces the previous one whole, so styles do not add up.
    qApp->setStyleSheet(QString::fromUtf8(file.readAll()));
    return true;
}
