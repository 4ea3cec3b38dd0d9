// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <filesystem>

// The processor fixtures of tests/fixtures: small trees of the kernel's files.
inline QString FixturePath(const QString& name) {
    return QStringLiteral(PYRO_FIXTURES) + "/" + name;
}

// A private copy of a fixture that a test may change (files vanishing,
// processors going offline, the second reading of the counters).
class TFixtureCopy final {
public:
    explicit TFixtureCopy(const QString& name) {
        std::filesystem::copy(FixturePath(name).toStdString(), FDir.path().toStdString(),
                              std::filesystem::copy_options::recursive);
    }

    QString Root() const { return FDir.path(); }
    std::string RootText() const { return FDir.path().toStdString(); }
    QString File(const QString& relative) const { return FDir.filePath(relative); }

    // Writes a file of the tree, replacing it.
    void Write(const QString& relative, const QByteArray& bytes) const {
        QDir().mkpath(QFileInfo(File(relative)).path());
        QFile file(File(relative));
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(bytes);
    }
    // The second reading of proc/stat, for the loads.
    void NextStat() const {
        QFile::remove(File("proc/stat"));
        QFile::copy(File("proc/stat.later"), File("proc/stat"));
    }

private:
    QTemporaryDir FDir;
};
