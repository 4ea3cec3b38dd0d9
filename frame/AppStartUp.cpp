// SPDX-License-Identifier: GPL-3.0-or-later
#include "frame/AppStartUp.h"

#include "platform/Exception.h"

// Tracks start-up in process-wide flags: Begin turns Initializing on, MainFormMade turns it off,
// and RaiseIfStillInitializing throws in between.
void TAppStartUp::Begin(bool SignalInitEnd) {
    StoredSignalInitEnd = SignalInitEnd;
    Initializing = true;
    if (Constructed)
        throw Exception("Error! AppData aready constructed!");
    Constructed = true;
}

void TAppStartUp::MainFormMade() {
    // After Begin(false) the flag stays on here and has to be cleared through the public member.
    if (StoredSignalInitEnd)
        Initializing = false;
}

void TAppStartUp::RaiseIfStillInitializing() {
    if (Initializing)
        throw Exception(
            "Application not properly initialized.\r\n\r\nPLEASE REPORT the steps necessary to "
            "reproduce this bug and restart the application.");
}
