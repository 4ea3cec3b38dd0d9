// SPDX-License-Identifier: GPL-3.0-or-later
#include "stress/FloatBatch.h"

// Only the kernels of the family built for exist.
TFloatBatch FloatBatchFor(TInstructionSet Set) {
    // The preprocessor leaves only one family's cases, so the linker is not asked for kernels that
    // were not built; the other family's sets reach the default.
    switch (Set) {
#if defined(__x86_64__)
    case TInstructionSet::isAvx512:
        return FloatBatchAvx512;
    case TInstructionSet::isAvx2Fma:
        return FloatBatchAvx2;
    case TInstructionSet::isSse2:
        return FloatBatchSse2;
#elif defined(__aarch64__)
    case TInstructionSet::isSve:
        return FloatBatchSve;
    case TInstructionSet::isNeon:
        return FloatBatchNeon;
#endif
    default:
        return nullptr;
    }
}
