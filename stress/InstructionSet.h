#pragma once

// The vector instruction sets the floating-point workload is compiled for, from
// the narrowest. Each has its own kernel; the widest the processor has is
// chosen once, at the first call of BestInstructionSet.
enum class TInstructionSet { isSse2, isAvx2Fma, isAvx512 };

// "SSE2", "AVX2+FMA", "AVX-512".
const char* InstructionSetName(TInstructionSet Set);
bool InstructionSetSupported(TInstructionSet Set);
TInstructionSet BestInstructionSet();
