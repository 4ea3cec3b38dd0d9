// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Whether the program is still starting up. The state is the process's: there is one
// application object in a process's whole life, and its start happens once.
class TAppStartUp final {
public:
    // True from the start of the application object's construction until its main form is
    // made, when that construction asked to be told (SignalInitEnd).
    static inline bool Initializing = false;

    // The first steps of constructing the application object: starts the initializing state
    // and raises an error when an application object was made before in this process, also
    // one already destroyed.
    static void Begin(bool SignalInitEnd);
    // The main form is made: the initializing state ends, if the construction asked for that.
    static void MainFormMade();
    // Raises an error while the initializing state lasts.
    static void RaiseIfStillInitializing();

private:
    static inline bool Constructed = false;
    static inline bool StoredSignalInitEnd = false;
};
