// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>

// Runs Body in a fresh process (a death test) and passes when it returns an
// empty text; otherwise the text is the failure. The application object can
// be made only once per process, so every start of it gets a process.
template <class Body> void InFreshProcess(Body body) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const QString failure = body();
            std::fputs(qPrintable(failure), stderr);
            std::exit(failure.isEmpty() ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

// The message of the Error that Action raises, or "nothing raised".
template <class Error> QString MessageOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const Error& e) {
        return e.Message();
    }
    return "nothing raised";
}

// Empty when Actual is Wanted, else a failure text naming both.
inline QString Expect(const QString& actual, const QString& wanted) {
    return actual == wanted ? QString() : "got [" + actual + "] wanted [" + wanted + "]";
}
