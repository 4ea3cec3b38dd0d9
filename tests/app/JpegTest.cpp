// SPDX-License-Identifier: GPL-3.0-or-later
// The logo as the window shows it: Qt's image reader gives the very pixels that libjpeg gave
// when the program decoded the logo with it directly.
#include "app/Jpeg.h"

#include <QCryptographicHash>
#include <QFile>
#include <gtest/gtest.h>

namespace {

TEST(Jpeg, TheLogoDecodesToTheSamePixelsAsEver) {
    QFile file(":/logo.jpg");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QImage logo = DecodeJpeg(file.readAll());
    ASSERT_EQ(logo.size(), QSize(284, 83));
    ASSERT_EQ(logo.format(), QImage::Format_RGB888);
    const QByteArrayView pixels(reinterpret_cast<const char*>(logo.constBits()),
                                logo.sizeInBytes());
    EXPECT_EQ(QCryptographicHash::hash(pixels, QCryptographicHash::Sha256).toHex(),
              "39fae2fa850e0356a3567503cb4a6395e046a91981f43cb692751bb41801c5db");
    EXPECT_EQ(logo.pixel(142, 41), 0xffffe0c6);

    EXPECT_TRUE(DecodeJpeg("not a picture").isNull());
    EXPECT_TRUE(DecodeJpeg(QByteArray()).isNull());
}

} // namespace
