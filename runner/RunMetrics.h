// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Shim: the metrics moved to report/. Removed once the runner includes them there.
#include "report/RunMetrics.h"
