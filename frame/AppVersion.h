// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The running program's version, read from its version record.
class TAppVersion final {
public:
    // "major.minor.release", with ".build" when ShowBuildNo; "0" without a record.
    static QString GetVersionInfo(bool ShowBuildNo);
    // " v" and GetVersionInfo (false): what follows the name in the caption.
    static QString GetVersionInfoV();
    // 0 without a record.
    static quint16 GetVersionInfoMajor();
    static quint16 GetVersionInfoMinor();
};
