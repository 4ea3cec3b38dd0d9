// SPDX-License-Identifier: GPL-3.0-or-later
// The buffered binary stream's typed transfers: many small values through the stream's buffer
// against the same values through a stdio buffer.
#include "streams/VellBuffStream.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

constexpr int Values = 4 * 1024 * 1024; // 16 MiB of 32-bit integers

QTemporaryDir& Folder() {
    // Created on the first call and shared by the benchmarks until the program exits, which lets
    // one of them read a file that another wrote.
    static QTemporaryDir Instance;
    return Instance;
}

QString IntegersFile() {
    return Folder().filePath(QStringLiteral("integers.bin"));
}

// Leaves behind the file that ReadInteger and PlainReadInteger read, so it has to be registered,
// and run, before them.
void WriteInteger(benchmark::State& State) {
    for (auto _ : State) {
        // The stream lives for one iteration, so opening and destroying it are timed along with
        // the writes.
        auto Stream = TVellBuffStream::CreateWrite(IntegersFile());
        for (int I = 0; I < Values; ++I)
            Stream.WriteInteger(I);
    }
    State.SetItemsProcessed(State.iterations() * Values);
}
// Real time also counts waiting on the file, which processor time would leave out of the rate.
BENCHMARK(WriteInteger)->Unit(benchmark::kMillisecond)->UseRealTime();

void ReadInteger(benchmark::State& State) {
    for (auto _ : State) {
        auto Stream = TVellBuffStream::CreateRead(IntegersFile());
        // 64 bits are needed: the values 0 to 4194303 add up to 8796090925056.
        qint64 Sum = 0;
        for (int I = 0; I < Values; ++I)
            Sum += Stream.ReadInteger();
        benchmark::DoNotOptimize(Sum);
    }
    State.SetItemsProcessed(State.iterations() * Values);
}
BENCHMARK(ReadInteger)->Unit(benchmark::kMillisecond)->UseRealTime();

void PlainWriteInteger(benchmark::State& State) {
    // Encoded once, outside the timed loop, since fopen takes a byte string. The separate file
    // name keeps integers.bin as WriteInteger left it.
    const QByteArray Name = QFile::encodeName(Folder().filePath(QStringLiteral("plain.bin")));
    for (auto _ : State) {
        std::FILE* File = std::fopen(Name.constData(), "wb");
        for (int I = 0; I < Values; ++I)
            std::fwrite(&I, sizeof I, 1, File);
        std::fclose(File);
    }
    State.SetItemsProcessed(State.iterations() * Values);
}
BENCHMARK(PlainWriteInteger)->Unit(benchmark::kMillisecond)->UseRealTime();

void PlainReadInteger(benchmark::State& State) {
    // Reads the file WriteInteger made, not plain.bin, so both readers go over the same bytes.
    const QByteArray Name = QFile::encodeName(IntegersFile());
    for (auto _ : State) {
        std::FILE* File = std::fopen(Name.constData(), "rb");
        qint64 Sum = 0;
        int Value = 0;
        // Runs to the end of the file rather than for a fixed count, so the item rate below holds
        // only while the file contains exactly Values integers.
        while (std::fread(&Value, sizeof Value, 1, File) == 1)
            Sum += Value;
        std::fclose(File);
        benchmark::DoNotOptimize(Sum);
    }
    State.SetItemsProcessed(State.iterations() * Values);
}
BENCHMARK(PlainReadInteger)->Unit(benchmark::kMillisecond)->UseRealTime();

// Strings of 40 characters: UTF-8 encoding and decoding on top of the transfers.
constexpr int Strings = 1000000;

void WriteReadString(benchmark::State& State) {
    const QString Text = QStringLiteral("Core 3 resumed; load at 100 % for 120 s.");
    const QString Name = Folder().filePath(QStringLiteral("strings.bin"));
    for (auto _ : State) {
        {
            // The inner block destroys the writer before the reader opens the same file.
            auto Out = TVellBuffStream::CreateWrite(Name);
            for (int I = 0; I < Strings; ++I)
                Out.WriteString(Text);
        }
        auto In = TVellBuffStream::CreateRead(Name);
        for (int I = 0; I < Strings; ++I)
            benchmark::DoNotOptimize(In.ReadString());
    }
    // One item is a string both written and read back, so the rate covers the round trip.
    State.SetItemsProcessed(State.iterations() * Strings);
}
BENCHMARK(WriteReadString)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
