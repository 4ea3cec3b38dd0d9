// SPDX-License-Identifier: GPL-3.0-or-later
// Reads arbitrary data as a settings file through every typed read, then writes one value and
// checks that it reads back and that no other key of the file changed.
#include "platform/Exception.h"
#include "settings/IniFileEx.h"

#include <QByteArray>
#include <QList>
#include <QTemporaryDir>
#include <cstdlib>

namespace {

struct RName {
    QString Section;
    QString Key;
};

bool Same(const QString& A, const QString& B) {
    return A.trimmed().compare(B.trimmed(), Qt::CaseInsensitive) == 0;
}

// Every read opens and parses the whole file, so the checks look at this many keys at most.
constexpr qsizetype MaxNames = 48;

// The section and key names of a file, found by the plain rules of the format: a line
// "[name]" opens a section, a line "key=value" inside one names a key.
QList<RName> NamesOf(const QByteArray& Bytes) {
    QList<RName> names;
    QString section;
    bool inSection = false;
    for (const QByteArray& raw : Bytes.split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        const qsizetype close = line.indexOf(']');
        if (line.startsWith('[') && close > 0) {
            section = line.mid(1, close - 1);
            inSection = true;
        } else if (inSection && line.indexOf('=') > 0 && !line.startsWith(';')) {
            names.append({section, line.left(line.indexOf('='))});
            if (names.size() == MaxNames)
                break;
        }
    }
    return names;
}

// Every typed read of one key; the text read is returned for comparison.
QString ReadAllWays(const RName& Name, const QString& File) {
    TIniFileEx ini(Name.Section, File);
    ini.Read(Name.Key, qint32{3});
    ini.Read(Name.Key, true);
    ini.Read(Name.Key, 1.5);
    ini.ReadDate(Name.Key, 2.0);
    ini.Read(Name.Key);
    ini.ValueExists(Name.Key);
    return ini.Read(Name.Key, "\x01missing");
}

[[noreturn]] void Fault() {
    std::abort();
}

void WriteAndCheck(const QList<RName>& Names, const RName& Target, const QString& File) {
    QList<QString> before;
    for (const RName& name : Names)
        before.append(ReadAllWays(name, File));
    TIniFileEx ini(Target.Section, File);
    try {
        ini.Write(Target.Key, QString("fuzz value"));
    } catch (const Exception&) {
        return; // a name the file cannot hold is refused before anything changes
    }
    if (ini.Read(Target.Key, "") != "fuzz value")
        Fault();
    for (qsizetype i = 0; i < Names.size(); ++i) {
        const bool written =
            Same(Names[i].Section, Target.Section) && Same(Names[i].Key, Target.Key);
        if (!written && ReadAllWays(Names[i], File) != before[i])
            Fault();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    static QTemporaryDir Folder;
    const QString file = Folder.filePath("Pyrolane.ini");
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        out.write(reinterpret_cast<const char*>(Data), qint64(Size)) != qint64(Size))
        Fault();
    out.close();
    const QList<RName> names =
        NamesOf(QByteArray::fromRawData(reinterpret_cast<const char*>(Data), qsizetype(Size)));
    // An existing key is rewritten, and a key the file does not have yet is added.
    if (!names.isEmpty())
        WriteAndCheck(names, names[qsizetype(Size % size_t(names.size()))], file);
    WriteAndCheck(names, {"Fuzz Section", "New Key"}, file);
    return 0;
}
