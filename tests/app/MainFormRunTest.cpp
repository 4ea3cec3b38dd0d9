// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/CoreReadings.h"
#include "app/CoreRow.h"
#include "app/CoreRows.h"
#include "app/MainForm.h"
#include "app/RunOptionsPanel.h"
#include "app/WindowReport.h"
#include "controls/FloatSpinEdit.h"
#include "controls/VellCheckBox.h"
#include "controls/VellSpinEditSplit.h"
#include "log/RamLog.h"
#include "platform/Processors.h"
#include "run/RunController.h"
#include "system/MessageBoxes.h"
#include "tests/app/MainFormFixture.h"
#include "tests/app/WorkerWait.h"
#include "tests/log/ManualClock.h"
#include "tests/support/QtPrinters.h"

#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFocusEvent>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <gtest/gtest.h>
#include <memory>

namespace {

// The main window of a two-processor machine with its test options, the
// message boxes and file dialogs faked, and its run timed by a clock the test
// moves.
class MainFormRun : public MainFormFixture {
protected:
    void SetUp() override {
        MainFormFixture::SetUp();
        TAppData::Initializing = false;
        AppData->LogClear();
        AppData->SetShowLogOnError(false);
        if (OnlineProcessorIds().size() < 2)
            GTEST_SKIP() << "needs two online processors";
        QFile::remove(TAppData::IniFile());
    }
    void TearDown() override {
        MainFormFixture::TearDown();
        qunsetenv("PYROLANE_INJECT_FAULT");
        // The options stored here must not reach the other tests' windows.
        QFile::remove(TAppData::IniFile());
    }

    void Start() {
        TMainForm::SessionClock = &Clock;
        MainFormFixture::Start(2);
    }
    // "Core k (cpuN)".
    static QString Name(int core) {
        return QString("Core %1 (cpu%2)")
            .arg(core)
            .arg(OnlineProcessorIds()[static_cast<std::size_t>(core - 1)]);
    }
    TRunOptionsPanel& Options() const { return *Form->pnlRunOptions; }
    TCoreRow* Row(int core) const { return Form->CoreRows()->RowOf(core); }
    // Runs the event loop until Done, which the window's own timers bring
    // about (the controller's poll, the rows' refresh, a few times a second).
    // They run on this thread at normal priority, which gets its share of a
    // busy machine: ten seconds are dozens of their periods.
    template <class F> bool WaitFor(F done) {
        QElapsedTimer waited;
        waited.start();
        while (!done() && waited.elapsed() < 10'000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return done();
    }
    // Runs the event loop until Done, which box CoreNo's stress worker brings
    // about; how long that may take is judged by WorkerWait. The session's
    // clock stands still, so its refreshes come from here.
    template <class F> testing::AssertionResult WaitOnWorker(int CoreNo, F done) {
        return WorkerWait::Until(*Form->Tests(), CoreNo, done, [this] {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            Form->Session()->Refresh();
        });
    }

    TManualClock Clock;
};

} // namespace

TEST_F(MainFormRun, TheOptionsSitBetweenTheProcessorsAndTheLogoAndAreKept) {
    Start();
    const QRect panel = Options().geometry();
    EXPECT_EQ(panel.top(), Form->grpCores->geometry().bottom() + 4);
    EXPECT_EQ(panel.bottom() + 1, Form->Logo->geometry().top());
    QStringList items;
    for (int i = 0; i < Options().cmbWorkload->count(); ++i)
        items << Options().cmbWorkload->itemText(i);
    EXPECT_EQ(items, QStringList({"Spin", "Integer", "Floating point", "Cache and memory"}));
    EXPECT_EQ(Options().cmbWorkload->currentText(), "Spin");
    EXPECT_EQ(Options().spnLoad->Caption1() + Options().spnLoad->Caption2(), "Load%");
    // "Stop at [95] °C", off until asked for.
    EXPECT_FALSE(Options().chkMaxTemp->isChecked());
    EXPECT_EQ(Options().chkMaxTemp->text(), "Stop at");
    EXPECT_EQ(Options().spnMaxTemp->Value(), 95);
    EXPECT_EQ(Options().spnMaxTemp->Caption2(), "\u00b0C");
    Options().spnMaxTemp->SetValue(200);
    EXPECT_EQ(Options().spnMaxTemp->Value(), 110);
    Options().spnMaxTemp->SetValue(20);
    EXPECT_EQ(Options().spnMaxTemp->Value(), 50);

    Options().cmbWorkload->setCurrentIndex(2);
    Options().chkStopOnError->setChecked(true);
    Options().spnLoad->SetValue(70);
    Options().chkLoadAll->setChecked(false);
    Options().spnRunFor->SetValue(2.5);
    Options().chkCycle->setChecked(true);
    Options().spnCycle->SetValue(3);
    Options().chkBothThreads->setChecked(true);
    Options().chkMaxTemp->setChecked(true);
    Options().spnMaxTemp->SetValue(88);
    Form.reset();
    Start();
    EXPECT_EQ(Options().cmbWorkload->currentText(), "Floating point");
    EXPECT_EQ(Form->Tests()->Options().Workload, TWorkload::wlFloat);
    EXPECT_TRUE(Options().chkStopOnError->isChecked());
    EXPECT_EQ(Options().spnLoad->Value(), 70);
    EXPECT_FALSE(Options().chkLoadAll->isChecked());
    EXPECT_EQ(Form->Tests()->Level(1), 70);
    EXPECT_EQ(Form->Tests()->Level(2), 70);
    EXPECT_EQ(Options().spnRunFor->Value(), 2.5);
    EXPECT_TRUE(Options().chkCycle->isChecked());
    EXPECT_EQ(Options().spnCycle->Value(), 3);
    EXPECT_TRUE(Options().chkBothThreads->isChecked());
    EXPECT_TRUE(Options().chkMaxTemp->isChecked());
    EXPECT_EQ(Options().spnMaxTemp->Value(), 88);
}

TEST_F(MainFormRun, AnInjectedFaultTurnsItsRowRedWithTheCount) {
    qputenv("PYROLANE_INJECT_FAULT", QByteArray::number(OnlineProcessorIds()[0]) + ":5");
    Start();
    Options().cmbWorkload->setCurrentIndex(1);
    Box(1)->click();
    Box(2)->click();
    ASSERT_TRUE(WaitOnWorker(1, [&] { return Row(1)->Errors() > 0; }));
    EXPECT_TRUE(QRegularExpression("^\\d+ errors?$").match(Row(1)->StatusText()).hasMatch())
        << Row(1)->StatusText().toStdString();
    EXPECT_TRUE(QAccessible::queryAccessibleInterface(Row(1)->Readings())
                    ->text(QAccessible::Name)
                    .endsWith(", " + Row(1)->StatusText()));
    EXPECT_TRUE(Row(1)->styleSheet().contains("#f4a9a0")) << "not red";
    EXPECT_EQ(Row(2)->Errors(), 0u);
    EXPECT_TRUE(Row(2)->styleSheet().isEmpty());
    EXPECT_FALSE(AppLogLines()
                     .filter(QStringLiteral("Testing the checks: one result in 5 on Core 1 (cpu%1) "
                                            "is made wrong.")
                                 .arg(OnlineProcessorIds()[0]))
                     .isEmpty());
    EXPECT_FALSE(AppLogLines()
                     .filter(QRegularExpression("^Errors: .* Core 1 \\(cpu\\d+\\), Integer: "
                                                "wrong result in batch \\d+"))
                     .isEmpty());

    // The hint tells what the worker gets done, in the workload's unit.
    EXPECT_TRUE(WaitOnWorker(2, [&] {
        return Row(2)->toolTip().contains(
            QRegularExpression("Work done: [0-9.]+ Gop/s, Integer, per second"));
    })) << Row(2)->toolTip().toStdString();

    // Stopping on error clears the failing box only; its row stays red.
    Options().chkStopOnError->setChecked(true);
    ASSERT_TRUE(WaitOnWorker(1, [&] { return !Box(1)->isChecked(); }));
    EXPECT_TRUE(Box(2)->isChecked());
    EXPECT_GT(Row(1)->Errors(), 0u);
    EXPECT_EQ(Form->BuildMask(), "10");
}

TEST_F(MainFormRun, TheLoadGoesToTheSelectedRowOrToAll) {
    Start();
    Options().chkLoadAll->setChecked(false);
    QFocusEvent focus(QEvent::FocusIn);
    QCoreApplication::sendEvent(Box(2), &focus);
    Options().spnLoad->SetValue(30);
    EXPECT_EQ(Form->Tests()->Level(1), 100);
    EXPECT_EQ(Form->Tests()->Level(2), 30);
    EXPECT_EQ(Row(2)->StatusText(), "30 %");
    EXPECT_EQ(Row(1)->StatusText(), "");
    EXPECT_TRUE(Box(2)->accessibleDescription().endsWith(", 30 %"))
        << Box(2)->accessibleDescription().toStdString();
    // Selecting a row shows its level and changes none.
    QCoreApplication::sendEvent(Box(1), &focus);
    EXPECT_EQ(Options().spnLoad->Value(), 100);
    QCoreApplication::sendEvent(Box(2), &focus);
    EXPECT_EQ(Options().spnLoad->Value(), 30);
    EXPECT_EQ(Form->Tests()->Level(1), 100);
    Options().chkLoadAll->setChecked(true);
    Options().spnLoad->SetValue(60);
    EXPECT_EQ(Form->Tests()->Level(1), 60);
    EXPECT_EQ(Form->Tests()->Level(2), 60);
    Box(1)->click();
    ASSERT_NE(Form->Tests()->TestOf(1), nullptr);
    EXPECT_EQ(Form->Tests()->TestOf(1)->Level(), 60);
    Options().spnLoad->SetValue(100);
    EXPECT_EQ(Form->Tests()->TestOf(1), nullptr) << "Spin at 100 % is the plain loop";
}

TEST_F(MainFormRun, WhenTheTimeIsUpEveryTestStopsAndTheSummaryCanBeSaved) {
    QTemporaryDir folder;
    const QString file = folder.filePath("summary.txt");
    Dialogs.NextAnswer = file;
    Boxes.NextAnswer = IDYES;
    Start();
    Options().spnRunFor->SetValue(2);
    Box(1)->click();
    Box(2)->click();
    Clock.AdvanceMs(119'999);
    Form->Tests()->Poll();
    EXPECT_TRUE(Box(1)->isChecked()) << "the time was up early";
    Clock.AdvanceMs(1);
    ASSERT_TRUE(WaitFor([&] { return !Boxes.Boxes.isEmpty(); }));
    EXPECT_FALSE(Box(1)->isChecked());
    EXPECT_FALSE(Box(2)->isChecked());
    const FakeMessageBoxes::Shown shown = Boxes.Boxes.front();
    EXPECT_EQ(shown.Caption, "Pyrolane - Summary");
    EXPECT_EQ(shown.Flags, MB_YESNO | MB_ICONINFORMATION);
    EXPECT_TRUE(shown.Text.startsWith("Test run of 2:00: nothing checked."))
        << shown.Text.toStdString();
    // The test's clock ran two minutes while the spin workers ran a moment:
    // their share of a processor is said between the time and the workload.
    // The machine's clock and temperature may follow, as the engine read them.
    EXPECT_TRUE(shown.Text.contains(Name(1) + ": tested 2:00, "));
    EXPECT_TRUE(shown.Text.contains("other work used it, Spin, nothing checked"))
        << shown.Text.toStdString();
    EXPECT_TRUE(shown.Text.endsWith("Save this summary?"));
    ASSERT_EQ(Dialogs.FileRequests.size(), 1);
    EXPECT_TRUE(Dialogs.FileRequests[0].SaveDialog);
    QFile saved(file);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(saved.readAll());
    EXPECT_TRUE(text.startsWith("Test run of 2:00: nothing checked.\n" + Name(1) + ": tested 2:00"))
        << text.toStdString();
    EXPECT_TRUE(AppLogLines().contains("Important: Time is up: every test stopped."));
}

// A run with a wrong result on Core 1, on the seed of the command line, ends
// at its time limit; the summary tells the seed, and "Save report…" then
// writes the runner's HTML report of it, graphs included, and tells of a file
// it cannot write.
TEST_F(MainFormRun, SaveReportWritesTheRunsHtmlReportNamingTheFailingProcessor) {
    qputenv("PYROLANE_INJECT_FAULT", QByteArray::number(OnlineProcessorIds()[0]) + ":5");
    Boxes.NextAnswer = IDNO;
    TMainForm::Seed = 4321;
    Start();
    EXPECT_FALSE(Form->btnSaveReport->isEnabled()) << "no run has ended yet";
    EXPECT_EQ(Form->btnSaveReport->accessibleName(), "Save report");
    EXPECT_NE(Form->btnSaveReport->focusPolicy() & Qt::TabFocus, 0);
    Options().cmbWorkload->setCurrentIndex(1);
    Options().spnRunFor->SetValue(1);
    Box(1)->click();
    Box(2)->click();
    ASSERT_TRUE(WaitFor([&] { return Row(1)->Errors() > 0; }));
    for (int refresh = 0; refresh < 3; ++refresh) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 30);
        Form->Session()->Refresh();
    }
    Clock.AdvanceMs(60'000);
    Form->Tests()->Poll();
    ASSERT_TRUE(WaitFor([&] { return !Boxes.Boxes.isEmpty(); }));
    EXPECT_TRUE(
        Boxes.Boxes.front().Text.contains("Seed 4321: --seed 4321 runs the same data again."))
        << Boxes.Boxes.front().Text.toStdString();
    ASSERT_TRUE(Form->btnSaveReport->isEnabled());

    QTemporaryDir folder;
    const QString file = folder.filePath("report.html");
    Dialogs.NextAnswer = file;
    Form->btnSaveReport->click();
    ASSERT_EQ(Dialogs.FileRequests.size(), 1);
    EXPECT_TRUE(Dialogs.FileRequests[0].SaveDialog);
    QFile saved(file);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray html = saved.readAll();
    EXPECT_EQ(html, Form->Report()->Html());
    QXmlStreamReader xml(html);
    while (!xml.atEnd())
        xml.readNext();
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    const QString text = QString::fromUtf8(html);
    EXPECT_TRUE(text.contains("<tr><td>" + Name(1) + "</td><td class=\"failed\">FAILED</td>"))
        << text.toStdString();
    EXPECT_TRUE(text.contains("<tr><td>" + Name(2) + "</td><td class=\"passed\">passed</td>"));
    EXPECT_TRUE(text.contains("<h2>Wrong results</h2>\n<table>"));
    EXPECT_TRUE(text.contains("<tr><th>Seed</th><td>4321</td></tr>"));
    EXPECT_EQ(text.count("<figure>"), 3) << "load, clock and temperature";
    EXPECT_TRUE(text.contains("<polyline ")) << "the load has its lines at least";

    // A file that cannot be written: the error box, and no report claimed saved.
    const int shown = static_cast<int>(Boxes.Boxes.size());
    Dialogs.NextAnswer = folder.filePath("missing/report.html");
    Form->btnSaveReport->click();
    ASSERT_EQ(Boxes.Boxes.size(), shown + 1);
    EXPECT_TRUE(Boxes.Boxes.back().Text.startsWith("Cannot save the report: "))
        << Boxes.Boxes.back().Text.toStdString();
    EXPECT_FALSE(QFile::exists(folder.filePath("missing/report.html")));
}

TEST_F(MainFormRun, TheCycleHighlightsTheCoreUnderTest) {
    Start();
    Options().chkCycle->setChecked(true);
    // The clock stands still: the cycle does not move on before the rows refresh.
    Options().spnCycle->SetValue(1);
    Box(1)->click();
    Box(2)->click();
    EXPECT_TRUE(Row(1)->Current());
    EXPECT_FALSE(Row(1)->styleSheet().isEmpty());
    EXPECT_FALSE(Row(2)->Current());
    EXPECT_EQ(Form->Tests()->CurrentStep(), std::vector<int>{1});
    // The box waiting for its turn shows no test time, from the next refresh on.
    Form->Session()->Refresh();
    EXPECT_TRUE(Row(1)->Readings()->ReadingsText().contains("running"));
    EXPECT_FALSE(Row(2)->Readings()->ReadingsText().contains("running"))
        << Row(2)->Readings()->ReadingsText().toStdString();
    EXPECT_TRUE(Row(2)->toolTip().contains("Waiting for its turn in the cycle."));
    Form->btnStopAll->click();
    EXPECT_FALSE(Row(1)->Current());
    EXPECT_TRUE(Row(1)->styleSheet().isEmpty());
}
