// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Jpeg.h"

// The format libjpeg's own output had, so the picture is the same byte for byte.
QImage DecodeJpeg(const QByteArray& Data) {
    return QImage::fromData(Data, "JPEG").convertToFormat(QImage::Format_RGB888);
}
