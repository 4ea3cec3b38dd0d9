// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/XdgAutoStart.h"

#include "tests/support/FileBytes.h"
#include "tests/support/TempHome.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

// Splits an Exec value into arguments the way a desktop reads it: string
// escapes first, then quoting, then "%%" as a literal "%".
QStringList ParseExec(const QString& Value) {
    // The first pass undoes the string escapes of the desktop file; quotes and "%%" wait for the
    // second, so that an escaped character is seen there already decoded.
    QString line;
    for (qsizetype i = 0; i < Value.size(); ++i) {
        // A backslash at the very end has nothing to escape and is kept as text.
        if (Value[i] != '\\' || i + 1 == Value.size()) {
            line += Value[i];
            continue;
        }
        // The index moves past the escaped character, so in "\\\\s" the second backslash cannot
        // start another escape. An unknown escape gives the character itself.
        const QChar next = Value[++i];
        line += next == 's'   ? QChar(' ')
                : next == 'n' ? QChar('\n')
                : next == 't' ? QChar('\t')
                : next == 'r' ? QChar('\r')
                              : next;
    }
    QStringList args;
    QString arg;
    // "any" remembers that a quote was opened, so that "" yields an empty argument instead of
    // none.
    bool quoted = false, any = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar ch = line[i];
        if (ch == '"') {
            quoted = !quoted;
            any = true;
        } else if (quoted && ch == '\\' && i + 1 < line.size()) {
            // A backslash escapes only inside quotes; outside them it falls through to ordinary
            // text.
            arg += line[++i];
        } else if (ch == '%' && i + 1 < line.size() && line[i + 1] == '%') {
            arg += line[++i];
        } else if (!quoted && ch == ' ') {
            // Runs of blanks between arguments add nothing, because neither text nor a quote was
            // seen between them.
            if (any || !arg.isEmpty())
                args << arg;
            arg.clear();
            any = false;
        } else {
            arg += ch;
        }
    }
    if (any || !arg.isEmpty())
        args << arg;
    return args;
}

TEST(XdgAutoStart, EntryFileRunsTheQuotedProgram) {
    TempHome home;
    TXdgAutoStart autoStart;
    const QString entry = home.Config() + "autostart/Pyrolane.desktop";
    EXPECT_EQ(autoStart.EntryFileName("Pyrolane"), entry);
    EXPECT_TRUE(autoStart.Add("Pyrolane", "/opt/my apps/Pyrolane"));
    // TryExec carries the bare path, while Exec needs the quoted form because of the blank in the
    // folder name.
    EXPECT_EQ(ReadBytes(entry), QByteArray("[Desktop Entry]\nType=Application\nName=Pyrolane\n"
                                           "TryExec=/opt/my apps/Pyrolane\n"
                                           "Exec=\"/opt/my apps/Pyrolane\"\n"));
    EXPECT_TRUE(autoStart.Remove("Pyrolane"));
    EXPECT_FALSE(QFileInfo::exists(entry));
    EXPECT_TRUE(autoStart.Remove("Pyrolane")) << "a missing entry is no error";
}

TEST(XdgAutoStart, NoPathCanChangeWhatIsRun) {
    const QString paths[] = {
        "/opt/a b/prog",
        "/opt/\"quoted\"/prog",
        "/opt/$(rm -rf ~)/prog",
        "/opt/`id`/prog",
        "/opt/back\\slash/prog",
        "/opt/100%/%f %U/prog",
        "/opt/new\nline\ttab\r/prog",
        "/opt/;&|<>*?'/prog",
        " /leading blank",
    };
    // Each path must come back as exactly one argument, equal to the original. A blank, quote or
    // shell character that escaped its quoting would split or alter it.
    for (const QString& path : paths) {
        const QString value = TXdgAutoStart::ExecValue(path);
        // A raw line break would end the Exec line and let the rest of the path be read as another
        // line of the entry.
        EXPECT_FALSE(value.contains('\n')) << value.toStdString();
        EXPECT_EQ(ParseExec(value), QStringList{path}) << value.toStdString();
    }
    // Both layers show here: the backslash is doubled by the quoting and again by the string
    // escape, giving four, while "$" gains one backslash that is then doubled. "%" becomes "%%".
    EXPECT_EQ(TXdgAutoStart::ExecValue("/a\\b$c%d"), "\"/a\\\\\\\\b\\\\$c%%d\"");
}

TEST(XdgAutoStart, NamesThatCannotNameAnEntryAreRefused) {
    TempHome home;
    TXdgAutoStart autoStart;
    for (const char* name : {"", ".", "..", "a/b"}) {
        EXPECT_FALSE(autoStart.Add(name, "/bin/true")) << name;
        EXPECT_FALSE(autoStart.Remove(name)) << name;
    }
    // A plain file stands where a folder would be needed, so the entry cannot be created and Add
    // must answer false.
    QFile(home.Home() + "blocker").open(QIODevice::WriteOnly);
    EXPECT_FALSE(TXdgAutoStart(home.Home() + "blocker/autostart").Add("P", "/bin/true"));
}

} // namespace
