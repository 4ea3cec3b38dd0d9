// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The application's hint timing: each hint stays up HidePause milliseconds.
// The pause before a hint is Qt's own: the first hint waits the style's
// wake-up delay, and moving on while a hint shows brings the next one after
// Qt's short fixed pause, which stands for the short pause of 40 ms.
class THintTiming final {
public:
    // Starts showing hints for HidePause milliseconds; a second call only
    // changes HidePause.
    static void Install(int HidePause);
};
