// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/CoreWorkers.h"
#include "app/SimilarTools.h"
#include "frame/Form.h"
#include "run/CoreMask.h"

#include <QRandomGenerator>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class TCoreRows;
class TGraphsForm;
class TRunHistory;
class IClock;
class TRunController;
class TRunOptionsPanel;
class TRunSession;
class TQuickPicks;
class TInternetLabel;
class TVellCheckBox;
class TWindowReport;

// The main window: one check box per logical processor, ticking one loads that
// processor through its worker; buttons to test all, stop all, start another
// copy and open the system monitor; the options of the tests below the
// processors; a link at the top and the logo below.
class TMainForm final : public TForm {
    Q_OBJECT

public:
    // The page of similar tools: the link at the top and the rare visit at closing.
    static QString HomePage() { return SimilarToolsAddress(); }

    // Where the processor count and the one-in-fifty draw come from; tests
    // put their own in place.
    static inline std::function<int()> CoreCountSource = GetCoreCount;
    static inline std::function<int()> RandomDraw = [] {
        return QRandomGenerator::global()->bounded(50);
    };
    // Where the session reads the system's files, and the clock it runs by
    // (the system's when null); tests put a fixture, their own clock and the
    // build's worker program here.
    static inline std::string SystemRoot = "/";
    static inline const IClock* SessionClock = nullptr;
    // The worker program; beside this program when empty.
    static inline std::string WorkerProgram;
    // The seed of every run, from the command line; none: a new one for each.
    static inline std::optional<std::uint64_t> Seed;

    explicit TMainForm(QWidget* Parent = nullptr);
    ~TMainForm() override;

    // Resumes (Run) or suspends the worker of processor CoreID; shows
    // "Wrong CPU core!" for a processor that does not exist.
    void RunThread(quint16 CoreID, bool Run);

    // Closes as the close button does, for a termination signal or the end of the session: with
    // nobody there to see the page of similar tools, or to answer a box when it cannot be
    // opened, the closing makes no visit, so the program always gets to its end.
    void CloseUnattended();

    // "1" for a ticked box and "0" for a cleared one, Core 1 rightmost.
    QString BuildMask() const;

    int CoreCount() const { return FCoreCount; }
    const TCoreWorkers& Workers() const { return FWorkers; }
    std::vector<TVellCheckBox*> CoreBoxes() const;
    // The processor rows beside the boxes and their quick picks.
    TCoreRows* CoreRows() const { return FRows; }
    TQuickPicks* QuickPicks() const { return FPicks; }
    // The session of tests the rows draw; null before the late initialization.
    TRunSession* Session() const { return FSession.get(); }
    // What the ticked boxes run: workload, levels, errors, time limit, cycle.
    TRunController* Tests() const;
    // The readings and events kept for the graphs, and their window once opened.
    const TRunHistory& History() const;
    TGraphsForm* Graphs() const { return FGraphs; }
    // The last run's report, for "Save report…".
    const TWindowReport* Report() const { return FReport; }

    TInternetLabel* lblHomePage = nullptr;
    QLabel* Logo = nullptr;
    QPushButton* btnStopAll = nullptr;
    QPushButton* btnNew = nullptr;
    QGroupBox* grpCores = nullptr;
    QPushButton* btnStartAll = nullptr;
    QLabel* lblMask = nullptr;
    QLineEdit* edtMask = nullptr;
    QPushButton* btnTaskMgr = nullptr;
    QPushButton* btnLog = nullptr;
    QPushButton* btnGraphs = nullptr;
    QPushButton* btnSaveReport = nullptr;
    QPushButton* btnOpenReport = nullptr;
    // Shows and changes the application's AutoStartUp setting.
    QCheckBox* chkStartAtLogOn = nullptr;
    TRunOptionsPanel* pnlRunOptions = nullptr;

protected:
    void LateInit() override;
    bool FormCloseQuery() override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void CreateControls();
    void LayOut();
    // Keeps the processor list as wide as its rows need.
    void FitRows();
    void CreateCoreBoxes();
    void SetTabOrder();
    void CreateSession();
    void ActivateCore(QObject* Sender);
    void btnStartAllClick();
    void btnStopAllClick();
    void btnNewClick();
    void btnTaskMgrClick();
    void btnLogClick();
    void btnGraphsClick();
    void btnSaveReportClick();
    void btnOpenReportClick();
    void chkStartAtLogOnClick();
    void FormDestroy();

    int FCoreCount = 0;
    bool FUnattended = false;
    TCoreWorkers FWorkers;
    QScrollArea* FScroller = nullptr;
    TCoreRows* FRows = nullptr;
    TQuickPicks* FPicks = nullptr;
    // After the workers: it stops its tests before they go.
    std::unique_ptr<TRunSession> FSession;
    TGraphsForm* FGraphs = nullptr;
    TWindowReport* FReport = nullptr;
};

// The one main window.
extern TMainForm* MainForm;
