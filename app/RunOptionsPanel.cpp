// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/RunOptionsPanel.h"

#include "app/CoreRows.h"
#include "controls/FloatSpinEdit.h"
#include "controls/VellCheckBox.h"
#include "controls/VellSpinEditSplit.h"
#include "frame/AppData.h"
#include "platform/EIniFileException.h"
#include "platform/Failure.h"
#include "run/RunSession.h"
#include "settings/widgets/IFormStoreHost.h"
#include "settings/widgets/IniFileVCL.h"
#include "system/Files.h"
#include "system/MessageBoxes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <numeric>
#include <utility>

namespace {

// The combo box is filled in this order and Workload() uses its index to look up this table again,
// so position is the only link between an entry and its workload. The first entry is also what
// Restore falls back to.
constexpr TWorkload Workloads[] = {TWorkload::wlSpin, TWorkload::wlInteger, TWorkload::wlFloat,
                                   TWorkload::wlMemory};

QCheckBox* MakeCheck(QWidget* Parent, const char* Name, const QString& Caption,
                     const QString& Hint) {
    auto* box = new QCheckBox(Caption, Parent);
    box->setObjectName(Name);
    box->setToolTip(Hint);
    return box;
}

// A floating-point spin edit read as a sentence: "Run for [0] minutes".
TFloatSpinEdit* MakeMinutes(QWidget* Parent, const char* Name, double Min, double Value,
                            const QString& Hint) {
    // One decimal makes 0.1 minute, or 6 seconds, the finest setting. The lower bound is the
    // caller's, since 0 has a meaning for the time limit but not for the cycle.
    auto* edit = new TFloatSpinEdit(Parent);
    edit->setObjectName(Name);
    edit->SetMinValue(Min);
    edit->SetMaxValue(10000);
    edit->SetIncrement(1);
    edit->SetDecimals(1);
    edit->SetValue(Value);
    edit->SetHint(Hint);
    edit->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return edit;
}

QLabel* MakeLabel(QWidget* Parent, const QString& Caption, QWidget* Buddy = nullptr) {
    auto* label = new QLabel(Caption, Parent);
    if (Buddy)
        label->setBuddy(Buddy);
    return label;
}

} // namespace

TRunOptionsPanel::TRunOptionsPanel(QWidget* Parent) : QWidget(Parent) {
    setObjectName("pnlRunOptions");
    CreateControls();
    LayOut();
}

void TRunOptionsPanel::CreateControls() {
    cmbWorkload = new QComboBox(this);
    cmbWorkload->setObjectName("cmbWorkload");
    for (const TWorkload workload : Workloads)
        cmbWorkload->addItem(WorkloadCaption(workload));
    cmbWorkload->setToolTip("What the tests compute. Spin only keeps the processor busy; the "
                            "others check every result they compute.");
    chkStopOnError = MakeCheck(this, "chkStopOnError", "Stop a core on error",
                               "Stop a processor's test at its first wrong result.");

    spnLoad = new TVellSpinEditSplit(this);
    spnLoad->setObjectName("spnLoad");
    spnLoad->SetCaption1("Load");
    spnLoad->SetCaption2("%");
    // The same range and step that the run controller keeps for a level, so what the edit shows is
    // what a core gets.
    spnLoad->Spin()->SetMinValue(10);
    spnLoad->Spin()->SetMaxValue(100);
    spnLoad->Spin()->SetIncrement(10);
    spnLoad->SetValue(100);
    spnLoad->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    chkLoadAll = MakeCheck(this, "chkLoadAll", "for all cores",
                           "Set the load of every core, ticked now or later; otherwise only the "
                           "selected core's.");
    chkLoadAll->setChecked(true);

    spnRunFor = MakeMinutes(this, "spnRunFor", 0, 0, "0: no limit");
    chkCycle = MakeCheck(this, "chkCycle", "One core at a time,",
                         "Test the ticked cores' physical cores one at a time, in turn, round "
                         "and round.");
    // The minimum is above zero because every step of the cycle must last some time; the cycle is
    // turned off by its check box, not by a 0 here.
    spnCycle = MakeMinutes(this, "spnCycle", 0.1, 1, "How long each core is tested in turn");
    chkBothThreads = MakeCheck(this, "chkBothThreads", "both threads",
                               "Test every ticked thread of the core, not only its first.");

    chkMaxTemp = MakeCheck(this, "chkMaxTemp", "Stop at",
                           "Stop a processor's test at once when its temperature passes this.");
    // The limit keeps its value while chkMaxTemp is clear; Options passes it on only when the box
    // is ticked.
    spnMaxTemp = new TVellSpinEditSplit(this);
    spnMaxTemp->setObjectName("spnMaxTemp");
    spnMaxTemp->SetCaption1("");
    spnMaxTemp->SetCaption2("\u00b0C");
    spnMaxTemp->Spin()->SetMinValue(50);
    spnMaxTemp->Spin()->SetMaxValue(110);
    spnMaxTemp->Spin()->SetIncrement(1);
    spnMaxTemp->SetValue(95);
    spnMaxTemp->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// Four lines that read as sentences, each from the left.
void TRunOptionsPanel::LayOut() {
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(3, 0, 3, 0);
    grid->setVerticalSpacing(2);
    // Each line has a layout of its own, so its widgets do not line up in columns with those of
    // other lines. The stretch at the end takes the spare width and keeps the widgets together at
    // the left.
    const auto line = [&](int row, std::initializer_list<QWidget*> widgets) {
        auto* strip = new QHBoxLayout;
        strip->setSpacing(6);
        for (QWidget* widget : widgets)
            strip->addWidget(widget);
        strip->addStretch();
        grid->addLayout(strip, row, 0);
    };
    line(0, {MakeLabel(this, "Workload", cmbWorkload), cmbWorkload, chkStopOnError});
    line(1, {spnLoad, chkLoadAll});
    line(2, {MakeLabel(this, "Run for", spnRunFor), spnRunFor, MakeLabel(this, "minutes")});
    line(3, {chkCycle, spnCycle, MakeLabel(this, "minutes each"), chkBothThreads});
    line(4, {chkMaxTemp, spnMaxTemp});
}

// A combo box with nothing selected has index -1; that, like an index past the table, counts as
// Spin.
TWorkload TRunOptionsPanel::Workload() const {
    const int index = cmbWorkload->currentIndex();
    return index >= 0 && index < static_cast<int>(std::size(Workloads))
               ? Workloads[static_cast<std::size_t>(index)]
               : TWorkload::wlSpin;
}

TCycleThreads TRunOptionsPanel::CycleThreads() const {
    return chkBothThreads->isChecked() ? TCycleThreads::ctAllThreads : TCycleThreads::ctFirstThread;
}

// The section is named after the top-level window, so the panel must already sit in its named
// window: without a parent, window() is the panel itself and another section would be read.
void TRunOptionsPanel::Restore() {
    const QString section = window()->objectName();
    try {
        TIniFileVCL store(section, QString(), FormStoreHost());
        store.ReadGroup(this);
    } catch (const Failure& error) {
        if (AppData)
            AppData->LogWarn("Cannot load the test options: " + error.Message());
    }
    // Reading the store can leave no entry selected; the first one is then chosen so that the box
    // always shows the workload that will run.
    if (cmbWorkload->currentIndex() < 0)
        cmbWorkload->setCurrentIndex(0);
}

void TRunOptionsPanel::Save() {
    // While the program starts, the controls may still hold their defaults, and writing them would
    // replace the stored options.
    if (TAppData::Initializing)
        return;
    TIniFileVCL store(window()->objectName(), QString(), FormStoreHost());
    try {
        store.WriteGroup(this);
    } catch (const EIniFileException&) {
        if (AppData)
            AppData->LogWarn("Cannot save INI file: " + store.FileName());
    }
}

// Builds the options afresh from the controls. The edits count minutes and the options seconds, so
// 1.5 becomes 90. An option that is switched off is not assigned and keeps the default of
// RTestOptions. The load level is not among them: it belongs to each core and goes through
// ApplyLoad.
RTestOptions TRunOptionsPanel::Options() const {
    RTestOptions options;
    options.Workload = Workload();
    options.StopOnError = chkStopOnError->isChecked();
    if (spnRunFor->Value() > 0)
        options.DurationSeconds = spnRunFor->Value() * 60;
    if (chkCycle->isChecked())
        options.CycleSeconds = spnCycle->Value() * 60;
    options.CycleThreads = CycleThreads();
    if (chkMaxTemp->isChecked())
        options.MaxTempC = spnMaxTemp->Value();
    options.Seed = FSeed;
    return options;
}

// Call this once, after the controls have their stored values: a second call would connect the
// signals again. Session and Rows are borrowed and must outlive the panel's use of them. FSession
// and FRows are set first because ApplyOptions and ApplyLoad use them unchecked. The present
// values are handed over before the handlers are attached, so the session starts in step with the
// controls.
void TRunOptionsPanel::Drive(TRunSession& Session, TCoreRows& Rows) {
    FSession = &Session;
    FRows = &Rows;
    ApplyOptions();
    // At the start no row is selected: every core takes the stored level.
    std::vector<int> all(static_cast<std::size_t>(Session.Engine().CoreCount()));
    std::iota(all.begin(), all.end(), 1);
    Session.Engine().SetLevel(all, spnLoad->Value());
    connect(cmbWorkload, &QComboBox::currentIndexChanged, this, &TRunOptionsPanel::ApplyOptions);
    // chkLoadAll is left out because it is not part of the options; ApplyLoad reads it when the
    // load changes.
    for (QCheckBox* box : {chkStopOnError, chkCycle, chkBothThreads, chkMaxTemp})
        connect(box, &QCheckBox::toggled, this, &TRunOptionsPanel::ApplyOptions);
    spnLoad->Spin()->OnChange = [this](QObject*) { ApplyLoad(); };
    spnRunFor->OnChange = [this](QObject*) { ApplyOptions(); };
    spnCycle->OnChange = [this](QObject*) { ApplyOptions(); };
    spnMaxTemp->Spin()->OnChange = [this](QObject*) { ApplyOptions(); };
    // For one row, the edit shows that row's level; showing it changes nothing.
    connect(&Rows, &TCoreRows::SelectionChanged, this, [this](int core) {
        // With one load for all cores, the edit does not follow the selected row.
        if (chkLoadAll->isChecked())
            return;
        // The handler is taken out while the value is set and put back afterwards. Otherwise
        // selecting a row would run ApplyLoad as if the user had typed the level.
        const auto apply = std::exchange(spnLoad->Spin()->OnChange, nullptr);
        spnLoad->SetValue(FSession->Engine().Level(core));
        spnLoad->Spin()->OnChange = apply;
    });
}

// Sends the complete set whichever control changed, so the session never has to merge a single
// option into older ones.
void TRunOptionsPanel::ApplyOptions() {
    FSession->SetOptions(Options());
}

// Gives the edit's level to all cores or to the selected one. With no row selected the list stays
// empty and no core's level changes.
void TRunOptionsPanel::ApplyLoad() {
    std::vector<int> cores;
    if (!chkLoadAll->isChecked()) {
        // Cores are numbered from 1, so a value of 0 or less means no selection.
        if (FRows->SelectedCore() > 0)
            cores.push_back(FRows->SelectedCore());
    } else {
        for (int core = 1; core <= FSession->Engine().CoreCount(); ++core)
            cores.push_back(core);
    }
    FSession->Engine().SetLevel(cores, spnLoad->Value());
}

void TRunOptionsPanel::ShowSummary(const QString& Summary) {
    // Only this copy is changed for the message box; Summary keeps its real line breaks for the
    // file.
    QString text = Summary;
    text.replace('\n', "CRLF");
    // The box is the first operand, so the summary is shown even without AppData; only the saving
    // needs it.
    if (MsgBoxGeneric(text + "CRLFCRLFSave this summary?", "Summary",
                      MB_YESNO | MB_ICONINFORMATION) != IDYES ||
        !AppData)
        return;
    QString fileName = "Test summary.txt";
    if (!AppData->PromptToSaveFile(fileName, "Text files (*.txt)|*.txt", "txt", "Save the summary"))
        return;
    try {
        // The added line break ends the last line of the file.
        StringToFile(fileName, Summary + '\n', true, 0);
        AppData->LogInfo("Summary saved to " + fileName + ".");
    } catch (const Failure& error) {
        MsgBoxError("Cannot save the summary: " + error.Message());
    }
}

#include "moc_RunOptionsPanel.cpp"
