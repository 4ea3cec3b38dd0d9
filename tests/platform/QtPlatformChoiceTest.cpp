// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/QtPlatformChoice.h"

#include <gtest/gtest.h>
#include <map>

namespace {

// The tests check when "xcb" is chosen as the Qt platform: in a Wayland session that also has an X
// display, unless the user named a platform by variable or argument. The table passes a made-up
// environment through a lookup function, so it leaves the real one alone; the last test then goes
// through the process's own variables.
TEST(QtPlatformChoice, X11OnWaylandOnlyWhenTheUserChoseNothing) {
    using TEnv = std::map<std::string, QByteArray>;
    const struct {
        const char* Name;
        TEnv Environment;
        QStringList Arguments;
        // Empty means that no choice is made and Qt is left to decide.
        QByteArray Expected;
    } cases[] = {
        {"Wayland with XWayland", {{"WAYLAND_DISPLAY", "wayland-0"}, {"DISPLAY", ":0"}}, {}, "xcb"},
        {"Wayland named by the session type",
         {{"XDG_SESSION_TYPE", "wayland"}, {"DISPLAY", ":1"}},
         {},
         "xcb"},
        {"Wayland without an X server", {{"WAYLAND_DISPLAY", "wayland-0"}}, {}, ""},
        {"an X11 session", {{"XDG_SESSION_TYPE", "x11"}, {"DISPLAY", ":0"}}, {}, ""},
        {"the user's QT_QPA_PLATFORM",
         {{"WAYLAND_DISPLAY", "wayland-0"}, {"DISPLAY", ":0"}, {"QT_QPA_PLATFORM", "wayland"}},
         {},
         ""},
        {"the user's -platform argument",
         {{"WAYLAND_DISPLAY", "wayland-0"}, {"DISPLAY", ":0"}},
         {"-platform", "wayland"},
         ""},
    };
    for (const auto& c : cases) {
        const auto lookup = [&c](const char* Name) {
            const auto found = c.Environment.find(Name);
            // An unset variable reads as an empty array.
            return found == c.Environment.end() ? QByteArray() : found->second;
        };
        EXPECT_EQ(ChooseQtPlatform(lookup, c.Arguments), c.Expected) << c.Name;
    }
}

TEST(QtPlatformChoice, AppliedToTheProcessEnvironment) {
    // A value inherited from the caller would count as the user's choice and keep "xcb" from being
    // set.
    qunsetenv("QT_QPA_PLATFORM");
    qputenv("WAYLAND_DISPLAY", "wayland-0");
    qputenv("DISPLAY", ":0");
    char name[] = "pyrolane";
    char* argv[] = {name, nullptr};
    ApplyQtPlatformChoice(1, argv);
    EXPECT_EQ(qgetenv("QT_QPA_PLATFORM"), "xcb");
}

} // namespace
