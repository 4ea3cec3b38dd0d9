// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/MemoryErrorMonitor.h"

#include "platform/linux/CounterFile.h"
#include "platform/linux/SysFiles.h"

#include <utility>

using namespace SysFiles;

namespace {

// Reports corrected and uncorrected memory errors from the kernel's EDAC folders, for memory
// controllers and for their modules. Start finds the counter files and takes the first sample; a
// later Sample reads the same files again and stores the change of each counter. FCounters and
// FErrors belong together index by index, so entries are added to both at once through
// AddCounters. A module that appears later is found only by another Start.
constexpr auto EdacFolder = "sys/devices/system/edac/mc/";
constexpr std::size_t LabelLimit = 256;

// The name must be longer than the prefix, so "mc0" passes and a bare "mc" does not.
bool IsNumbered(const std::string& name, std::string_view prefix) {
    return name.size() > prefix.size() && name.compare(0, prefix.size(), prefix) == 0 &&
           ParseInteger(std::string_view(name).substr(prefix.size())).value_or(-1) >= 0;
}

} // namespace

struct TMemoryErrorMonitor::RCounters {
    TCounterFile Corrected;
    TCounterFile Uncorrected;
};

TMemoryErrorMonitor::TMemoryErrorMonitor(std::string Root) : FRoot(std::move(Root)) {
    if (!FRoot.empty() && FRoot.back() != '/')
        FRoot += '/';
}

TMemoryErrorMonitor::~TMemoryErrorMonitor() = default;

// Paths are joined by plain concatenation, so Folder must end in a slash.
void TMemoryErrorMonitor::AddCounters(const std::string& Folder, RMemoryErrors Errors,
                                      const char* Corrected, const char* Uncorrected) {
    FCounters.push_back({TCounterFile(Folder + Corrected), TCounterFile(Folder + Uncorrected)});
    FErrors.push_back(std::move(Errors));
}

void TMemoryErrorMonitor::Start() {
    FErrors.clear();
    FCounters.clear();
    const std::string root = FRoot + EdacFolder;
    for (const std::string& mc : FolderNames(root)) {
        if (!IsNumbered(mc, "mc"))
            continue;
        const std::string folder = root + mc + "/";
        AddCounters(folder, {mc, {}, {}, {}}, "ce_count", "ue_count");
        // Drivers name a memory module a DIMM or, when they see ranks, a rank.
        for (const std::string& dimm : FolderNames(folder)) {
            if (!IsNumbered(dimm, "dimm") && !IsNumbered(dimm, "rank"))
                continue;
            const std::string dimmFolder = folder + dimm + "/";
            const std::optional<std::string> label =
                ReadText(dimmFolder + "dimm_label", LabelLimit);
            AddCounters(dimmFolder,
                        {mc + "/" + dimm, label ? std::string(Trimmed(*label)) : "", {}, {}},
                        "dimm_ce_count", "dimm_ue_count");
        }
    }
    Sample();
}

void TMemoryErrorMonitor::Sample() {
    for (std::size_t i = 0; i < FCounters.size(); ++i) {
        RCounters& counters = FCounters[i];
        counters.Corrected.Read();
        counters.Uncorrected.Read();
        FErrors[i].Corrected = counters.Corrected.Change();
        FErrors[i].Uncorrected = counters.Uncorrected.Change();
    }
}

// Absent means that Start found no controller. One entry with either count set is enough for
// ssRead, even when the others have none.
TSourceState TMemoryErrorMonitor::State() const {
    if (FErrors.empty())
        return TSourceState::ssAbsent;
    for (const RMemoryErrors& errors : FErrors)
        if (errors.Corrected || errors.Uncorrected)
            return TSourceState::ssRead;
    return TSourceState::ssUnreadable;
}
