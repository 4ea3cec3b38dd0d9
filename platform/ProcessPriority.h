// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Raises the scheduling priority of the calling thread (and so of the threads
// it starts afterwards) to the highest the user may take: the lowest nice
// value the system grants, down to -20 for a privileged user, as far as
// RLIMIT_NICE allows for others. Never lowers it. Returns the nice value in
// force afterwards; when nothing higher was granted, that is the old one.
int SetHighestPriority();
