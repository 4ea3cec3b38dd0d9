// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary bytes, cut into arbitrary pieces, to the reader of the
// instance socket: whatever another process sends, the reader must neither
// crash nor hold more than one transfer, and must hand over only a transfer
// whose length field told the truth.
#include "platform/InstanceTransfer.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    if (Size == 0)
        return 0;
    // The first byte sets the piece size, so the fuzzer explores how the
    // bytes arrive as well as what they are.
    const size_t piece = Data[0] % 32 + 1;
    const QByteArray bytes(reinterpret_cast<const char*>(Data + 1),
                           static_cast<qsizetype>(Size - 1));
    TTransferReader reader;
    for (qsizetype at = 0; at < bytes.size(); at += static_cast<qsizetype>(piece))
        reader.Feed(bytes.mid(at, static_cast<qsizetype>(piece)));
    const std::optional<RCopyDataMessage> message = reader.Finish();
    if (!message)
        return 0;
    quint32 tag = 0;
    quint32 count = 0;
    std::memcpy(&tag, bytes.constData(), 4);
    std::memcpy(&count, bytes.constData() + 4, 4);
    if (message->dwData != tag || message->Data.size() != qsizetype{count} ||
        bytes.size() != TransferHeaderSize + qsizetype{count} ||
        message->Data != bytes.mid(TransferHeaderSize))
        std::abort();
    return 0;
}
