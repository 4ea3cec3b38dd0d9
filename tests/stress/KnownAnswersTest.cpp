// SPDX-License-Identifier: GPL-3.0-or-later
#include "stress/KnownAnswers.h"
#include "ScalarReference.h"
#include "stress/FloatBatch.h"
#include "stress/IntegerBatch.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace {

// The checked-in tables are what the scalar code computes. On a mismatch the
// right table is printed, ready to paste.
TEST(KnownAnswers, TablesAreTheScalarResults) {
    struct RTable {
        const char* Name;
        const std::array<std::uint64_t, KnownAnswerCount>& Answers;
        std::uint64_t (*Reference)(int);
    };
    const RTable tables[] = {
        {"IntegerAnswers", IntegerAnswers, ReferenceIntegerBatch},
        {"FloatFusedAnswers", FloatFusedAnswers,
         [](int s) { return ReferenceFloatBatch(s, TRounding::rdFused); }},
        {"FloatUnfusedAnswers", FloatUnfusedAnswers,
         [](int s) { return ReferenceFloatBatch(s, TRounding::rdUnfused); }},
    };
    for (const RTable& table : tables) {
        bool same = true;
        std::string text;
        for (int seed = 0; seed < KnownAnswerCount; ++seed) {
            const std::uint64_t want = table.Reference(seed);
            same = same && want == table.Answers[static_cast<std::size_t>(seed)];
            char word[32];
            std::snprintf(word, sizeof word, "0x%016llXULL, ",
                          static_cast<unsigned long long>(want));
            text += word;
        }
        EXPECT_TRUE(same) << table.Name << ": " << text;
    }
}

// The fused and unfused tables must differ, or the SSE2 kernel would not be
// told apart from a fused one.
TEST(KnownAnswers, RoundingShowsInTheAnswers) {
    for (int seed = 0; seed < KnownAnswerCount; ++seed)
        EXPECT_NE(FloatFusedAnswers[static_cast<std::size_t>(seed)],
                  FloatUnfusedAnswers[static_cast<std::size_t>(seed)])
            << "seed " << seed;
}

// Every kernel of this build on every instruction set this processor has
// gives the known answers; a set it lacks is skipped and named.
TEST(KnownAnswers, EveryKernelOnEveryInstructionSet) {
    for (int seed = 0; seed < KnownAnswerCount; ++seed)
        EXPECT_EQ(IntegerBatch(seed), IntegerAnswers[static_cast<std::size_t>(seed)])
            << "integer seed " << seed;
    std::string skipped;
    for (TInstructionSet set :
         {TInstructionSet::isSse2, TInstructionSet::isAvx2Fma, TInstructionSet::isAvx512,
          TInstructionSet::isNeon, TInstructionSet::isSve}) {
        const TFloatBatch batch = FloatBatchFor(set);
        if (batch == nullptr) // the other processor family's
            continue;
        if (!InstructionSetSupported(set)) {
            skipped += std::string(" ") + InstructionSetName(set);
            continue;
        }
        const auto& answers =
            set == TInstructionSet::isSse2 ? FloatUnfusedAnswers : FloatFusedAnswers;
        for (int seed = 0; seed < KnownAnswerCount; ++seed)
            EXPECT_EQ(batch(seed), answers[static_cast<std::size_t>(seed)])
                << InstructionSetName(set) << " seed " << seed;
    }
    if (!skipped.empty())
        GTEST_SKIP() << "this processor lacks" << skipped;
}

#if defined(__aarch64__)
// SVE's register width is the processor's: the emulated runs set it through
// PYRO_TEST_SVE_BITS and this checks the kernel above ran at that width.
TEST(KnownAnswers, SveRanAtTheWidthAsked) {
    const char* asked = std::getenv("PYRO_TEST_SVE_BITS");
    if (asked == nullptr || *asked == '\0')
        GTEST_SKIP() << "no width asked";
    ASSERT_TRUE(InstructionSetSupported(TInstructionSet::isSve));
    EXPECT_EQ(SveVectorBits(), std::atoi(asked));
}
#endif

} // namespace
