#include "platform/linux/SysFiles.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

namespace SysFiles {

namespace {

class TFile final {
public:
    explicit TFile(const std::string& path) : FFd(open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}
    ~TFile() {
        if (FFd >= 0)
            close(FFd);
    }
    TFile(const TFile&) = delete;
    TFile& operator=(const TFile&) = delete;

    bool IsOpen() const { return FFd >= 0; }

    // Appends up to Count bytes; the number read, 0 at the end, -1 on error.
    long Append(std::string& text, std::size_t count) const {
        const std::size_t old = text.size();
        text.resize(old + count);
        ssize_t got = -1;
        do
            got = read(FFd, text.data() + old, count);
        while (got < 0 && errno == EINTR);
        text.resize(old + static_cast<std::size_t>(std::max<ssize_t>(got, 0)));
        return static_cast<long>(got);
    }

private:
    int FFd;
};

constexpr std::size_t Chunk = std::size_t{16} * 1024;

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

std::optional<int> ParseId(std::string_view text, int maxId) {
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc() || ptr != end || value < 0 || value > maxId)
        return std::nullopt;
    return value;
}

} // namespace

std::optional<std::string> ReadText(const std::string& Path, std::size_t Limit) {
    const TFile file(Path);
    if (!file.IsOpen())
        return std::nullopt;
    std::string text;
    for (;;) {
        // One byte past the limit tells a file of exactly Limit bytes from a longer one.
        const std::size_t room = Limit + 1 - text.size();
        const long got = file.Append(text, std::min(Chunk, room));
        if (got < 0)
            return std::nullopt;
        if (got == 0)
            return text;
        if (text.size() > Limit)
            return std::nullopt;
    }
}

std::optional<std::string> ReadLeadingLines(const std::string& Path, std::string_view Prefix,
                                            std::size_t Limit) {
    const TFile file(Path);
    if (!file.IsOpen())
        return std::nullopt;
    std::string text;
    std::size_t lineStart = 0;
    for (;;) {
        const long got = file.Append(text, Chunk);
        if (got < 0)
            return std::nullopt;
        // Look at every line that has begun; stop at the first foreign one.
        while (lineStart < text.size()) {
            const std::string_view rest = std::string_view(text).substr(lineStart);
            if (rest.size() >= Prefix.size() && rest.substr(0, Prefix.size()) != Prefix) {
                text.resize(lineStart);
                return text;
            }
            const std::size_t end = text.find('\n', lineStart);
            if (end == std::string::npos)
                break;
            lineStart = end + 1;
        }
        if (got == 0)
            return text;
        if (text.size() > Limit)
            return std::nullopt;
    }
}

std::string_view Trimmed(std::string_view Text) {
    while (!Text.empty() && IsBlank(Text.front()))
        Text.remove_prefix(1);
    while (!Text.empty() && IsBlank(Text.back()))
        Text.remove_suffix(1);
    return Text;
}

std::optional<long long> ParseInteger(std::string_view Text) {
    Text = Trimmed(Text);
    long long value = 0;
    const char* end = Text.data() + Text.size();
    const auto [ptr, ec] = std::from_chars(Text.data(), end, value);
    if (Text.empty() || ec != std::errc() || ptr != end)
        return std::nullopt;
    return value;
}

std::optional<long long> ReadInteger(const std::string& Path) {
    const std::optional<std::string> text = ReadText(Path, 256);
    return text ? ParseInteger(*text) : std::nullopt;
}

std::optional<std::vector<int>> ParseCpuList(std::string_view Text, int MaxId) {
    Text = Trimmed(Text);
    std::vector<bool> seen;
    while (!Text.empty()) {
        const std::size_t comma = Text.find(',');
        const std::string_view range = Text.substr(0, comma);
        Text = comma == std::string_view::npos ? std::string_view() : Text.substr(comma + 1);
        const std::size_t dash = range.find('-');
        const std::optional<int> first = ParseId(range.substr(0, dash), MaxId);
        const std::optional<int> last =
            dash == std::string_view::npos ? first : ParseId(range.substr(dash + 1), MaxId);
        if (!first || !last || *last < *first)
            return std::nullopt;
        if (seen.size() <= static_cast<std::size_t>(*last))
            seen.resize(static_cast<std::size_t>(*last) + 1);
        std::fill(seen.begin() + *first, seen.begin() + *last + 1, true);
    }
    std::vector<int> ids;
    for (std::size_t id = 0; id < seen.size(); ++id)
        if (seen[id])
            ids.push_back(static_cast<int>(id));
    return ids;
}

TOpenFile::TOpenFile(const std::string& Path) : FFd(open(Path.c_str(), O_RDONLY | O_CLOEXEC)) {}

TOpenFile::~TOpenFile() {
    if (FFd >= 0)
        close(FFd);
}

TOpenFile::TOpenFile(TOpenFile&& Other) noexcept : FFd(Other.FFd) {
    Other.FFd = -1;
}

TOpenFile& TOpenFile::operator=(TOpenFile&& Other) noexcept {
    if (this != &Other) {
        if (FFd >= 0)
            close(FFd);
        FFd = Other.FFd;
        Other.FFd = -1;
    }
    return *this;
}

std::optional<long long> TOpenFile::ReadInteger() const {
    if (FFd < 0)
        return std::nullopt;
    char buffer[64];
    ssize_t got = -1;
    do
        got = pread(FFd, buffer, sizeof buffer, 0);
    while (got < 0 && errno == EINTR);
    // A full buffer may be the start of something longer: garbage.
    if (got <= 0 || static_cast<std::size_t>(got) == sizeof buffer)
        return std::nullopt;
    return ParseInteger(std::string_view(buffer, static_cast<std::size_t>(got)));
}

std::vector<std::string> FolderNames(const std::string& Path) {
    std::vector<std::string> names;
    const std::unique_ptr<DIR, int (*)(DIR*)> folder(opendir(Path.c_str()), closedir);
    if (!folder)
        return names;
    while (const dirent* entry = readdir(folder.get())) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace SysFiles
