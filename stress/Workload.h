#pragma once

#include <optional>
#include <string_view>

// What a stress worker computes while it runs. Spin is the plain busy loop and
// checks nothing; every other workload checks each result it computes.
enum class TWorkload { wlSpin, wlInteger, wlFloat, wlMemory };

// The name shown to the user: "Spin", "Integer", "Floating point", "Cache and memory".
const char* WorkloadCaption(TWorkload Workload);
// The short name used on command lines and in reports: spin, integer, float, memory.
const char* WorkloadKey(TWorkload Workload);
std::optional<TWorkload> WorkloadFromKey(std::string_view Key);
