// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/RunSeed.h"

#include "platform/Exception.h"

#include <QRandomGenerator>
#include <algorithm>
#include <limits>

namespace {

const QString SeedOption = QStringLiteral("--seed");

} // namespace

std::uint64_t NewRunSeed() {
    // The bound is exclusive, so a seed runs from 0 to 2147483647, ten digits at most.
    return QRandomGenerator::global()->bounded(1U << 31);
}

std::uint64_t ParseSeed(const QString& Text) {
    bool ok = false;
    // toULongLong takes a sign and blanks around the digits; a seed is digits only.
    const bool digits = !Text.isEmpty() && std::ranges::all_of(Text, [](QChar c) {
        return c >= QLatin1Char('0') && c <= QLatin1Char('9');
    });
    // Both tests are needed: "+5" converts but is not all digits, while 18446744073709551616 is
    // all digits but one too large, which clears ok.
    const std::uint64_t seed = Text.toULongLong(&ok);
    if (!digits || !ok)
        throw Exception(QStringLiteral("%1: '%2' is not a whole number from 0 to %3")
                            .arg(SeedOption, Text)
                            .arg(std::numeric_limits<std::uint64_t>::max()));
    return seed;
}

std::optional<std::uint64_t> SeedArgument(const QStringList& Args) {
    for (qsizetype i = 0; i < Args.size(); ++i) {
        // The first --seed decides and later ones are not read. "--seed=" passes an empty text on,
        // which ParseSeed refuses.
        if (Args[i].startsWith(SeedOption + QLatin1Char('=')))
            return ParseSeed(Args[i].mid(SeedOption.size() + 1));
        if (Args[i] != SeedOption)
            continue;
        if (i + 1 >= Args.size())
            throw Exception(QStringLiteral("%1: a value is missing").arg(SeedOption));
        // The next argument is taken as the value whatever it looks like, so another option in its
        // place raises an error.
        return ParseSeed(Args[i + 1]);
    }
    return std::nullopt;
}
