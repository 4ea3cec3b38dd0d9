// SPDX-License-Identifier: GPL-3.0-or-later
// Runs the stream readers over arbitrary data in an order the data chooses, to show that no
// input makes them crash, hang, or allocate more than the data could hold.
#include "fuzz/MemoryFile.h"
#include "fuzz/StreamOps.h"
#include "platform/Failure.h"
#include "streams/VellBuffStream2.h"

namespace {

// Treats the input as a program for the stream readers. Each step reads one byte, reduces it to an
// operation and lets Run carry it out, with the operands taken from the same stream. All steps
// share the stream's position, so what one reader consumes decides where the next operation byte
// lies. The values read are dropped, as only the behaviour of the readers matters. The loop ends
// at the end of the data, at the operation limit or at the first Failure.
constexpr int MaxOperations = 1000; // a seek can go back, so the input alone need not end it

// Operands must be read in the order WriteProgram in fuzz/FuzzSeeds.cpp writes them. The switch
// has no default, so a compiler that warns about unhandled enumerators reports a new operation.
void Run(TVellBuffStream2& S, TStreamOp Op) {
    TVellBuffStream& First = S; // the first-generation framing, hidden in the second
    switch (Op) {
    case TStreamOp::Boolean:
        S.ReadBoolean();
        break;
    case TStreamOp::Byte:
        S.ReadByte();
        break;
    case TStreamOp::ShortInt:
        S.ReadShortInt();
        break;
    case TStreamOp::SmallInt:
        S.ReadSmallInt();
        break;
    case TStreamOp::Word:
        S.ReadWord();
        break;
    case TStreamOp::Cardinal:
        S.ReadCardinal();
        break;
    case TStreamOp::Integer:
        S.ReadInteger();
        break;
    case TStreamOp::Int64:
        S.ReadInt64();
        break;
    case TStreamOp::UInt64:
        S.ReadUInt64();
        break;
    case TStreamOp::Single:
        S.ReadSingle();
        break;
    case TStreamOp::Double:
        S.ReadDouble();
        break;
    case TStreamOp::Date:
        S.ReadDate();
        break;
    case TStreamOp::RevWord:
        S.RevReadWord();
        break;
    case TStreamOp::RevCardinal:
        S.RevReadCardinal();
        break;
    case TStreamOp::RevInteger:
        S.RevReadInteger();
        break;
    case TStreamOp::String:
        S.ReadString();
        break;
    case TStreamOp::StringA:
        S.ReadStringA();
        break;
    case TStreamOp::StringOfLen:
        // The length is any 32-bit value, negative or far beyond the data included, and is passed
        // on unchecked so that the reader's own bounds are put to the test.
        S.ReadString(S.ReadInteger());
        break;
    case TStreamOp::CharsOfLen:
        S.ReadChars(S.ReadInteger());
        break;
    case TStreamOp::StringAOfLen:
        S.ReadStringA(S.ReadInteger());
        break;
    case TStreamOp::StringAR:
        S.ReadStringAR(S.ReadInteger());
        break;
    case TStreamOp::CharsA:
        S.ReadCharsA(S.ReadInteger());
        break;
    case TStreamOp::Strings:
        S.ReadStrings();
        break;
    case TStreamOp::Enter:
        S.ReadEnter();
        break;
    case TStreamOp::ByteChunk:
        S.ReadByteChunk();
        break;
    case TStreamOp::Header2:
        S.ReadHeader("TRamLog", 3);
        break;
    // The braces end the scope of Version; without them the later case labels would jump past its
    // initialisation, which C++ forbids.
    case TStreamOp::HeaderVersion2: {
        quint16 Version = 0;
        S.ReadHeaderVersion("TRamLog", Version);
        break;
    }
    case TStreamOp::PaddingE:
        S.ReadPaddingE(S.ReadInteger());
        break;
    case TStreamOp::Padding:
        S.ReadPadding(S.ReadInteger());
        break;
    case TStreamOp::CheckPoint:
        S.ReadCheckPoint("A");
        break;
    case TStreamOp::CheckPointE:
        S.ReadCheckPointE("A");
        break;
    case TStreamOp::MagicNo:
        S.ReadMagicNo("MG");
        break;
    case TStreamOp::MagicVer:
        S.ReadMagicVer();
        break;
    case TStreamOp::Header1:
        First.ReadHeader(QByteArray("AB"));
        break;
    case TStreamOp::HeaderStrict1:
        First.ReadHeader(QByteArray("AB"), 1);
        break;
    case TStreamOp::HeaderVersion1:
        First.ReadHeaderVersion("AB");
        break;
    case TStreamOp::HeaderTry1:
        First.ReadHeaderTry("AB", 1);
        break;
    case TStreamOp::Seek:
        // The position is unsigned, so it can lie before the current one or anywhere up to
        // 4294967295.
        S.SetPosition(S.ReadCardinal());
        break;
    case TStreamOp::WholeViews:
        S.AsString();
        S.AsStringU();
        S.AsBytes();
        break;
    // Not reached, because the remainder taken by the caller is always below Count.
    case TStreamOp::Count:
        break;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    // One file serves all inputs of the process; Hold empties it before each.
    static TMemoryFile File;
    // Opened outside the try block, so a failure to open is not taken for an answer.
    auto S = TVellBuffStream2::CreateRead(File.Hold(Data, Size));
    S.MagicNo = "MG";
    try {
        // The remainder makes every byte a valid operation: with 39 of them, 200 becomes 5,
        // Cardinal. Empty input runs none.
        for (int I = 0; I < MaxOperations && S.Position() < S.Size(); ++I)
            Run(S, static_cast<TStreamOp>(S.ReadByte() % uint8_t(TStreamOp::Count)));
    } catch (const Failure&) {
        // Every kind of failure the readers raise is an answer; anything else is a fault.
    }
    return 0;
}
