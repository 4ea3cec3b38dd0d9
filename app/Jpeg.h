// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QImage>

// Decodes a baseline or progressive JPEG with Qt's image reader, as 24-bit RGB. Returns a null
// image when the data is not a JPEG it can read.
QImage DecodeJpeg(const QByteArray& Data);
