// SPDX-License-Identifier: GPL-3.0-or-later
#include "runner/RunOptions.h"

#include "platform/Exception.h"
#include "run/RunSeed.h"

#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace {

// Turns the runner's command line into a checked RRunOptions, or raises an Exception at the first
// thing it cannot accept. ParseRunOptions walks the arguments once, splits each into a name and an
// optional value, and hands the value to a small parser that converts it and checks its range.
// Options without a value go through SetFlag, which both recognises and applies them. Rules that
// span several options, and the injected fault, are checked after the walk, when the order of the
// arguments no longer matters. The caller gets an options value only when every step succeeded.
constexpr double MaxDurationSeconds = 366.0 * 24 * 3600; // a year

// Takes a sign, so "-1" comes back as -1 and the callers must check the range themselves. A number
// too big for int, such as 3000000000, fails in toInt and raises the same message as a word would.
int ParseCount(const QString& Text, const QString& What) {
    bool ok = false;
    const int value = Text.trimmed().toInt(&ok);
    if (!ok || Text.trimmed().isEmpty())
        throw Exception(QStringLiteral("%1: '%2' is not a whole number").arg(What, Text));
    return value;
}

int ParseLevel(const QString& Text) {
    const int level = ParseCount(Text, QStringLiteral("--level"));
    // The range lets 55 through, but 55 % 10 is 5, so it is refused; what remains is 10, 20 and so
    // on up to 100.
    if (level < 10 || level > 100 || level % 10 != 0)
        throw Exception(QStringLiteral("--level: %1 is not 10 to 100 in steps of 10").arg(Text));
    return level;
}

int ParseMaxTemp(const QString& Text) {
    const int limit = ParseCount(Text, QStringLiteral("--max-temp"));
    // Both limits are themselves allowed: 50 and 110 pass, 49 and 111 raise. Text has already
    // parsed as a number here, so it cannot hold a % marker that the later arg calls would fill by
    // mistake.
    if (limit < RRunOptions::LowestMaxTempC || limit > RRunOptions::HighestMaxTempC)
        throw Exception(QStringLiteral("--max-temp: %1 is not %2 to %3 °C")
                            .arg(Text)
                            .arg(RRunOptions::LowestMaxTempC)
                            .arg(RRunOptions::HighestMaxTempC));
    return limit;
}

// ParseFaultInjection takes the text apart; this adds the check of the processor. Allowed is every
// usable processor, not the choice made with --cpus.
RFaultInjection ParseInject(const QString& Text, const std::vector<int>& Allowed) {
    const RFaultInjection inject = ParseFaultInjection(Text);
    if (std::find(Allowed.begin(), Allowed.end(), inject.Cpu) == Allowed.end())
        throw Exception(QStringLiteral("%1: processor %2 cannot be tested")
                            .arg(QString::fromLatin1(FaultInjectionVariable))
                            .arg(inject.Cpu));
    return inject;
}

// Sets what an option without a value asks for; false for any other name.
bool SetFlag(RRunOptions& Options, const QString& Name) {
    // Names are compared exactly, case included, so "--All-Threads" matches nothing here and
    // ParseRunOptions goes on to report it as unknown.
    if (Name == QStringLiteral("--stop-on-error"))
        Options.StopOnError = true;
    else if (Name == QStringLiteral("--all-threads"))
        Options.CycleThreads = TCycleThreads::ctAllThreads;
    else if (Name == QStringLiteral("--check-options"))
        Options.CheckOnly = true;
    else if (Name == QStringLiteral("--ignore-corrected-errors"))
        Options.Corrected = TCorrectedErrors::ceIgnore;
    else
        return false;
    return true;
}

// Runs SetFlag on a throwaway object, so the flag names stand in one place and a flag added there
// is recognised here too. The caller can then refuse "--all-threads=1" before its real options
// change.
bool IsFlag(const QString& Name) {
    RRunOptions scratch;
    return SetFlag(scratch, Name);
}

// The field of an option that names a file to write.
QString* FileOf(RRunOptions& Options, const QString& Name) {
    // The result points into Options and is valid only as long as that object. Any name not tested
    // here lands on ReportPath, so a new option that names a file needs its own test.
    if (Name == QStringLiteral("--html"))
        return &Options.HtmlPath;
    if (Name == QStringLiteral("--metrics"))
        return &Options.MetricsPath;
    return &Options.ReportPath;
}

// Seconds in Text: a bare number, or numbers each with its unit, the units
// from days down to seconds, each at most once ("1h30m"); NaN when not.
double DurationValue(const QString& Text) {
    // NaN can mark a refusal because no sum of units yields it. Typing "nan" also parses to NaN
    // and is refused by the same test in ParseDuration.
    constexpr double NotADuration = std::numeric_limits<double>::quiet_NaN();
    bool ok = false;
    if (const double bare = Text.toDouble(&ok); ok)
        return bare;
    // A sign, so that "-5m" is refused as below zero rather than as a misspelling.
    const bool negative = Text.startsWith(QLatin1Char('-'));
    const QString unsignedText = negative ? Text.mid(1) : Text;
    // Group 1 is the number and group 2 its unit. A digit must come before the point: in ".5m" the
    // first match is "5m" at position 1, which the position test in the loop refuses.
    static const QRegularExpression part(QStringLiteral("(\\d+(?:\\.\\d*)?)([dhms])"));
    static const QString units = QStringLiteral("dhms");
    // Indexed by a letter's position in units, so both must keep the same order; that order is
    // also the one in which the units may appear.
    constexpr std::array<double, 4> unitSeconds{24 * 3600, 3600, 60, 1};
    double seconds = 0;
    qsizetype at = 0;
    qsizetype nextUnit = 0;
    // With "1h30m" the first match covers 0 to 2 and adds 3600, the second covers 2 to 5 and adds
    // 1800. The sum is 5400 and at ends at 5, the length of the text.
    for (auto match = part.globalMatch(unsignedText); match.hasNext();) {
        const QRegularExpressionMatch found = match.next();
        const qsizetype unit = units.indexOf(found.captured(2));
        // Each match must start where the last one ended, since globalMatch skips over what does
        // not fit: in "1h 30m" the second starts at 3 while at is 2. The unit test refuses a wrong
        // order: in "30m1h" the h has index 1 when nextUnit is 3.
        if (found.capturedStart() != at || unit < nextUnit)
            return NotADuration;
        seconds += found.captured(1).toDouble() * unitSeconds[static_cast<std::size_t>(unit)];
        at = found.capturedEnd();
        // One past the unit just used, so the same unit cannot come again: "5m5m" stops at its
        // second m.
        nextUnit = unit + 1;
    }
    // Still at 0 means nothing matched, as with empty text or a lone "-". Stopping short of the
    // end means a tail without a unit: "1h30" is refused, not read as 30 minutes.
    if (at == 0 || at != unsignedText.size())
        return NotADuration;
    // The sign covers the whole sum, so "-1h30m" gives -5400.
    return negative ? -seconds : seconds;
}

} // namespace

// Collects into a set, so overlapping items such as "0-2,1" name each processor once. One bad item
// raises and nothing of the list is returned.
std::vector<int> ParseProcessorList(const QString& Text, const std::vector<int>& Allowed) {
    const QString option = QStringLiteral("--cpus");
    QSet<int> chosen;
    // Split keeps empty parts, so "", "0,,2" and "0," all hand an empty item to ParseCount, which
    // refuses it. Each accepted item adds at least one processor, so the result is never empty.
    for (const QString& item : Text.split(QLatin1Char(','))) {
        const QStringList range = item.split(QLatin1Char('-'));
        if (range.size() > 2)
            throw Exception(
                QStringLiteral("%1: '%2' is not a processor or a range").arg(option, item));
        // A single number has one part, which is both front and back: "4" becomes the range 4 to
        // 4. "-3" splits into an empty part and "3", and the empty part raises.
        const int first = ParseCount(range.front(), option);
        const int last = ParseCount(range.back(), option);
        if (first < 0 || last < first)
            throw Exception(
                QStringLiteral("%1: '%2' is not a processor or a range").arg(option, item));
        // First and last are known to be zero or more here, so the subtraction cannot overflow.
        if (last - first > 65536)
            throw Exception(QStringLiteral("%1: '%2' is too long a range").arg(option, item));
        for (int cpu = first; cpu <= last; ++cpu) {
            // Ranges are not trimmed to what exists: with 0 to 3 allowed, "2-5" raises at 4.
            if (std::find(Allowed.begin(), Allowed.end(), cpu) == Allowed.end())
                throw Exception(
                    QStringLiteral("%1: processor %2 does not exist, is offline or may not be used")
                        .arg(option)
                        .arg(cpu));
            chosen.insert(cpu);
        }
    }
    std::vector<int> cpus(chosen.begin(), chosen.end());
    // QSet has no defined order, so without the sort the list could come out in any order.
    std::sort(cpus.begin(), cpus.end());
    return cpus;
}

double ParseDuration(const QString& Text, const QString& Option) {
    const double value = DurationValue(Text.trimmed());
    // Must come before the comparisons below: NaN is neither <= 0 nor above the maximum, so it
    // would pass both. Infinity, as from "inf", gets this message too.
    if (std::isnan(value) || !std::isfinite(value))
        throw Exception(
            QStringLiteral("%1: '%2' is not a duration such as 90s, 30m, 1h30m, 2h or 1d")
                .arg(Option, Text));
    if (value <= 0)
        throw Exception(QStringLiteral("%1: '%2' is not above zero").arg(Option, Text));
    // The limit itself passes: "366d" is 31622400 seconds and accepted, "367d" is not.
    if (value > MaxDurationSeconds)
        throw Exception(QStringLiteral("%1: '%2' is longer than a year").arg(Option, Text));
    return value;
}

RRunOptions ParseRunOptions(const QStringList& Args, const std::vector<int>& Allowed,
                            const std::optional<QString>& Inject) {
    RRunOptions options;
    // Looks through all arguments first, so "--level 999 --help" still gives the help. This return
    // and the one for --version come before Cpus is filled and before other options are checked,
    // so a caller must test Help and Version before using the rest.
    if (Args.contains(QStringLiteral("--help")) || Args.contains(QStringLiteral("-h"))) {
        options.Help = true;
        return options;
    }
    if (Args.contains(QStringLiteral("--version"))) {
        options.Version = true;
        return options;
    }
    // The default when --cpus is not given; --cpus replaces the list as a whole.
    options.Cpus = Allowed;
    QSet<QString> seen;
    for (qsizetype i = 0; i < Args.size(); ++i) {
        QString name = Args[i];
        std::optional<QString> value;
        // Splits at the first "=" only, so "--report=a=b.json" keeps "a=b.json". "--report=" gives
        // a value that is present but empty, so the next argument is not taken in its place. A
        // leading "=" does not split, and the text is then refused as unknown.
        if (const qsizetype equals = name.indexOf(QLatin1Char('=')); equals > 0) {
            value = name.mid(equals + 1);
            name.truncate(equals);
        }
        // Compares the name without its value, so "--level=50 --level 60" is caught as a repeat.
        if (seen.contains(name))
            throw Exception(QStringLiteral("%1: given twice").arg(name));
        seen.insert(name);
        // Decided before a value is looked for, so a flag never swallows the argument after it.
        if (IsFlag(name)) {
            if (value)
                throw Exception(QStringLiteral("%1: takes no value").arg(name));
            SetFlag(options, name);
            continue;
        }
        // Keep in step with the chain below: a name listed here without its own branch there would
        // be treated as a file option.
        static const QStringList valued{QStringLiteral("--cpus"),     QStringLiteral("--workload"),
                                        QStringLiteral("--level"),    QStringLiteral("--duration"),
                                        QStringLiteral("--report"),   QStringLiteral("--cycle"),
                                        QStringLiteral("--max-temp"), QStringLiteral("--html"),
                                        QStringLiteral("--metrics"),  QStringLiteral("--seed")};
        if (!valued.contains(name))
            throw Exception(QStringLiteral("%1: unknown option (see --help)").arg(name));
        if (!value) {
            // An option in the value's place means the value was left out.
            if (i + 1 >= Args.size() || Args[i + 1].startsWith(QStringLiteral("--")))
                throw Exception(QStringLiteral("%1: a value is missing").arg(name));
            // Steps the loop past the value, so it is not read as an option next. Only two dashes
            // mark an option, so "--duration -5m" reaches ParseDuration and is refused as not
            // above zero. A file name that starts with "--" needs the "=" form.
            value = Args[++i];
        }
        if (name == QStringLiteral("--cpus")) {
            options.Cpus = ParseProcessorList(*value, Allowed);
        } else if (name == QStringLiteral("--workload")) {
            const auto workload = WorkloadFromKey(value->toStdString());
            if (!workload)
                throw Exception(
                    QStringLiteral("--workload: '%1' is not spin, integer, float or memory")
                        .arg(*value));
            options.Workload = *workload;
        } else if (name == QStringLiteral("--level")) {
            options.Level = ParseLevel(*value);
        } else if (name == QStringLiteral("--duration")) {
            options.DurationSeconds = ParseDuration(*value, name);
        } else if (name == QStringLiteral("--cycle")) {
            options.CycleSeconds = ParseDuration(*value, name);
        } else if (name == QStringLiteral("--max-temp")) {
            options.MaxTempC = ParseMaxTemp(*value);
        } else if (name == QStringLiteral("--seed")) {
            options.Seed = ParseSeed(*value);
        } else {
            // An empty HtmlPath or MetricsPath stands for no such file, so accepting "--html="
            // would quietly drop the report that was asked for.
            if (value->isEmpty())
                throw Exception(QStringLiteral("%1: the file name is empty").arg(name));
            *FileOf(options, name) = *value;
        }
    }
    // Waits until the loop is done, so --all-threads may stand before or after --cycle.
    if (options.CycleThreads == TCycleThreads::ctAllThreads && !options.CycleSeconds)
        throw Exception(QStringLiteral("--all-threads: only goes with --cycle"));
    // Reached with an empty list only when Allowed is empty and --cpus was not given.
    if (options.Cpus.empty())
        throw Exception(QStringLiteral("--cpus: there is no processor to test"));
    // A variable that is set but empty is still parsed; only an unset one is skipped.
    if (Inject)
        options.Inject = ParseInject(*Inject, Allowed);
    return options;
}

// The limits, defaults and exit statuses are written out as plain text, so a change to
// LowestMaxTempC or HighestMaxTempC, for example, must be made here too.
QString RunHelpText() {
    return QStringLiteral(
        "Usage: pyrolane-run [options]\n"
        "Loads chosen processors with a self-checking workload and tells which one computed "
        "wrong.\n"
        "\n"
        "Options:\n"
        "  --cpus LIST        processors to test, by system number: 0,2-5 (default: every one\n"
        "                     this program may run on)\n"
        "  --workload NAME    spin (the plain busy loop, checks nothing; the default), integer,\n"
        "                     float (fused multiply-add on the widest vectors the processor has)\n"
        "                     or memory (a working set the size of the caches, written and "
        "checked)\n"
        "  --level PERCENT    load of each processor, 10 to 100 in steps of 10 (default 100)\n"
        "  --duration TIME    stop after TIME: 90s, 30m, 1h30m, 2h, 1d; a bare number is seconds\n"
        "                     (default: until interrupted)\n"
        "  --cycle TIME       test one physical core at a time, TIME each, round and round\n"
        "                     until the run ends; a core is tested on its first chosen thread\n"
        "  --all-threads      with --cycle: test every chosen thread of the core at once\n"
        "  --stop-on-error    stop testing a processor at its first wrong result\n"
        "  --max-temp C       stop testing a processor whose temperature passes C degrees\n"
        "                     Celsius, 50 to 110; such a run does not pass (exit status 5)\n"
        "  --seed S           the seed that picks the data the workloads compute on, a\n"
        "                     whole number (default: a new one every run, printed at the\n"
        "                     start and in the reports); the same seed on the same\n"
        "                     processor computes the same batches again\n"
        "  --ignore-corrected-errors\n"
        "                     report the machine checks and memory errors the hardware\n"
        "                     corrected, but do not fail the run on them (uncorrected ones\n"
        "                     always fail it); for fleets that retire machines on\n"
        "                     uncorrected errors alone\n"
        "  --report FILE      write the report (JSON) to FILE and the binary log beside it,\n"
        "                     with the extension .ramlog\n"
        "  --html FILE        write a report for people to FILE: one HTML file with the\n"
        "                     machine, the options, the verdict of every processor and\n"
        "                     graphs of load, clock and temperature over the run; it needs\n"
        "                     no network and prints well\n"
        "  --metrics FILE     keep FILE up to date for a metrics collector's text files\n"
        "                     (every 5 seconds and at the end): results, wrong results,\n"
        "                     hardware errors, rate and temperature of every processor,\n"
        "                     and the run's state\n"
        "  --check-options    check the options against this machine, then end without\n"
        "                     testing: exit 0 when they are good, 2 when not (the folders\n"
        "                     of the files to write are checked only when a run starts)\n"
        "  --help, -h         show this text\n"
        "  --version          show the version\n"
        "\n"
        "Values may also be given as --option=value. Processors are named \"Core k (cpuN)\":\n"
        "N is the system's number, as --cpus takes it. Ctrl+C, SIGTERM or SIGHUP ends the\n"
        "run; the report is written all the same. Output to a reader that has gone away is\n"
        "dropped and the run goes on.\n"
        "\n"
        "The run also watches what the hardware reports: machine checks in the kernel log,\n"
        "memory controller errors, thermal throttling and package power. A source this\n"
        "user may not read (the kernel log under kernel.dmesg_restrict, the energy counters\n"
        "without root) is named as not readable; run as root to read every source.\n"
        "\n"
        "Exit status:\n"
        "  0  passed: the whole duration ran (without --duration: until a signal) and\n"
        "     every checked result was right; or nothing checked (spin checks nothing)\n"
        "  1  failed: a wrong result, a worker crashed, or the hardware reported an error:\n"
        "     a machine check or a memory error (this wins over 3, 4 and 5)\n"
        "  2  a bad option, or the run could not start: nothing was tested\n"
        "  3  incomplete: interrupted before the duration ended\n"
        "  4  the report, the log, the HTML report or the metrics could not be written\n"
        "     (this wins over 3 and 5)\n"
        "  5  stopped at the temperature limit: --max-temp stopped a processor's test\n"
        "     (this wins over 3)\n");
}

QString RunVersionText() {
    // PYRO_VERSION must be a string literal, as it is joined to its neighbours at compile time.
    return QStringLiteral("pyrolane-run " PYRO_VERSION "\n");
}
