// SPDX-License-Identifier: GPL-3.0-or-later
// The file list reading a folder of 10,000 files again and keeping its
// selection by name.
#include "bench/OffscreenBenchmarks.h"
#include "controls/VellFileList.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// Times ReadFileNames on an unchanged folder with one file selected, checking after each pass that
// the selection is still there. Making the files, the first reading and the selecting come before
// the timed loop.
void BM_RereadTenThousandFilesKeepingTheSelection(benchmark::State& State) {
    QTemporaryDir dir;
    for (int i = 0; i < 10000; ++i) {
        // Padded to five digits: 42 gives file00042.txt, and 9876 the name selected below.
        QFile file(dir.filePath(QString("file%1.txt").arg(i, 5, 10, QChar('0'))));
        // An error set here, before the timed loop, keeps the loop's body from running.
        if (!file.open(QIODevice::WriteOnly))
            State.SkipWithError("cannot make the folder");
    }
    TVellFileList list;
    list.SetDirectory(dir.path());
    list.SelectItem("file09876.txt");
    for (auto _ : State) {
        list.ReadFileNames();
        if (list.SelectedItem() != "file09876.txt")
            State.SkipWithError("selection lost");
    }
}
BENCHMARK(BM_RereadTenThousandFilesKeepingTheSelection)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return RunOffscreenBenchmarks(argc, argv);
}
