// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <vector>

// The logical processors the system has online, in increasing order of their
// system ids. Processor n of the program (numbered from 1) is the n-th entry.
// Throws EPlatformError when the system cannot tell.
std::vector<int> OnlineProcessorIds();
