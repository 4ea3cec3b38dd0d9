// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What a reader of a hardware source found: the system does not have the
// source, has it but does not let this program read it, or it was read. An
// unreadable source is never shown as a reading of zero.
enum class TSourceState { ssAbsent, ssUnreadable, ssRead };
