// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Bounded readers of the kernel's small text files (sysfs, procfs) and of the
// fixtures that stand in for them. Each answers "nothing" for a file that is
// missing, unreadable or larger than its limit, and for text that is not what
// the kernel writes; none throws or reads more than its limit.
namespace SysFiles {

// The whole file when it holds at most Limit bytes.
std::optional<std::string> ReadText(const std::string& Path, std::size_t Limit = 64 * 1024);

// The leading lines of the file that start with Prefix, stopping at the first
// line that does not (proc/stat puts its processor lines first and can be
// large after them). At most Limit bytes are read.
std::optional<std::string> ReadLeadingLines(const std::string& Path, std::string_view Prefix,
                                            std::size_t Limit);

// The text without blanks and line ends around it.
std::string_view Trimmed(std::string_view Text);

// A decimal integer, optionally negative, with nothing else but blanks around.
std::optional<long long> ParseInteger(std::string_view Text);
std::optional<long long> ReadInteger(const std::string& Path);

// The kernel's processor list ("0-3,8,10-11"): the ids in increasing order,
// none repeated. An id above MaxId, a reversed range or any other character
// makes the whole list garbage. An empty text is an empty list.
std::optional<std::vector<int>> ParseCpuList(std::string_view Text, int MaxId);

// A small file kept open and read again from its start, as sysfs and procfs
// allow: no path lookup on each read, which is most of the cost of reading a
// kernel file. The reads are bounded like the readers above. A read that
// fails closes the file (sysfs fails the reads of a file whose device went);
// Renew opens it again by its path.
class TOpenFile final {
public:
    explicit TOpenFile(std::string Path);
    ~TOpenFile();
    TOpenFile(TOpenFile&& Other) noexcept;
    TOpenFile& operator=(TOpenFile&& Other) noexcept;
    TOpenFile(const TOpenFile&) = delete;
    TOpenFile& operator=(const TOpenFile&) = delete;

    bool IsOpen() const { return FFd >= 0; }
    const std::string& Path() const { return FPath; }
    // Opens the file again when it is closed or was removed or replaced since
    // it was opened (a fixture file written anew keeps its old content behind
    // an open descriptor). Costs one status call while the file stays.
    void Renew();

    // The integer the file holds now.
    std::optional<long long> ReadInteger();
    // The whole text, as ReadText above; the view lasts until the next read.
    std::optional<std::string_view> ReadText(std::size_t Limit);
    // The leading lines, as ReadLeadingLines above; the view lasts until the
    // next read.
    std::optional<std::string_view> ReadLeadingLines(std::string_view Prefix, std::size_t Limit);

private:
    void Close();
    // Appends up to Count bytes read at the end of Text; the number read, 0
    // at the end of the file, -1 on error (the file is then closed).
    long Append(std::string& Text, std::size_t Count);

    std::string FPath;
    int FFd = -1;
    std::string FBuffer; // kept between reads, so that a read allocates nothing
};

// The names in a folder, sorted; empty when it cannot be read.
std::vector<std::string> FolderNames(const std::string& Path);

} // namespace SysFiles
