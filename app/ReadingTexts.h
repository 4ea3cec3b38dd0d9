#pragma once

#include <QString>
#include <cstdint>

// How the window writes a reading, in its rows and in a run's summary alike.

// "3.40 GHz", or "800 MHz" below a gigahertz.
QString ClockText(int KHz);
// Whole degrees.
int Degrees(int MilliC);
// "71 °C".
QString TemperatureText(int MilliC);
// "m:ss", or "h:mm:ss" from an hour on; a negative span reads as none.
QString DurationText(qint64 Ms);
// "1 error", "3 errors".
QString ErrorCountText(std::uint64_t Errors);
