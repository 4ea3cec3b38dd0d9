// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/ColorText.h"

#include <array>
#include <utility>

namespace {

// Converts colours between their 32-bit value and the text kept in the settings. Both directions
// search the same table, so a name that ColorToText writes is read back as the same value. A value
// without a name takes the "$" form, which TextToColor reads as well, so every value survives the
// round trip. System is added to an index to form a system colour: clWindow is FF000005.
constexpr quint32 System = 0xFF000000;

using RNamedColor = std::pair<const char*, quint32>;

// In the order a value is looked up: where two names share a value (none do),
// the first would win.
constexpr std::array<RNamedColor, 52> NamedColors{{
    {"clBlack", 0x000000},
    {"clMaroon", 0x000080},
    {"clGreen", 0x008000},
    {"clOlive", 0x008080},
    {"clNavy", 0x800000},
    {"clPurple", 0x800080},
    {"clTeal", 0x808000},
    {"clGray", 0x808080},
    {"clSilver", 0xC0C0C0},
    {"clRed", 0x0000FF},
    {"clLime", 0x00FF00},
    {"clYellow", 0x00FFFF},
    {"clBlue", 0xFF0000},
    {"clFuchsia", 0xFF00FF},
    {"clAqua", 0xFFFF00},
    {"clWhite", 0xFFFFFF},
    {"clMoneyGreen", 0xC0DCC0},
    {"clSkyBlue", 0xF0CAA6},
    {"clCream", 0xF0FBFF},
    {"clMedGray", 0xA4A0A0},
    {"clDefault", 0x20000000},
    {"clNone", 0x1FFFFFFF},
    {"clScrollBar", System + 0},
    {"clBackground", System + 1},
    {"clActiveCaption", System + 2},
    {"clInactiveCaption", System + 3},
    {"clMenu", System + 4},
    {"clWindow", System + 5},
    {"clWindowFrame", System + 6},
    {"clMenuText", System + 7},
    {"clWindowText", System + 8},
    {"clCaptionText", System + 9},
    {"clActiveBorder", System + 10},
    {"clInactiveBorder", System + 11},
    {"clAppWorkSpace", System + 12},
    {"clHighlight", System + 13},
    {"clHighlightText", System + 14},
    {"clBtnFace", System + 15},
    {"clBtnShadow", System + 16},
    {"clGrayText", System + 17},
    {"clBtnText", System + 18},
    {"clInactiveCaptionText", System + 19},
    {"clBtnHighlight", System + 20},
    {"cl3DDkShadow", System + 21},
    {"cl3DLight", System + 22},
    {"clInfoText", System + 23},
    {"clInfoBk", System + 24},
    {"clHotLight", System + 26},
    {"clGradientActiveCaption", System + 27},
    {"clGradientInactiveCaption", System + 28},
    {"clMenuHighlight", System + 29},
    {"clMenuBar", System + 30},
}};

} // namespace

QString ColorToText(quint32 Color) {
    for (const auto& [name, value] : NamedColors)
        if (value == Color)
            return QString::fromLatin1(name);
    return '$' + QString::number(Color, 16).toUpper().rightJustified(8, '0');
}

std::optional<quint32> TextToColor(const QString& Text) {
    for (const auto& [name, value] : NamedColors)
        if (Text.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return value;
    bool ok = false;
    if (Text.startsWith('$')) {
        const QString digits = Text.mid(1);
        // Nine or more digits leave ok false, so they are refused even when the extra ones are
        // leading zeros.
        const quint32 value = digits.size() <= 8 ? digits.toUInt(&ok, 16) : 0;
        // The number parser accepts a plus sign, so signs are refused separately: "$+FF" gives
        // nothing.
        return ok && !digits.startsWith('+') && !digits.startsWith('-')
                   ? std::optional<quint32>(value)
                   : std::nullopt;
    }
    // Decimal text is read as signed, which is how system colours look there: -16777211 becomes
    // FF000005, clWindow. Decimals above 2147483647 give nothing.
    const qint32 value = Text.toInt(&ok, 10);
    return ok ? std::optional<quint32>(quint32(value)) : std::nullopt;
}
