// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "settings/widgets/IniFileApp.h"

// The form and control store extended to the library's own controls: the
// path editor (its Path), the split spin edit (its Value), the floating-point
// spin edit (its Value, in the regional number format) and the file list (the
// full path of its selected file, restored by selecting that name when the
// file still exists) and the log grid (the ordinal of its Verbosity). The delayed spin edit is a spin edit to the base store;
// restoring it here also cancels its pending delayed change, so that loading
// is not reported as the user's change. The form-state save uses this store,
// the load the base one.
class TIniFileVCL : public TIniFileApp {
public:
    using TIniFileApp::TIniFileApp;

    bool IsSupported(QObject* Comp) const override;
    // A kind neither store knows raises "Unsupported control: <class>, <name>"
    // (on reading only when a value is stored under its name).
    bool WriteComp(QObject* Comp) override;
    bool ReadComp(QObject* Comp) override;
};
