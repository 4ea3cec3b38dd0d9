// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/RegionalFormats.h"

#include <QRegularExpression>

namespace {

QString WidenYear(QString Format) {
    // The lookarounds match a run of exactly two y's: "d/M/yy" becomes "d/M/yyyy", while "yyyy"
    // stays as it is.
    static const QRegularExpression twoDigitYear("(?<!y)yy(?!y)");
    return Format.replace(twoDigitYear, "yyyy");
}

// Current hands out a reference to this one object, so Capture and Set also change what references
// already held show.
TRegionalFormats& Slot() {
    static TRegionalFormats formats(QLocale::system());
    return formats;
}

} // namespace

TRegionalFormats::TRegionalFormats(const QLocale& Locale)
    : FLocale(Locale), FDecimalSeparator(Locale.decimalPoint()),
      FShortDateFormat(WidenYear(Locale.dateFormat(QLocale::ShortFormat))) {}

const TRegionalFormats& TRegionalFormats::Current() {
    return Slot();
}

void TRegionalFormats::Capture() {
    Slot() = TRegionalFormats(QLocale::system());
}

void TRegionalFormats::Set(const QLocale& Locale) {
    Slot() = TRegionalFormats(Locale);
}

QString TRegionalFormats::FloatToStr(double Value) const {
    // The C locale writes a point only as the decimal separator, so the replacement below touches
    // nothing else.
    QString text = QLocale::c().toString(Value, 'g', QLocale::FloatingPointShortest);
    return text.replace('.', FDecimalSeparator);
}

std::optional<double> TRegionalFormats::StrToFloat(const QString& Text) const {
    QString text = Text.trimmed();
    // With a decimal comma, "1.5" must fail here; after the next replacement it would look the
    // same as "1,5".
    if (FDecimalSeparator != "." && text.contains('.'))
        return std::nullopt;
    text.replace(FDecimalSeparator, ".");
    QLocale c = QLocale::c();
    // Without this option "1,234" would read as 1234 where the separator is a point.
    c.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    const double value = c.toDouble(text, &ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

QString TRegionalFormats::DateToStr(const QDate& Date) const {
    return FLocale.toString(Date, FShortDateFormat);
}

std::optional<QDate> TRegionalFormats::StrToDate(const QString& Text) const {
    const QDate date = FLocale.toDate(Text.trimmed(), FShortDateFormat);
    return date.isValid() ? std::optional<QDate>(date) : std::nullopt;
}
