#include "stress/FloatBatch.h"

TFloatBatch FloatBatchFor(TInstructionSet Set) {
    switch (Set) {
    case TInstructionSet::isAvx512:
        return FloatBatchAvx512;
    case TInstructionSet::isAvx2Fma:
        return FloatBatchAvx2;
    case TInstructionSet::isSse2:
        break;
    }
    return FloatBatchSse2;
}
