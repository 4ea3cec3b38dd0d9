// SPDX-License-Identifier: GPL-3.0-or-later
#include "runner/RunOptions.h"
#include "platform/Exception.h"

#include <gtest/gtest.h>

namespace {

// Runs the option parser over whole command lines and its list and duration parsers over single
// texts, comparing the fields they fill in and the messages they throw. Each parse that deals with
// processors is given this list, so the tests don't depend on the machine they run on. The gap at
// 6 lets a range such as 3-9 run into a processor that cannot be used, while 8 lies past the end.
// The fault injector's text comes in as a separate argument beside the options.
const std::vector<int> Allowed{0, 1, 2, 3, 4, 5, 7}; // 6 is offline

TEST(RunOptions, TheFullCommandLine) {
    // Values are given both as the next argument and after an equals sign, so one call covers both
    // forms, along with options that take no value.
    const RRunOptions options = ParseRunOptions({"--cpus",
                                                 "0,2-5",
                                                 "--workload",
                                                 "float",
                                                 "--duration",
                                                 "30m",
                                                 "--level=70",
                                                 "--stop-on-error",
                                                 "--report",
                                                 "run.json",
                                                 "--cycle",
                                                 "2m",
                                                 "--all-threads",
                                                 "--max-temp",
                                                 "95",
                                                 "--ignore-corrected-errors",
                                                 "--html",
                                                 "run.html",
                                                 "--metrics=run.prom",
                                                 "--seed=18446744073709551615"},
                                                Allowed);
    // The range 2-5 is filled in with both its ends and joined to the single 0; processor 1,
    // though allowed, stays out.
    EXPECT_EQ(options.Cpus, (std::vector<int>{0, 2, 3, 4, 5}));
    EXPECT_EQ(options.Workload, TWorkload::wlFloat);
    // Durations are held in seconds: 30m is 30 * 60 = 1800, and the 2m cycle below is 120.
    EXPECT_EQ(options.DurationSeconds, 1800.0);
    EXPECT_EQ(options.Level, 70);
    EXPECT_TRUE(options.StopOnError);
    EXPECT_EQ(options.ReportPath, "run.json");
    EXPECT_EQ(options.HtmlPath, "run.html");
    EXPECT_EQ(options.MetricsPath, "run.prom");
    EXPECT_EQ(options.CycleSeconds, 120.0);
    EXPECT_EQ(options.CycleThreads, TCycleThreads::ctAllThreads);
    EXPECT_EQ(options.MaxTempC, 95);
    EXPECT_EQ(options.Corrected, TCorrectedErrors::ceIgnore);
    // Without an injector text the interval stays 0. A text asking for 0 is refused in
    // BadInputNamed, so 0 cannot come from a given injector.
    EXPECT_EQ(options.Inject.Every, 0u);
    // This is 2^64 - 1, the largest seed; going through a signed or floating type on the way would
    // lose it.
    EXPECT_EQ(options.Seed, 18446744073709551615u);
}

TEST(RunOptions, DefaultsAndInjector) {
    // The text reads processor, then interval: processor 7, every 1000. The kind may be left out,
    // and is then a wrong result.
    const RRunOptions options = ParseRunOptions({}, Allowed, QStringLiteral("7:1000"));
    // With no list given, the run takes the allowed processors as they are, so 6 is not among
    // them.
    EXPECT_EQ(options.Cpus, Allowed);
    EXPECT_EQ(options.Workload, TWorkload::wlSpin);
    EXPECT_EQ(options.Level, 100);
    // Unset options hold no value instead of a zero, so a caller has to test for one before
    // reading it.
    EXPECT_FALSE(options.DurationSeconds);
    EXPECT_FALSE(options.MaxTempC);
    EXPECT_FALSE(options.Seed);
    EXPECT_EQ(options.Corrected, TCorrectedErrors::ceFail);
    EXPECT_EQ(options.Inject.Cpu, 7);
    EXPECT_EQ(options.Inject.Every, 1000u);
    EXPECT_EQ(options.Inject.Kind, TFaultKind::fkWrongResult);
    // Builds each text from FaultKindWord, so the word written for a kind and the word parsed back
    // must agree.
    for (const TFaultKind kind : {TFaultKind::fkWrongResult, TFaultKind::fkCrash,
                                  TFaultKind::fkHang, TFaultKind::fkCorrupt}) {
        const QString inject = QStringLiteral("7:5:") + QLatin1String(FaultKindWord(kind));
        EXPECT_EQ(ParseRunOptions({}, Allowed, inject).Inject.Kind, kind) << FaultKindWord(kind);
    }
    // Level 5 is below the lowest level of 10 and would throw by itself; asking for help or the
    // version must still return normally.
    EXPECT_TRUE(ParseRunOptions({"--level", "5", "--help"}, Allowed).Help)
        << "help wins over a bad option";
    EXPECT_TRUE(ParseRunOptions({"--level", "5", "-h"}, Allowed).Help);
    EXPECT_TRUE(ParseRunOptions({"--level", "5", "--version"}, Allowed).Version);
    EXPECT_TRUE(RunVersionText().startsWith("pyrolane-run 1."));
    EXPECT_FALSE(ParseRunOptions({}, Allowed).CheckOnly);
    // Checking the options doesn't cut the parse short: the level after it is still read, and a
    // bad option after it is still refused, as a row of BadInputNamed shows.
    const RRunOptions checked = ParseRunOptions({"--check-options", "--level", "50"}, Allowed);
    EXPECT_TRUE(checked.CheckOnly);
    EXPECT_EQ(checked.Level, 50);
}

TEST(RunOptions, ProcessorListsAndDurations) {
    // The result is sorted and free of duplicates: 5, then 1 and 2, then 2 again come out as 1, 2,
    // 5.
    EXPECT_EQ(ParseProcessorList("5,1-2,2", Allowed), (std::vector<int>{1, 2, 5}));
    EXPECT_EQ(ParseProcessorList("7", Allowed), (std::vector<int>{7}));
    // A number without a unit counts as seconds.
    EXPECT_EQ(ParseDuration("90", "--duration"), 90);
    EXPECT_EQ(ParseDuration("1.5m", "--duration"), 90);
    EXPECT_EQ(ParseDuration("2h", "--duration"), 7200);
    EXPECT_EQ(ParseDuration("1d", "--duration"), 86400);
    EXPECT_EQ(ParseDuration("0.5s", "--duration"), 0.5);
    // Parts add up: 3600 + 1800 = 5400. Only the smallest part carries a fraction in the last
    // case, 60 + 30.5 = 90.5.
    EXPECT_EQ(ParseDuration("1h30m", "--duration"), 5400);
    EXPECT_EQ(ParseDuration("2d12h", "--duration"), 216000);
    EXPECT_EQ(ParseDuration("1m30.5s", "--duration"), 90.5);
}

// Every bad input is refused with a message that names what was wrong.
TEST(RunOptions, BadInputNamed) {
    struct RCase {
        QStringList Args;
        // Null means no injector text is passed at all.
        const char* Inject;
        // A part of the expected message, found anywhere in it, so a row may leave out the
        // option's name or the message's end.
        const char* Message;
    };
    // An argument starting with two dashes is not taken as a value, so --5m counts as missing
    // unless joined by an equals sign, while -5m is read and refused as a duration. Duration units
    // must run from large to small, once each, with no bare number after them: 30m1h, 1h1h and
    // 1h30 all fail. Level 55 is refused although it lies between 10 and 100. The last seed number
    // refused is 2^64, one past the largest.
    const RCase cases[] = {
        {{"--bogus"}, nullptr, "--bogus: unknown option"},
        {{"--cpus"}, nullptr, "--cpus: a value is missing"},
        {{"--report", "--stop-on-error"}, nullptr, "--report: a value is missing"},
        {{"--duration", "--cycle", "1m"}, nullptr, "--duration: a value is missing"},
        {{"--cpus", "6"}, nullptr, "--cpus: processor 6 does not exist, is offline"},
        {{"--cpus", "3-9"}, nullptr, "processor 6"},
        {{"--cpus", "8"}, nullptr, "processor 8 does not exist"},
        {{"--cpus", "2-1"}, nullptr, "--cpus: '2-1' is not"},
        {{"--cpus", "1,,2"}, nullptr, "--cpus: '' is not a whole number"},
        {{"--cpus", "-1"}, nullptr, "--cpus"},
        {{"--cpus", "0-2000000000"}, nullptr, "too long a range"},
        {{"--workload", "fft"}, nullptr, "--workload: 'fft' is not"},
        {{"--level", "55"}, nullptr, "--level: 55 is not 10 to 100"},
        {{"--level", "0"}, nullptr, "--level: 0"},
        {{"--level", "110"}, nullptr, "--level: 110"},
        {{"--level", "ten"}, nullptr, "--level: 'ten' is not a whole number"},
        {{"--duration", "0"}, nullptr, "--duration: '0' is not above zero"},
        {{"--duration", "-5m"}, nullptr, "--duration: '-5m' is not above zero"},
        {{"--duration", "5x"}, nullptr, "--duration: '5x' is not a duration"},
        {{"--duration", "30m1h"}, nullptr, "--duration: '30m1h' is not a duration"},
        {{"--duration", "1h1h"}, nullptr, "--duration: '1h1h' is not a duration"},
        {{"--duration", "1h30"}, nullptr, "--duration: '1h30' is not a duration"},
        {{"--duration", "1h 30m"}, nullptr, "--duration: '1h 30m' is not a duration"},
        {{"--duration", "h"}, nullptr, "--duration: 'h' is not a duration"},
        {{"--duration", "--5m"}, nullptr, "--duration: a value is missing"},
        {{"--duration=--5m"}, nullptr, "--duration: '--5m' is not a duration"},
        {{"--duration", "nan"}, nullptr, "--duration"},
        {{"--duration", "1e300"}, nullptr, "longer than a year"},
        {{"--report", ""}, nullptr, "--report: the file name is empty"},
        {{"--html="}, nullptr, "--html: the file name is empty"},
        {{"--metrics", "--html", "a.html"}, nullptr, "--metrics: a value is missing"},
        {{"--level", "50", "--level", "60"}, nullptr, "--level: given twice"},
        {{"--stop-on-error=yes"}, nullptr, "--stop-on-error: takes no value"},
        {{"--all-threads"}, nullptr, "--all-threads: only goes with --cycle"},
        {{"--cycle", "0"}, nullptr, "--cycle: '0' is not above zero"},
        {{"--check-options", "--cpus", "6"}, nullptr, "--cpus: processor 6"},
        {{"--check-options=no"}, nullptr, "--check-options: takes no value"},
        {{"--max-temp", "49"}, nullptr, "--max-temp: 49 is not 50 to 110"},
        {{"--max-temp", "111"}, nullptr, "--max-temp: 111 is not 50 to 110"},
        {{"--max-temp", "hot"}, nullptr, "--max-temp: 'hot' is not a whole number"},
        {{"--ignore-corrected-errors=1"}, nullptr, "--ignore-corrected-errors: takes no value"},
        {{"--seed", "-1"}, nullptr, "--seed: '-1' is not a whole number from 0 to"},
        {{"--seed", "+1"}, nullptr, "--seed: '+1' is not a whole number"},
        {{"--seed", " 1"}, nullptr, "--seed: ' 1' is not a whole number"},
        {{"--seed", "18446744073709551616"}, nullptr, "--seed: '18446744073709551616'"},
        {{"--seed="}, nullptr, "--seed: '' is not a whole number"},
        {{}, "6:10", "PYROLANE_INJECT_FAULT: processor 6 cannot be tested"},
        {{}, "1:0", "PYROLANE_INJECT_FAULT: every 0"},
        {{}, "1", "PYROLANE_INJECT_FAULT: '1' is not processor:every"},
        {{},
         "1:5:melt",
         "PYROLANE_INJECT_FAULT: '1:5:melt' is not a kind of fault (wrong, crash, "
         "hang, corrupt)"},
        {{}, "1:5:hang:2", "PYROLANE_INJECT_FAULT: '1:5:hang:2' is not processor:every"},
    };
    for (const RCase& c : cases) {
        // Keeps a null apart from a text: a QString made from null would still count as a given
        // injector.
        const auto inject =
            c.Inject ? std::optional<QString>(QString::fromLatin1(c.Inject)) : std::nullopt;
        // Reaching the line after the call means the input was accepted, which is the failure. An
        // exception of an unrelated type is not caught here and ends the whole test.
        try {
            ParseRunOptions(c.Args, Allowed, inject);
            ADD_FAILURE() << "accepted: " << c.Args.join(' ').toStdString();
        } catch (const Exception& error) {
            EXPECT_TRUE(error.Message().contains(QString::fromLatin1(c.Message)))
                << c.Args.join(' ').toStdString() << " gave: " << error.what();
        }
    }
}

} // namespace
