// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// A message number for Name in the range 0xC000 … 0xFFFF, the same in every
// process that registers the same name, so instances can tag what they send.
unsigned RegisterWindowMessage(const QString& Name);
