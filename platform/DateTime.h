// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDateTime>

// A date-time as the frame stores it: days since 30 December 1899 as a double,
// the fraction being the time of day. Local time; no time zone is kept.
using TDateTime = double;

// Converts a local QDateTime to TDateTime (milliseconds are kept).
TDateTime ToTDateTime(const QDateTime& value);

// Converts a TDateTime to a local QDateTime, to the millisecond.
QDateTime FromTDateTime(TDateTime value);
