// SPDX-License-Identifier: GPL-3.0-or-later
// The seed a program's command line asks for, and the words it refuses.
#include "run/RunSeed.h"

#include "platform/Exception.h"

#include <gtest/gtest.h>

namespace {

// Checks that the seed is picked out of a full argument list, program name first, and that a bad
// one throws an Exception whose message names the option. A list without the option gives no
// value, which stays distinct from a seed of 0.
TEST(RunSeed, TakenFromTheCommandLine) {
    EXPECT_EQ(SeedArgument({"pyrolane"}), std::nullopt);
    EXPECT_EQ(SeedArgument({"pyrolane", "--seed", "0"}), 0u);
    EXPECT_EQ(SeedArgument({"pyrolane", "-platform", "xcb", "--seed=12345"}), 12345u);
    EXPECT_EQ(SeedArgument({"pyrolane", "--seed", "18446744073709551615"}), 18446744073709551615u);
    const struct {
        QStringList Args;
        const char* Message;
    } refused[] = {
        {{"pyrolane", "--seed"}, "--seed: a value is missing"},
        {{"pyrolane", "--seed", "x1"},
         "--seed: 'x1' is not a whole number from 0 to "
         "18446744073709551615"},
        {{"pyrolane", "--seed=-3"}, "--seed: '-3' is not a whole number"},
        {{"pyrolane", "--seed", "99999999999999999999"}, "--seed: '99999999999999999999'"},
    };
    // The failures here don't end the test, so one accepted row still lets the later rows run.
    for (const auto& c : refused) {
        try {
            SeedArgument(c.Args);
            ADD_FAILURE() << "accepted: " << c.Args.join(' ').toStdString();
        } catch (const Exception& error) {
            EXPECT_TRUE(error.Message().startsWith(QString::fromLatin1(c.Message))) << error.what();
        }
    }
}

TEST(RunSeed, NewSeedsAreShortAndDiffer) {
    const std::uint64_t first = NewRunSeed();
    const std::uint64_t second = NewRunSeed();
    const std::uint64_t third = NewRunSeed();
    // Below 2^31 = 2147483648, a seed has ten digits at most.
    EXPECT_LT(std::max({first, second, third}), std::uint64_t{1} << 31);
    // Two equal draws are let pass; just three in a row the same fail.
    EXPECT_FALSE(first == second && second == third);
}

} // namespace
