// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QtGlobal>

// One font style: a single value, not a set.
enum TFontStyle : quint8 { fsBold, fsItalic, fsUnderline, fsStrikeOut };

// A font as the settings file stores it. Color is a COLORREF (red in the low
// byte) for plain colours; system colours are negative.
struct FontStruct {
    QString Name;
    qint32 Size = 0;
    TFontStyle Style = fsBold;
    qint32 Color = 0;
};
