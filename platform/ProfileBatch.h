// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <memory>

class TProfileText;

// Holds one INI file's text in memory over a stretch in which many stores write to it, so that
// the stretch replaces the file once instead of once per store or key. The program's closing is
// such a stretch: the windows save their state and the test options, then the application
// object its settings, each through TProfileFile objects of their own.
//
// While the batch is open, every TProfileFile on the same file (by its full path) reads and
// writes the batch's text. The file is read at the first read or write, not at construction,
// so what others wrote before then is kept. Each write that would have replaced the file checks
// that a save could replace it now (its folder, the file's permissions, the file readable) and
// raises EIniFileException there, as the write itself would have, so callers report a settings
// file that cannot be written where they always did; a write that fails leaves the text as it
// was. End then writes the text once, with the writes in the order they were made.
//
// Changes that another program makes to the file while the batch is open are lost at its end.
// A batch serves the thread that opens it; one file has at most one batch at a time.
class TProfileBatch final {
public:
    explicit TProfileBatch(const QString& FileName);
    // Ends the batch unless End did; a failure to write is lost there, so call End where it
    // matters.
    ~TProfileBatch();
    TProfileBatch(const TProfileBatch&) = delete;
    TProfileBatch& operator=(const TProfileBatch&) = delete;

    const QString& FileName() const { return FFileName; }

    // Writes the file when a write changed the text, and closes the batch. Raises
    // EIniFileException "Unable to write to <file name>" when the file cannot be replaced.
    void End();
    // Ends the open batch of FileName, if there is one, as End does.
    static void EndOpen(const QString& FileName);

private:
    friend class TProfileFile;

    // The open batch of FileName, or nullptr.
    static TProfileBatch* Find(const QString& FileName);
    void Close() noexcept;

    QString FFileName;
    QString FFullPath;
    std::unique_ptr<TProfileText> FText; // read at first use
    bool FUnreadable = false;            // the file exists but could not be read
    bool FDirty = false;
    bool FOpen = true;
};
