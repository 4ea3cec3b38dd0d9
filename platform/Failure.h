// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <exception>

// Common shape of the three kinds of failure: a message text, readable as
// QString and as UTF-8 through what(). The kinds themselves are the derived
// classes Exception, EAssertionFailed and EPlatformError; catch those.
class Failure : public std::exception {
public:
    explicit Failure(const QString& message) : FMessage(message), FUtf8(message.toUtf8()) {}

    const QString& Message() const noexcept { return FMessage; }
    const char* what() const noexcept override { return FUtf8.constData(); }

private:
    QString FMessage;
    QByteArray FUtf8;
};
