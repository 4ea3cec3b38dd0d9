// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/EPlatformError.h"

// A settings (INI) file that cannot be written: its folder or the file itself
// is not writable, the disk is full, or the existing file cannot be read back
// to be rewritten. The message is "Unable to write to <file name>".
class EIniFileException final : public EPlatformError {
public:
    using EPlatformError::EPlatformError;
};
