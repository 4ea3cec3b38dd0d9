// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The entries that start programs when the user logs on.
class IAutoStart {
public:
    virtual ~IAutoStart() = default;

    // Makes the program at the full path FilePath start at log-on under the
    // entry Name, replacing an entry of that name. False when the entry
    // cannot be written or Name cannot name one.
    virtual bool Add(const QString& Name, const QString& FilePath) = 0;

    // Removes the entry Name; a missing entry is not an error. False when the
    // entry exists and cannot be removed.
    virtual bool Remove(const QString& Name) = 0;
};
