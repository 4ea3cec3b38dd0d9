// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

// A client of a local socket that sends Bytes as they are (closing its half
// afterwards unless told not to) and returns everything that comes back
// until the other side closes.
QByteArray SendRaw(const QString& Path, const QByteArray& Bytes, bool CloseHalf = true);

// Leaves a socket file at Path whose listener is gone.
void MakeStaleSocket(const QString& Path);
