// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <cstdint>

// The number of logical processors online, asked anew on every call. Throws
// EPlatformError when the system cannot tell.
int GetCoreCount();

// The 32-bit affinity mask of processor CoreNo (numbered from 1): bit
// CoreNo - 1, or 0 when the machine has fewer processors.
std::uint32_t CoreNumber2CoreMask(int CoreNo);

// A text of "0" and "1" digits read as a number, the rightmost digit being
// bit 0; any other character counts as "0". Digits beyond the 32nd from the
// right fall outside the result.
std::uint32_t BinString2Int(const QString& S);
