// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The vector instruction sets the floating-point workload is compiled for, of
// both processor families, each family from the narrowest. Each has its own
// kernel, built only for its family; the widest the processor has is chosen
// once, at the first call of BestInstructionSet.
enum class TInstructionSet { isSse2, isAvx2Fma, isAvx512, isNeon, isSve };

// "SSE2", "AVX2+FMA", "AVX-512", "NEON", "SVE".
const char* InstructionSetName(TInstructionSet Set);
// False for every set of the other processor family.
bool InstructionSetSupported(TInstructionSet Set);
TInstructionSet BestInstructionSet();
