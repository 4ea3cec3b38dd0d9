// SPDX-License-Identifier: GPL-3.0-or-later
#include "controls/FloatFormat.h"

#include "platform/Assert.h"
#include "platform/EPlatformError.h"

#include <cmath>

namespace {

// Turns a double into display text: it prints fixed-point digits within a 16-digit budget, swaps
// the '.' for the caller's separator, then strips trailing zeros and finally a negative zero.
constexpr int SignificantDigits = 16;

QString WholeNumber(double Value) {
    return QString::number(std::nearbyint(Value), 'f', 0);
}

// A value that rounds to zero from below (a step sum such as -2.78e-17)
// shows as zero, not as "-0".
QString WithoutNegativeZero(const QString& Text) {
    return Text == QLatin1String("-0") ? QStringLiteral("0") : Text;
}

} // namespace

QString FormatFloat(double Value, int Decimals, const QString& DecimalSeparator) {
    if (Decimals < 0 || Decimals > 255)
        throw EPlatformError("Range check error");
    if (Decimals == 0)
        return WithoutNegativeZero(WholeNumber(Value)); // nearbyint rounds ties to even
    Assert(!std::isnan(Value), "Float is NAN!");
    if (std::isinf(Value) || std::fabs(Value) >= 1e16)
        return WholeNumber(Value);
    const int wholeDigits =
        std::fabs(Value) < 1 ? 1 : int(std::floor(std::log10(std::fabs(Value)))) + 1;
    // For 123456789012345.6 there are 15 whole digits, so 4 wanted decimals shrink to 1. At least
    // 1 is kept even with 16 whole digits, because the steps below need a '.' to find and replace.
    const int digits = std::max(1, std::min(Decimals, SignificantDigits - wholeDigits));
    QString text = QString::number(Value, 'f', digits);
    const qsizetype separator = text.indexOf('.');
    Assert(separator > 0, "Decimal separator not found!");
    text.replace(separator, 1, DecimalSeparator);
    const qsizetype fraction = separator + DecimalSeparator.size();
    text.truncate(fraction + Decimals);
    // 10 with two decimals arrives as "10.00", loses its zeros to become "10.", and then loses the
    // separator.
    while (text.endsWith('0') && text.size() > fraction)
        text.chop(1);
    if (text.endsWith(DecimalSeparator))
        text.chop(DecimalSeparator.size());
    return WithoutNegativeZero(text);
}
