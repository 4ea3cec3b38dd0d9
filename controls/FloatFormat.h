// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// Value with at most Decimals digits after DecimalSeparator and no trailing
// zeros: 2.5 with two decimals is "2.5", 10 is "10", 0 is "0". With 0
// decimals the value is rounded to an integer, ties to the even neighbour.
// The digits come from a 16-significant-digit fixed-point form; a value of
// 1e16 or more in magnitude has no such form and shows as a whole number.
// A value that is not a number fails the assertion "Float is NAN!" (with
// decimals), and Decimals outside 0 ... 255 raises ERangeError.
QString FormatFloat(double Value, int Decimals, const QString& DecimalSeparator);
