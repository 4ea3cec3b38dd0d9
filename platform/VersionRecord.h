// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/FixedFileInfo.h"

#include <QString>

// Name of the ELF section that holds an executable's version record.
inline constexpr const char* VersionSectionName = "pyro_version";

// Reads the version record of the executable FileName from the file on disk.
// True only when the file is an ELF file with a version section of exactly
// 52 bytes; Info is left untouched otherwise.
bool ReadFixedFileInfo(const QString& FileName, TFixedFileInfo& Info);
