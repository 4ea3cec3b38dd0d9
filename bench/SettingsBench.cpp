// SPDX-License-Identifier: GPL-3.0-or-later
// Saving and loading the main window's twelve placement keys through the
// typed settings file, each key one atomic replacement of the file, in a
// settings file that also holds the application's own section.
#include "settings/IniFileEx.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// These five names plus the seven literal keys in SaveMainForm make the twelve. Both the save and
// the load loop over this array, so a key added here is written and read back alike.
const char* const IntegerKeys[] = {"WindowState", "Top", "Left", "Width", "Height"};

// Shift makes successive saves differ: 1 gives 101 for the five integers, "Segoe UI", colour
// -16777207 and style 1, while 2 gives 102 and "DejaVu Sans" again. The style wraps at 16.
void SaveMainForm(TIniFileEx& Ini, int Shift) {
    for (const char* key : IntegerKeys)
        Ini.Write(key, 100 + Shift);
    Ini.Write("FormFont", "");
    Ini.Write("FormFontName", Shift % 2 ? "Segoe UI" : "DejaVu Sans");
    Ini.Write("FormFontCharSet", 1);
    Ini.Write("FormFontColor", -16777208 + Shift);
    Ini.Write("FormFontSize", 9);
    Ini.Write("FormFontStyle", Shift % 16);
    Ini.Write("LastUsedFolder", Shift % 2 ? "/home/user/Documents/" : "/home/user/");
}

// Adds up the numbers and the string lengths, so that every read feeds the result the caller keeps
// alive.
qint64 LoadMainForm(const TIniFileEx& Ini) {
    qint64 sum = 0;
    for (const char* key : IntegerKeys)
        sum += Ini.Read(key, 0);
    sum += Ini.Read("FormFont", "").size();
    sum += Ini.Read("FormFontName", "Arial").size();
    sum += Ini.Read("FormFontCharSet", 0);
    sum += Ini.Read("FormFontColor", 0);
    sum += Ini.Read("FormFontSize", 8);
    sum += Ini.Read("FormFontStyle", 0);
    sum += Ini.Read("LastUsedFolder", "").size();
    return sum;
}

struct SettingsFile {
    // Must stay declared before Name, whose initializer asks it for the path. The folder is
    // removed along with this object.
    QTemporaryDir Dir;
    QString Name = Dir.filePath("Pyrolane/Pyrolane.ini");

    SettingsFile() {
        TIniFileEx app("AppData Settings", Name);
        app.Write("AutoStartUp", true);
        app.Write("StartMinim", false);
        app.Write("Minimize2Tray", true);
        app.Write("HideHint", 4000);
        app.Write("Opacity", 250);
        app.Write("ShowOnError", false);
        app.Write("HintType", 1);
        TIniFileEx form("MainForm", Name);
        SaveMainForm(form, 0);
    }
};

void BM_SaveTwelveKeys(benchmark::State& State) {
    SettingsFile file;
    int shift = 0;
    for (auto _ : State) {
        // Opened anew in each iteration, so constructing the object is part of the measured time.
        TIniFileEx ini("MainForm", file.Name);
        // Counting starts at 1 because the fixture already saved with 0, so even the first timed
        // save changes values.
        SaveMainForm(ini, ++shift);
    }
}
BENCHMARK(BM_SaveTwelveKeys)->Unit(benchmark::kMillisecond);

void BM_LoadTwelveKeys(benchmark::State& State) {
    SettingsFile file;
    for (auto _ : State) {
        const TIniFileEx ini("MainForm", file.Name);
        benchmark::DoNotOptimize(LoadMainForm(ini));
    }
}
BENCHMARK(BM_LoadTwelveKeys)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
