// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDate>
#include <QLocale>
#include <QString>
#include <optional>

// The user's number and short-date formats, captured once so that a settings
// file keeps being read the way it was written while the program runs, even
// when the user changes the system's formats meanwhile.
class TRegionalFormats final {
public:
    explicit TRegionalFormats(const QLocale& Locale);

    // The formats in force: those captured by Capture or Set, else those of
    // the system at the first call.
    static const TRegionalFormats& Current();

    // Captures the system's formats (QLocale::system()); the program calls it
    // once at start-up.
    static void Capture();

    // Puts the formats of Locale in force (tests, or a program that wants
    // fixed formats).
    static void Set(const QLocale& Locale);

    // The shortest text that reads back to Value, with the regional decimal
    // separator and no thousands separators.
    QString FloatToStr(double Value) const;

    // Text as a number in the regional format (blanks around it allowed;
    // thousands separators and the other decimal separator are not).
    std::optional<double> StrToFloat(const QString& Text) const;

    QString DateToStr(const QDate& Date) const;
    std::optional<QDate> StrToDate(const QString& Text) const;

    const QString& DecimalSeparator() const { return FDecimalSeparator; }

    // The locale's short date format, with a two-digit year widened to four
    // digits so that a stored date never moves to another century.
    const QString& ShortDateFormat() const { return FShortDateFormat; }

private:
    QLocale FLocale;
    QString FDecimalSeparator;
    QString FShortDateFormat;
};
