// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QRect>
#include <QString>
#include <QStringList>
#include <ostream>

// Readable failure messages for the Qt types the tests compare.
inline void PrintTo(const QString& Value, std::ostream* Out) { *Out << '"' << Value.toStdString() << '"'; }

// googletest finds these overloads by argument-dependent lookup, so they must stay in the global
// namespace, where the Qt types live. A list prints as {"a", "b"}.
inline void PrintTo(const QStringList& Value, std::ostream* Out) {
    *Out << '{';
    for (qsizetype i = 0; i < Value.size(); ++i)
        *Out << (i ? ", " : "") << '"' << Value[i].toStdString() << '"';
    *Out << '}';
}

// A rectangle at 1, 2 prints as (1, 2, 30 x 40).
inline void PrintTo(const QRect& Value, std::ostream* Out) {
    *Out << '(' << Value.x() << ", " << Value.y() << ", " << Value.width() << " x " << Value.height() << ')';
}
