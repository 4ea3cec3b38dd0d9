// SPDX-License-Identifier: GPL-3.0-or-later
#include "stress/FaultInjection.h"

#include "platform/Exception.h"

#include <QStringList>

namespace {

QString Name() {
    return QString::fromLatin1(FaultInjectionVariable);
}

// Whole is the variable's full text and serves only the message. Spaces around the number are
// accepted; an empty part or a number beyond 64 bits is not.
qint64 ParseNumber(const QString& Text, const QString& Whole) {
    bool ok = false;
    const qint64 value = Text.trimmed().toLongLong(&ok);
    if (!ok)
        throw Exception(QStringLiteral("%1: '%2' is not processor:every").arg(Name(), Whole));
    return value;
}

constexpr TFaultKind Kinds[] = {TFaultKind::fkWrongResult, TFaultKind::fkCrash, TFaultKind::fkHang,
                                TFaultKind::fkCorrupt};

// Matches against the words of FaultKindWord, so the two cannot disagree on spelling. A new kind
// must also be added to Kinds, or its word is refused.
TFaultKind ParseKind(const QString& Word, const QString& Whole) {
    for (const TFaultKind kind : Kinds)
        if (Word.trimmed() == QLatin1String(FaultKindWord(kind)))
            return kind;
    throw Exception(QStringLiteral("%1: '%2' is not a kind of fault (wrong, crash, hang, corrupt)")
                        .arg(Name(), Whole));
}

} // namespace

const char* FaultKindWord(TFaultKind Kind) {
    switch (Kind) {
    case TFaultKind::fkCrash:
        return "crash";
    case TFaultKind::fkHang:
        return "hang";
    case TFaultKind::fkCorrupt:
        return "corrupt";
    case TFaultKind::fkWrongResult:
        // Shares the return after the switch with any value outside the enumeration.
        break;
    }
    return "wrong";
}

RFaultInjection ParseFaultInjection(const QString& Text) {
    // Empty parts are kept: "3:" splits into two parts and fails later, in ParseNumber, while
    // "3:100:crash" gives three.
    const QStringList parts = Text.split(QLatin1Char(':'));
    if (parts.size() != 2 && parts.size() != 3)
        throw Exception(QStringLiteral("%1: '%2' is not processor:every").arg(Name(), Text));
    const qint64 cpu = ParseNumber(parts[0], Text);
    const qint64 every = ParseNumber(parts[1], Text);
    // The range is checked on the 64-bit value, before the cast to int could cut it short.
    if (cpu < 0 || cpu > INT32_MAX)
        throw Exception(QStringLiteral("%1: processor %2 does not exist").arg(Name()).arg(cpu));
    // Zero is refused here, although in RFaultInjection it means no injection, so parsed text
    // always describes an active fault.
    if (every < 1)
        throw Exception(QStringLiteral("%1: every %2 is not 1 or more").arg(Name()).arg(every));
    return {static_cast<int>(cpu), static_cast<std::uint64_t>(every),
            parts.size() == 3 ? ParseKind(parts[2], Text) : TFaultKind::fkWrongResult};
}
