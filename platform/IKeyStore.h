// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <optional>

// The current user's store of keys and text values (what other systems keep
// in a per-user registry). Key paths use "\" between their parts, such as
// "Software\Vellworks\Pyrolane"; keys and value names match without regard
// to case. Every write is on disk when it returns.
class IKeyStore {
public:
    virtual ~IKeyStore() = default;

    // Opens Key, creating it when missing. False when the store cannot be
    // created or written.
    virtual bool CreateKey(const QString& Key) = 0;

    // Sets the text value Name of Key, creating the key when missing. Raises
    // ERegistryException when the store cannot be written.
    virtual void WriteText(const QString& Key, const QString& Name, const QString& Value) = 0;

    // The text value Name of Key, or nothing when the key or the value is
    // missing.
    virtual std::optional<QString> ReadText(const QString& Key, const QString& Name) const = 0;
};
