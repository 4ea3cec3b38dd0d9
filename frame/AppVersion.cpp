// SPDX-License-Identifier: GPL-3.0-or-later
#include "frame/AppVersion.h"

#include "platform/VersionRecord.h"

#include <QCoreApplication>

namespace {

// Major and minor version of the running program, 0 when it has no record.
quint32 FileVersionMS() {
    TFixedFileInfo info;
    // A failed read and a real version 0.0 both give 0, so callers cannot tell them apart.
    return ReadFixedFileInfo(QCoreApplication::applicationFilePath(), info) ? info.dwFileVersionMS
                                                                            : 0;
}

} // namespace

QString TAppVersion::GetVersionInfo(bool ShowBuildNo) {
    TFixedFileInfo info;
    if (!ReadFixedFileInfo(QCoreApplication::applicationFilePath(), info))
        return "0";
    // Each 32-bit field packs two 16-bit numbers, the high half first: MS 0x00020005 with LS
    // 0x00010007 gives "2.5.1", and the build number adds ".7".
    QString text = QString("%1.%2.%3")
                       .arg(info.dwFileVersionMS >> 16)
                       .arg(info.dwFileVersionMS & 0xFFFF)
                       .arg(info.dwFileVersionLS >> 16);
    if (ShowBuildNo)
        text += "." + QString::number(info.dwFileVersionLS & 0xFFFF);
    return text;
}

QString TAppVersion::GetVersionInfoV() {
    return " v" + GetVersionInfo(false);
}

quint16 TAppVersion::GetVersionInfoMajor() {
    // The shift leaves at most 16 bits, so the cast loses nothing: 0x00020005 gives 2.
    return static_cast<quint16>(FileVersionMS() >> 16);
}

quint16 TAppVersion::GetVersionInfoMinor() {
    return static_cast<quint16>(FileVersionMS() & 0xFFFF);
}
