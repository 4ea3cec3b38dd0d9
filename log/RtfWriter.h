// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// A small writer of rich-text (RTF) documents: one paragraph per call, each in a colour of a
// fixed table and bold or not. The text is escaped so that any message reads back as written:
// the three characters RTF reserves (backslash and both braces) are escaped, a tab is a \tab,
// and every other character outside printable ASCII is a \uN? escape of its UTF-16 code unit
// (also a lone surrogate), so the document itself is plain ASCII.
class TRtfWriter final {
public:
    // Colors are COLORREFs (red in the low byte); paragraph colours index this table.
    TRtfWriter(const QString& FontName, int HalfPoints, const QList<qint32>& Colors);

    void AddParagraph(const QString& Text, int ColorIndex, bool Bold);
    // The whole document.
    QByteArray Document() const { return FDocument + "}\r\n"; }

    static QByteArray Escape(const QString& Text);

private:
    QByteArray FDocument;
};
