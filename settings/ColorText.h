// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>

// Colours as the settings file stores them: the name of one of the 52 named
// colours (clRed, clWindowText, ...) when the value has one, otherwise "$"
// and the 32-bit value in eight upper-case hexadecimal digits ($00FF8000).
// Plain colours are COLORREF values (red in the low byte); system colours
// are FF000000 plus the system-colour index.
QString ColorToText(quint32 Color);

// The value of a colour name (compared without regard to case), or of a
// number in decimal or after "$"; nothing for any other text.
std::optional<quint32> TextToColor(const QString& Text);
