// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

// The operations of the stream fuzz target, one byte each in its input; lengths and positions
// that an operation takes are read from the input as 32-bit integers.
enum class TStreamOp : uint8_t {
    Boolean,
    Byte,
    ShortInt,
    SmallInt,
    Word,
    Cardinal,
    Integer,
    Int64,
    UInt64,
    Single,
    Double,
    Date,
    RevWord,
    RevCardinal,
    RevInteger,
    String,
    StringA,
    StringOfLen,
    CharsOfLen,
    StringAOfLen,
    StringAR,
    CharsA,
    Strings,
    Enter,
    ByteChunk,
    Header2,
    HeaderVersion2,
    PaddingE,
    Padding,
    CheckPoint,
    CheckPointE,
    MagicNo,
    MagicVer,
    Header1,
    HeaderStrict1,
    HeaderVersion1,
    HeaderTry1,
    Seek,
    WholeViews,
    Count // not an operation: the number of them
};
