// SPDX-License-Identifier: GPL-3.0-or-later
#include "stress/InstructionSet.h"

#include <iterator>

#if defined(__aarch64__)
#include <asm/hwcap.h>
#include <sys/auxv.h>
#endif

namespace {

#if defined(__x86_64__)
// The order matters: BestInstructionSet takes the first supported entry and falls back on the
// last, so the narrowest set must stay at the end.
constexpr TInstructionSet WidestFirst[] = {TInstructionSet::isAvx512, TInstructionSet::isAvx2Fma,
                                           TInstructionSet::isSse2};
#elif defined(__aarch64__)
constexpr TInstructionSet WidestFirst[] = {TInstructionSet::isSve, TInstructionSet::isNeon};
#else
#error "The floating-point workload has kernels for x86-64 and arm64 only"
#endif

} // namespace

bool InstructionSetSupported(TInstructionSet Set) {
#if defined(__x86_64__)
    switch (Set) {
    case TInstructionSet::isAvx512:
        return __builtin_cpu_supports("avx512f");
    case TInstructionSet::isAvx2Fma:
        // These are two separate processor features and the kernel needs both, so lacking either
        // rules the set out.
        return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    case TInstructionSet::isSse2:
        return true; // every x86-64 processor has it
    default:
        return false;
    }
#else
    // Linux hands each process its processor's features as bits of this auxiliary vector entry;
    // one bit answers for each set.
    const unsigned long hwcap = getauxval(AT_HWCAP);
    switch (Set) {
    case TInstructionSet::isSve:
        return (hwcap & HWCAP_SVE) != 0;
    case TInstructionSet::isNeon:
        return (hwcap & HWCAP_ASIMD) != 0;
    default:
        return false;
    }
#endif
}

const char* InstructionSetName(TInstructionSet Set) {
    switch (Set) {
    case TInstructionSet::isAvx512:
        return "AVX-512";
    case TInstructionSet::isAvx2Fma:
        return "AVX2+FMA";
    case TInstructionSet::isNeon:
        return "NEON";
    case TInstructionSet::isSve:
        return "SVE";
    case TInstructionSet::isSse2:
        // SSE2 shares the final return with any value outside the enumeration.
        break;
    }
    return "SSE2";
}

TInstructionSet BestInstructionSet() {
    // A local static is initialised once even when several threads make the first call together,
    // so all callers get the same set. With AVX2 and FMA but no AVX-512, the first entry fails and
    // the second is returned.
    static const TInstructionSet best = [] {
        for (TInstructionSet set : WidestFirst)
            if (InstructionSetSupported(set))
                return set;
        // The narrowest of the family: the system's ABI requires it.
        return WidestFirst[std::size(WidestFirst) - 1];
    }();
    return best;
}
