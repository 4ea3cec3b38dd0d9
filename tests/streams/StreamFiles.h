// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "streams/VellBuffStream2.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <initializer_list>

// Bytes written as a list of numbers, the way the file formats are documented.
inline QByteArray Bytes(std::initializer_list<int> Values) {
    QByteArray Result;
    for (int Value : Values)
        Result.append(static_cast<char>(Value));
    return Result;
}

// A private folder in which a test writes and reads its files.
class TStreamFiles {
public:
    QString Path(const QString& Name = QStringLiteral("data.bin")) const {
        return FFolder.filePath(Name);
    }

    static QByteArray Contents(const QString& FileName) {
        QFile File(FileName);
        EXPECT_TRUE(File.open(QIODevice::ReadOnly)) << FileName.toStdString();
        return File.readAll();
    }

    QString WriteFile(const QByteArray& Data, const QString& Name = QStringLiteral("data.bin")) {
        QFile File(Path(Name));
        EXPECT_TRUE(File.open(QIODevice::WriteOnly));
        File.write(Data);
        return File.fileName();
    }

    // The bytes that Writer leaves in a new file written through Stream.
    template <class Stream = TVellBuffStream2, class Fn> QByteArray Written(Fn&& Writer) {
        {
            auto Out = Stream::CreateWrite(Path());
            Writer(Out);
        }
        return Contents(Path());
    }

    // A stream reading a file that holds Data.
    template <class Stream = TVellBuffStream2> Stream Over(const QByteArray& Data) {
        return Stream::CreateRead(WriteFile(Data));
    }

private:
    QTemporaryDir FFolder;
};

// The message of the failure of type E that Action raises; a test failure when it raises none.
// A failure of another type escapes and fails the test on its own.
template <class E, class Fn> QString FailureOf(Fn&& Action) {
    try {
        Action();
    } catch (const E& Error) {
        return Error.Message();
    }
    ADD_FAILURE() << "nothing was raised";
    return {};
}
