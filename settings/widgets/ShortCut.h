// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QKeySequence>

// A hot key as the settings file stores it: a 16-bit code whose low byte is
// the key's virtual-key number, plus 0x2000 for Shift, 0x4000 for Ctrl and
// 0x8000 for Alt. Only the first key of a sequence is kept; a key without a
// virtual-key number gives 0 (no hot key).
quint16 ShortCutFromKeys(const QKeySequence& Keys);
// The sequence of a code; 0 and an unknown key give an empty sequence.
QKeySequence KeysFromShortCut(quint16 Code);
