// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/widgets/IFormStoreHost.h"

namespace {

// The one pointer the getter and setter share; it is not owned here.
IFormStoreHost* RegisteredHost = nullptr;

} // namespace

IFormStoreHost* FormStoreHost() {
    return RegisteredHost;
}

void SetFormStoreHost(IFormStoreHost* Host) {
    RegisteredHost = Host;
}
