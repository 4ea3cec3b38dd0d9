// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What a RAM log tells the one view that shows it. The log holds a plain pointer: registering
// does not keep the observer alive, and the log never frees it. With a multi-threaded log the
// calls come on whichever thread added the line.
class ILogObserver {
public:
    virtual ~ILogObserver() = default;

    // The lines have changed: rebuild the view.
    virtual void Populate() = 0;

    // Make the window that shows the log visible and bring it to the front.
    virtual void PopUpWindow() = 0;
};
