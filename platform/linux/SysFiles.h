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

// A small file kept open and read again from its start, as sysfs allows:
// no path lookup on each read. A file the kernel has removed reads as nothing.
class TOpenFile final {
public:
    explicit TOpenFile(const std::string& Path);
    ~TOpenFile();
    TOpenFile(TOpenFile&& Other) noexcept;
    TOpenFile& operator=(TOpenFile&& Other) noexcept;
    TOpenFile(const TOpenFile&) = delete;
    TOpenFile& operator=(const TOpenFile&) = delete;

    bool IsOpen() const { return FFd >= 0; }
    // The integer the file holds now.
    std::optional<long long> ReadInteger() const;

private:
    int FFd = -1;
};

// The names in a folder, sorted; empty when it cannot be read.
std::vector<std::string> FolderNames(const std::string& Path);

} // namespace SysFiles
