// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Processors.h"

#include "platform/EPlatformError.h"

#include <QFile>
#include <QString>

namespace {

// Reads the kernel's list of online processors and expands its ranges into single ids, so that
// OnlineProcessorIds either returns at least one id or throws EPlatformError.
constexpr auto OnlineList = "/sys/devices/system/cpu/online";

// Parses the kernel's list format, e.g. "0-3,5,7-8".
std::vector<int> ParseCpuList(const QString& text) {
    std::vector<int> ids;
    for (const QString& range : text.trimmed().split(',', Qt::SkipEmptyParts)) {
        const QStringList ends = range.split('-');
        bool okFirst = false;
        // Stays true for a single number, where no second end is parsed: "5" gives first = last =
        // 5.
        bool okLast = true;
        const int first = ends.value(0).toInt(&okFirst);
        const int last = ends.size() > 1 ? ends.value(1).toInt(&okLast) : first;
        // A leading minus leaves an empty first part, so "-1" fails here, as do "3-1" and "1-2-3".
        if (!okFirst || !okLast || ends.size() > 2 || first < 0 || last < first)
            throw EPlatformError(QString("Cannot parse the online processor list: ") + text);
        for (int id = first; id <= last; ++id)
            ids.push_back(id);
    }
    return ids;
}

} // namespace

std::vector<int> OnlineProcessorIds() {
    QFile file(OnlineList);
    if (!file.open(QIODevice::ReadOnly))
        throw EPlatformError(QString("Cannot read ") + OnlineList + ": " + file.errorString());
    std::vector<int> ids = ParseCpuList(QString::fromLatin1(file.readAll()));
    if (ids.empty())
        throw EPlatformError("The system reports no online processor.");
    return ids;
}
