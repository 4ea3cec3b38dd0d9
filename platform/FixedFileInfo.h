// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

// The fixed version record of an executable: 52 bytes, laid out as the
// version block the frame's files have always carried. Versions are split in
// two 32-bit halves: major.minor in the most significant, release.build in
// the least significant, 16 bits each.
struct TFixedFileInfo {
    std::uint32_t dwSignature = 0xFEEF04BD;
    std::uint32_t dwStrucVersion = 0x00010000;
    std::uint32_t dwFileVersionMS = 0;
    std::uint32_t dwFileVersionLS = 0;
    std::uint32_t dwProductVersionMS = 0;
    std::uint32_t dwProductVersionLS = 0;
    std::uint32_t dwFileFlagsMask = 0x3F;
    std::uint32_t dwFileFlags = 0;
    std::uint32_t dwFileOS = 0;
    std::uint32_t dwFileType = 1;
    std::uint32_t dwFileSubtype = 0;
    std::uint32_t dwFileDateMS = 0;
    std::uint32_t dwFileDateLS = 0;
};
static_assert(sizeof(TFixedFileInfo) == 52);

// Embeds the version record in the ELF section that ReadFixedFileInfo reads.
// Use once, in the executable's own sources (not in a library, where the
// linker could leave it out).
#define PYRO_DEFINE_VERSION_RECORD(major, minor, release, build)                                   \
    extern "C" __attribute__((section("pyro_version"), used))                                      \
    const TFixedFileInfo PyroVersionRecord = {0xFEEF04BD,                                          \
                                              0x00010000,                                          \
                                              ((major) << 16) | (minor),                           \
                                              ((release) << 16) | (build),                         \
                                              ((major) << 16) | (minor),                           \
                                              ((release) << 16) | (build),                         \
                                              0x3F,                                                \
                                              0,                                                   \
                                              0,                                                   \
                                              1,                                                   \
                                              0,                                                   \
                                              0,                                                   \
                                              0}
