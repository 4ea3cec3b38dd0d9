#include "stress/InstructionSet.h"

#include <initializer_list>

const char* InstructionSetName(TInstructionSet Set) {
    switch (Set) {
    case TInstructionSet::isAvx512:
        return "AVX-512";
    case TInstructionSet::isAvx2Fma:
        return "AVX2+FMA";
    case TInstructionSet::isSse2:
        break;
    }
    return "SSE2";
}

bool InstructionSetSupported(TInstructionSet Set) {
    switch (Set) {
    case TInstructionSet::isAvx512:
        return __builtin_cpu_supports("avx512f");
    case TInstructionSet::isAvx2Fma:
        return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    case TInstructionSet::isSse2:
        break;
    }
    return true; // every x86-64 processor has it
}

TInstructionSet BestInstructionSet() {
    static const TInstructionSet best = [] {
        for (TInstructionSet set : {TInstructionSet::isAvx512, TInstructionSet::isAvx2Fma})
            if (InstructionSetSupported(set))
                return set;
        return TInstructionSet::isSse2;
    }();
    return best;
}
