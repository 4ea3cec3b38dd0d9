#pragma once

#include "frame/AppData.h"

// The one application object of a GUI test program, made on first use with
// the program's own name. A process can only ever make one.
inline TAppData& TestAppData() {
    static TAppData appData("Pyrolane", QString(), true, false);
    AppData = &appData;
    return appData;
}
