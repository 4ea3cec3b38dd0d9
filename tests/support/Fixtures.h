#pragma once

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <memory>

// The processor fixtures of tests/fixtures: small trees of the kernel's files.
inline QString FixturePath(const QString& name) {
    return QStringLiteral(PYRO_FIXTURES) + "/" + name;
}

// A private copy of a fixture that a test may change (files vanishing,
// processors going offline, the second reading of the counters).
class TFixtureCopy final {
public:
    explicit TFixtureCopy(const QString& name) {
        const QString from = FixturePath(name);
        QDirIterator files(from, QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString source = files.next();
            const QString target = FDir.filePath(source.mid(from.size() + 1));
            QDir().mkpath(QFileInfo(target).path());
            QFile::copy(source, target);
        }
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
