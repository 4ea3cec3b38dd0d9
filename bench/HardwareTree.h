// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The hardware's own sources of a large machine, written below a folder:
// per processor a throttle counter and its time for the core and the
// package, two memory controllers of eight DIMMs, two energy counters and an
// empty kernel log, so a poll costs what a quiet machine's costs. The
// processors' topology is left to the caller.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

inline void PutBenchFile(const QString& Root, const QString& Path, const QByteArray& Text) {
    const QString full = QDir(Root).filePath(Path);
    QDir().mkpath(QFileInfo(full).path());
    QFile file(full);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(Text);
}

inline void WriteHardwareSources(const QString& Root, int Processors) {
    for (int cpu = 0; cpu < Processors; ++cpu) {
        const QString folder = QStringLiteral("sys/devices/system/cpu/cpu%1/").arg(cpu);
        for (const char* leaf : {"core_throttle_count", "core_throttle_total_time_ms",
                                 "package_throttle_count", "package_throttle_total_time_ms"})
            PutBenchFile(Root, folder + "thermal_throttle/" + leaf, "12345\n");
    }
    for (int mc = 0; mc < 2; ++mc) {
        const QString folder = QStringLiteral("sys/devices/system/edac/mc/mc%1/").arg(mc);
        PutBenchFile(Root, folder + "ce_count", "0\n");
        PutBenchFile(Root, folder + "ue_count", "0\n");
        for (int dimm = 0; dimm < 8; ++dimm) {
            const QString d = folder + QStringLiteral("dimm%1/").arg(dimm);
            PutBenchFile(Root, d + "dimm_label", "DIMM\n");
            PutBenchFile(Root, d + "dimm_ce_count", "0\n");
            PutBenchFile(Root, d + "dimm_ue_count", "0\n");
        }
    }
    for (int package = 0; package < 2; ++package) {
        const QString folder = QStringLiteral("sys/class/powercap/intel-rapl:%1/").arg(package);
        PutBenchFile(Root, folder + "name", "package-" + QByteArray::number(package) + "\n");
        PutBenchFile(Root, folder + "energy_uj", "123456789\n");
        PutBenchFile(Root, folder + "max_energy_range_uj", "262143328850\n");
    }
    PutBenchFile(Root, "dev/kmsg", "");
}
