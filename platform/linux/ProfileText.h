// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

// The text of an INI file in memory, for one read or one edit. Every line is
// kept as the bytes it was read as, so an edit changes only the one line it
// is about and the rest of the file (other sections, comments, garbage, a
// byte-order mark, CR LF endings, a missing final line break) survives byte
// for byte. Sections and keys match without regard to case or to blanks
// around them; where a section
// or a key occurs twice, the first occurrence counts. Lines that are neither
// a [section] nor a key=value pair are kept but mean nothing.
class TProfileText final {
public:
    explicit TProfileText(const QByteArray& Bytes);

    // The trimmed value of Key in Section, or nothing when either is missing.
    std::optional<QString> Value(const QString& Section, const QString& Key) const;

    bool HasSection(const QString& Section) const;

    // Sets Key in Section to Value, adding the key (after the section's last
    // pair) or the section (at the end) as needed.
    void SetValue(const QString& Section, const QString& Key, const QString& Value);

    // Adds an empty Section at the end unless it exists.
    void AddSection(const QString& Section);

    QByteArray Bytes() const;

private:
    enum class TKind { Other, Header, Pair };

    struct RLine {
        QByteArray Raw; // without its line break
        QByteArray Eol; // "\n", "\r\n" or empty for a last line without one
        TKind Kind = TKind::Other;
        QString Name; // section name or key, trimmed
        QString Value;
    };

    static RLine Parse(const QByteArray& Raw, QByteArray Eol, bool First);
    qsizetype FindSection(const QString& Section) const;
    qsizetype SectionEnd(qsizetype Header) const;
    void Append(const QString& Text);

    QList<RLine> FLines;
    QByteArray FEol = "\n";
};
