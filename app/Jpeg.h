// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QImage>

// Decodes a baseline or progressive JPEG with libjpeg. Returns a null image
// when the data is not a JPEG libjpeg can read.
QImage DecodeJpeg(const QByteArray& Data);
