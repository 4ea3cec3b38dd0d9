// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/CoreMask.h"

#include "platform/Assert.h"
#include "platform/Processors.h"

int GetCoreCount() {
    return static_cast<int>(OnlineProcessorIds().size());
}

std::uint32_t CoreNumber2CoreMask(int CoreNo) {
    Assert(CoreNo > 0, "CoreNumber2CoreMask.CoreNo must be higher than 0!");
    const int count = GetCoreCount();
    QString digits(count, '0');
    // The leftmost digit is the highest bit: with 4 processors, CoreNo 1 sets index 3, "0001",
    // mask 1, and CoreNo 4 sets index 0, "1000", mask 8.
    if (CoreNo <= count)
        digits[count - CoreNo] = '1';
    return BinString2Int(digits);
}

std::uint32_t BinString2Int(const QString& S) {
    std::uint32_t sum = 0;
    const qsizetype length = S.length();
    // Stopping at 32 keeps the shift below the width of the result, as a wider shift is undefined.
    for (qsizetype weight = 0; weight < length && weight < 32; ++weight)
        if (S[length - 1 - weight] == '1')
            sum |= std::uint32_t{1} << weight;
    return sum;
}
