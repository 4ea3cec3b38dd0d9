// SPDX-License-Identifier: GPL-3.0-or-later
// A form of 200 supported controls saved and loaded in full through the
// library-control store, every key one atomic replacement of the settings file.
#include "bench/OffscreenBenchmarks.h"
#include "settings/widgets/IFormStoreHost.h"
#include "settings/widgets/IniFileVCL.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

// Times a full save and a full load of one form through TIniFileVCL, against a settings file in a
// temporary folder. RFixture holds what both need: the host names the file, and BuildForm makes
// the controls. Both benchmarks save once before their timed loop, so each timed pass starts after
// the form has been through the store.
class TBenchForm final : public QWidget {};

// Answers the store with constants and ignores what it is told, leaving the file path as the
// host's only state.
class TBenchHost final : public IFormStoreHost {
public:
    explicit TBenchHost(QString File) : FFile(std::move(File)) {}
    QString IniFile() const override { return FFile; }
    bool IsForm(const QObject* Comp) const override {
        // TBenchForm has no Q_OBJECT, so qobject_cast could not tell it from a plain QWidget; the
        // C++ type can. A null pointer gives false.
        return dynamic_cast<const TBenchForm*>(Comp) != nullptr;
    }
    bool HasDesignedPosition(const QWidget*) const override { return true; }
    const QWidget* MainForm() const override { return nullptr; }
    QString LastUsedFolder() const override { return QString(); }
    void SetLastUsedFolder(const QString&) override {}
    void LogWarn(const QString&) override {}
    bool Initializing() const override { return false; }
    bool RunningHome() const override { return false; }
    void KeepOnDesktop(QWidget*) const override {}

private:
    QString FFile;
};

// 50 each of edit boxes, check boxes, spin boxes and combo boxes.
std::unique_ptr<TBenchForm> BuildForm() {
    auto form = std::make_unique<TBenchForm>();
    form->setObjectName("BenchForm");
    for (int i = 0; i < 50; ++i) {
        // The form is the parent of each control and deletes it, so these raw pointers need no
        // cleanup.
        auto* edit = new QLineEdit(QString("text %1").arg(i), form.get());
        edit->setObjectName(QString("edtText%1").arg(i));
        auto* check = new QCheckBox(form.get());
        check->setObjectName(QString("chkOption%1").arg(i));
        check->setChecked(i % 2);
        auto* spin = new QSpinBox(form.get());
        spin->setObjectName(QString("spnCount%1").arg(i));
        // The values 0 to 49 fit a spin box's default range of 0 to 99, so none is clamped. For i
        // = 7 the four controls hold "text 7", checked, 7 and "b" (7 % 3 = 1).
        spin->setValue(i);
        auto* combo = new QComboBox(form.get());
        combo->setObjectName(QString("cmbChoice%1").arg(i));
        combo->addItems({"a", "b", "c"});
        combo->setCurrentIndex(i % 3);
    }
    return form;
}

struct RFixture {
    QTemporaryDir Dir;
    // Dir must stay declared before Host, which takes its path from it; being destroyed in reverse
    // order, the folder also outlives the host and the form.
    TBenchHost Host{Dir.filePath("Pyrolane/Pyrolane.ini")};
    std::unique_ptr<TBenchForm> Form = BuildForm();
    // The store is a temporary, so making and destroying it counts in each timed pass, here and in
    // Load.
    void Save() { TIniFileVCL("BenchForm", QString(), &Host).SaveForm(Form.get(), flFull); }
    void Load() { TIniFileVCL("BenchForm", QString(), &Host).LoadForm(Form.get(), flFull); }
};

void BM_FullSave200Controls(benchmark::State& State) {
    RFixture fixture;
    fixture.Save();
    for (auto _ : State)
        fixture.Save();
}
BENCHMARK(BM_FullSave200Controls)->Unit(benchmark::kMillisecond);

void BM_FullLoad200Controls(benchmark::State& State) {
    RFixture fixture;
    // Gives the loads a saved form to read; this save is not timed.
    fixture.Save();
    for (auto _ : State)
        fixture.Load();
}
BENCHMARK(BM_FullLoad200Controls)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return RunOffscreenBenchmarks(argc, argv);
}
