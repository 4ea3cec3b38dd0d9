// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ProfileBatch.h"

#include "platform/Assert.h"
#include "platform/EIniFileException.h"
#include "platform/WholeFile.h"
#include "platform/linux/ProfileText.h"

#include <QFileInfo>
#include <QList>
#include <mutex>

namespace {

// The open batches. Stores on other threads (the key store) look here too.
std::mutex BatchesLock;
QList<TProfileBatch*> Batches;

// Makes relative and absolute spellings of a name compare equal; the file need not exist.
QString FullPath(const QString& FileName) {
    return QFileInfo(FileName).absoluteFilePath();
}

} // namespace

TProfileBatch::TProfileBatch(const QString& FileName)
    : FFileName(FileName), FFullPath(FullPath(FileName)) {
    // Find takes BatchesLock itself, and std::mutex is not recursive, so this check must come
    // before the guard.
    Assert(!Find(FileName), "The INI file has a batch open already: " + FileName);
    const std::lock_guard guard(BatchesLock);
    Batches.append(this);
}

TProfileBatch::~TProfileBatch() {
    try {
        End();
    } catch (const EIniFileException&) {
        // Only End can report it.
    }
}

TProfileBatch* TProfileBatch::Find(const QString& FileName) {
    const std::lock_guard guard(BatchesLock);
    if (Batches.isEmpty())
        return nullptr;
    const QString path = FullPath(FileName);
    for (TProfileBatch* batch : std::as_const(Batches))
        if (batch->FFullPath == path)
            return batch;
    return nullptr;
}

// Once this has run, Find no longer returns the batch and a further End does nothing.
void TProfileBatch::Close() noexcept {
    FOpen = false;
    const std::lock_guard guard(BatchesLock);
    Batches.removeOne(this);
}

// Does nothing without an open batch; a failed write reaches the caller as EIniFileException.
void TProfileBatch::EndOpen(const QString& FileName) {
    if (TProfileBatch* batch = Find(FileName))
        batch->End();
}

void TProfileBatch::End() {
    if (!FOpen)
        return;
    // Closing first means a failed write is not tried again: the destructor's End then finds FOpen
    // false and returns.
    Close();
    if (FDirty && !SaveWholeFile(FFileName, FText->Bytes()).isEmpty())
        throw EIniFileException("Unable to write to " + FFileName);
}
