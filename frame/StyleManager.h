// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The visual styles that ship among the program's resources, as Qt style
// sheets under ":/styles/<Name>.qss".
class TStyleManager final {
public:
    // Applies the style named Name, matched without regard to case. When there
    // is none, shows "Style '<Name>' not found" in an error box, keeps the
    // current look and returns false.
    static bool TrySetStyle(const QString& Name);
};
