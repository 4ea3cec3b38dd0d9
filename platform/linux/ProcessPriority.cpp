// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ProcessPriority.h"

#include <cerrno>
#include <sys/resource.h>

int SetHighestPriority() {
    errno = 0;
    const int current = ::getpriority(PRIO_PROCESS, 0);
    if (current == -1 && errno != 0)
        return current;
    // The system says yes or no to each value; the first one it grants,
    // counting from the top, is the highest this user may have.
    for (int nice = -20; nice < current; ++nice)
        if (::setpriority(PRIO_PROCESS, 0, nice) == 0)
            return nice;
    return current;
}
