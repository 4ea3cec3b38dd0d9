// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/linux/SysFiles.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace SysFiles {

namespace {

// Reads small text files up to a size limit and parses the integers and id lists in them.
// TOpenFile does the file reading with pread at explicit offsets, so one descriptor serves
// repeated reads without seeking. The free functions ReadText and ReadLeadingLines open such a
// file for one read and copy the text out. A failed read closes the descriptor; Renew can then
// open the path again.
constexpr std::size_t Chunk = std::size_t{16} * 1024;

// How much to ask for next: at least what the buffer held before, so that a
// kept file that came in one read the last time comes in one read again. A
// procfs file is made anew on each read from its start.
std::size_t NextChunk(const std::string& text) {
    // An emptied buffer with a capacity of 40000 asks for 40000 bytes, not for 16384.
    return std::max(Chunk, text.capacity() - text.size());
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

std::optional<int> ParseId(std::string_view text, int maxId) {
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // from_chars skips no blanks and stops at the first character outside the number, so ptr !=
    // end turns away "3x" and "3 ". A number too large for int is reported in ec.
    if (text.empty() || ec != std::errc() || ptr != end || value < 0 || value > maxId)
        return std::nullopt;
    return value;
}

} // namespace

std::optional<std::string> ReadText(const std::string& Path, std::size_t Limit) {
    TOpenFile file(Path);
    const std::optional<std::string_view> text = file.ReadText(Limit);
    // The view points into the buffer of file, which ends with this function, so the text is
    // copied.
    return text ? std::optional<std::string>(*text) : std::nullopt;
}

std::optional<std::string> ReadLeadingLines(const std::string& Path, std::string_view Prefix,
                                            std::size_t Limit) {
    TOpenFile file(Path);
    const std::optional<std::string_view> text = file.ReadLeadingLines(Prefix, Limit);
    return text ? std::optional<std::string>(*text) : std::nullopt;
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
    // One flag for each id, which sorts the ids and drops repeats: "8,0-3,2" sets 0 to 3 and 8,
    // and the loop at the end lists 0, 1, 2, 3, 8.
    std::vector<bool> seen;
    while (!Text.empty()) {
        const std::size_t comma = Text.find(',');
        const std::string_view range = Text.substr(0, comma);
        Text = comma == std::string_view::npos ? std::string_view() : Text.substr(comma + 1);
        const std::size_t dash = range.find('-');
        const std::optional<int> first = ParseId(range.substr(0, dash), MaxId);
        // A single id is a range of itself: "8" has no dash, so last equals first.
        const std::optional<int> last =
            dash == std::string_view::npos ? first : ParseId(range.substr(dash + 1), MaxId);
        if (!first || !last || *last < *first)
            return std::nullopt;
        // ParseId has held the id to MaxId, so the flags never grow past MaxId + 1 entries.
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

TOpenFile::TOpenFile(std::string Path) : FPath(std::move(Path)) {
    // A file that cannot be opened leaves FFd at -1 and throws nothing; the reads then answer
    // nothing.
    Renew();
}

TOpenFile::~TOpenFile() {
    Close();
}

// Other is left with -1, so its destructor closes nothing and the descriptor keeps a single owner.
TOpenFile::TOpenFile(TOpenFile&& Other) noexcept
    : FPath(std::move(Other.FPath)), FFd(std::exchange(Other.FFd, -1)),
      FBuffer(std::move(Other.FBuffer)) {}

TOpenFile& TOpenFile::operator=(TOpenFile&& Other) noexcept {
    // Without this test, assigning an object to itself would close the descriptor it is meant to
    // keep.
    if (this != &Other) {
        Close();
        FPath = std::move(Other.FPath);
        FFd = std::exchange(Other.FFd, -1);
        FBuffer = std::move(Other.FBuffer);
    }
    return *this;
}

void TOpenFile::Close() {
    if (FFd >= 0)
        close(FFd);
    FFd = -1;
}

void TOpenFile::Renew() {
    struct stat status {};
    // A file removed, or replaced by a rename, while open here has no links left under its old
    // inode, so a count of 0 means the path must be opened again.
    if (FFd >= 0 && fstat(FFd, &status) == 0 && status.st_nlink > 0)
        return;
    Close();
    if (!FPath.empty())
        FFd = open(FPath.c_str(), O_RDONLY | O_CLOEXEC);
}

long TOpenFile::Append(std::string& Text, std::size_t Count) {
    if (FFd < 0)
        return -1;
    // The old length is both the place in Text and the offset in the file, so Text must hold the
    // file from its first byte.
    const std::size_t old = Text.size();
    Text.resize(old + Count);
    ssize_t got = -1;
    do
        got = pread(FFd, Text.data() + old, Count, static_cast<off_t>(old));
    while (got < 0 && errno == EINTR);
    // Cuts off what the read did not fill: 100 bytes held, 50 asked and 20 read leave 120. After
    // an error the text is back at its old length.
    Text.resize(old + static_cast<std::size_t>(std::max<ssize_t>(got, 0)));
    if (got < 0)
        Close();
    return static_cast<long>(got);
}

std::optional<long long> TOpenFile::ReadInteger() {
    if (FFd < 0)
        return std::nullopt;
    char buffer[64];
    ssize_t got = -1;
    do
        got = pread(FFd, buffer, sizeof buffer, 0);
    while (got < 0 && errno == EINTR);
    if (got < 0)
        Close();
    // A full buffer may be the start of something longer: garbage.
    if (got <= 0 || static_cast<std::size_t>(got) == sizeof buffer)
        return std::nullopt;
    return ParseInteger(std::string_view(buffer, static_cast<std::size_t>(got)));
}

std::optional<std::string_view> TOpenFile::ReadText(std::size_t Limit) {
    if (FFd < 0)
        return std::nullopt;
    FBuffer.clear();
    for (;;) {
        // One byte past the limit tells a file of exactly Limit bytes from a longer one.
        const std::size_t room = Limit + 1 - FBuffer.size();
        // The loop returns once the buffer exceeds Limit, so room is at least 1 here. Asking for 0
        // bytes would read 0 and look like the end of the file.
        const long got = Append(FBuffer, std::min(NextChunk(FBuffer), room));
        if (got < 0)
            return std::nullopt;
        // Only a read of 0 bytes proves the end, so even a file that fits into one chunk takes a
        // second pread.
        if (got == 0)
            return FBuffer;
        if (FBuffer.size() > Limit)
            return std::nullopt;
    }
}

std::optional<std::string_view> TOpenFile::ReadLeadingLines(std::string_view Prefix,
                                                            std::size_t Limit) {
    if (FFd < 0)
        return std::nullopt;
    FBuffer.clear();
    std::size_t lineStart = 0;
    for (;;) {
        const long got = Append(FBuffer, std::min(NextChunk(FBuffer), Limit + 1 - FBuffer.size()));
        if (got < 0)
            return std::nullopt;
        // Look at every line that has begun; stop at the first foreign one.
        while (lineStart < FBuffer.size()) {
            const std::string_view rest = std::string_view(FBuffer).substr(lineStart);
            // A rest shorter than Prefix cannot be judged yet. With the prefix "cpu", the text
            // "cpu 1\ncpu0 1\nintr 5\n" moves lineStart from 0 to 6 to 13, where "intr" ends the
            // search and the first 13 bytes are returned.
            if (rest.size() >= Prefix.size() && rest.substr(0, Prefix.size()) != Prefix)
                return std::string_view(FBuffer).substr(0, lineStart);
            const std::size_t end = FBuffer.find('\n', lineStart);
            // lineStart stays at the unfinished line, so the next round checks it again with more
            // bytes.
            if (end == std::string::npos)
                break;
            lineStart = end + 1;
        }
        if (got == 0)
            return FBuffer;
        // Tested after the line scan, so a file longer than Limit still gets an answer when a
        // foreign line shows up in the bytes read.
        if (FBuffer.size() > Limit)
            return std::nullopt;
    }
}

std::vector<std::string> FolderNames(const std::string& Path) {
    std::vector<std::string> names;
    // unique_ptr does not call its deleter on null, so closedir is not reached when opendir fails.
    const std::unique_ptr<DIR, int (*)(DIR*)> folder(opendir(Path.c_str()), closedir);
    if (!folder)
        return names;
    while (const dirent* entry = readdir(folder.get())) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    // readdir promises no order. The sort compares bytes, so "cpu10" comes before "cpu2".
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace SysFiles
