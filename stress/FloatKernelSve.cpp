// SPDX-License-Identifier: GPL-3.0-or-later
// Compiled with SVE enabled: only called on a processor that has it. The
// register width is the processor's, read at run time (2 to 32 numbers), so
// the batch is taken in as many passes of 12 registers as that width needs;
// each multiply-add is fused.
#include "stress/FloatBatch.h"

#include <arm_sve.h>

namespace {

// The widest SVE register holds 2048 bits: 32 numbers.
constexpr int MaxWidth = 32;

// SVE registers have no size known when compiling, so they cannot sit in an
// array: the 12 chains are 12 variables.
void Pass(double* Part, int Width, svfloat64_t A, svfloat64_t B) {
    const svbool_t all = svptrue_b64();
    svfloat64_t x0 = svld1_f64(all, Part), x1 = svld1_f64(all, Part + Width),
                x2 = svld1_f64(all, Part + 2 * Width), x3 = svld1_f64(all, Part + 3 * Width),
                x4 = svld1_f64(all, Part + 4 * Width), x5 = svld1_f64(all, Part + 5 * Width),
                x6 = svld1_f64(all, Part + 6 * Width), x7 = svld1_f64(all, Part + 7 * Width),
                x8 = svld1_f64(all, Part + 8 * Width), x9 = svld1_f64(all, Part + 9 * Width),
                x10 = svld1_f64(all, Part + 10 * Width), x11 = svld1_f64(all, Part + 11 * Width);
    for (int step = 0; step < FloatSteps; ++step) {
        // x * A + B, rounded once
        x0 = svmad_f64_x(all, x0, A, B);
        x1 = svmad_f64_x(all, x1, A, B);
        x2 = svmad_f64_x(all, x2, A, B);
        x3 = svmad_f64_x(all, x3, A, B);
        x4 = svmad_f64_x(all, x4, A, B);
        x5 = svmad_f64_x(all, x5, A, B);
        x6 = svmad_f64_x(all, x6, A, B);
        x7 = svmad_f64_x(all, x7, A, B);
        x8 = svmad_f64_x(all, x8, A, B);
        x9 = svmad_f64_x(all, x9, A, B);
        x10 = svmad_f64_x(all, x10, A, B);
        x11 = svmad_f64_x(all, x11, A, B);
    }
    svst1_f64(all, Part, x0);
    svst1_f64(all, Part + Width, x1);
    svst1_f64(all, Part + 2 * Width, x2);
    svst1_f64(all, Part + 3 * Width, x3);
    svst1_f64(all, Part + 4 * Width, x4);
    svst1_f64(all, Part + 5 * Width, x5);
    svst1_f64(all, Part + 6 * Width, x6);
    svst1_f64(all, Part + 7 * Width, x7);
    svst1_f64(all, Part + 8 * Width, x8);
    svst1_f64(all, Part + 9 * Width, x9);
    svst1_f64(all, Part + 10 * Width, x10);
    svst1_f64(all, Part + 11 * Width, x11);
}

} // namespace

int SveVectorBits() {
    return static_cast<int>(svcntb()) * 8;
}

std::uint64_t FloatBatchSve(int Seed) {
    const int width = static_cast<int>(svcntd());
    const int perPass = FloatAccumulators * width;
    // A width that does not divide the batch (say 6 numbers) takes its last
    // pass past the batch's end: those numbers are computed and left out.
    double values[FloatValues + FloatAccumulators * MaxWidth] = {};
    for (int i = 0; i < FloatValues; ++i)
        values[i] = FloatStart(Seed, i);
    const svfloat64_t a = svdup_n_f64(FloatA);
    const svfloat64_t b = svdup_n_f64(FloatB);
    for (int start = 0; start < FloatValues; start += perPass)
        Pass(values + start, width, a, b);
    return FloatChecksum(values);
}
