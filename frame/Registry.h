// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The one registry root the frame writes to: the current user's key store.
enum TRegistryRoot { HKEY_CURRENT_USER };

// Sets the text value Name of Key, creating the key when missing. False when
// the key cannot be opened or created; an error while writing the value
// itself reaches the caller. Every write reaches the disk at once, so
// LazyWrite changes nothing here.
bool WriteRegistryText(TRegistryRoot Root, const QString& Key, const QString& Name,
                       const QString& Value, bool LazyWrite);

// The text value Name of Key, or Default when the key or the value is missing.
QString ReadRegistryText(TRegistryRoot Root, const QString& Key, const QString& Name,
                         const QString& Default);
