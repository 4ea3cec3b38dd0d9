// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

// The seed of a run picks the data its workloads compute on: the same seed on
// the same processor computes the same batches in the same order again.

// A fresh seed, small enough for a person to read and type again.
std::uint64_t NewRunSeed();

// The value of --seed: a whole number from 0 up; anything else raises
// Exception with a message naming the option.
std::uint64_t ParseSeed(const QString& Text);

// The seed a program's command line asks for with "--seed S" or "--seed=S";
// none when it asks for none. A missing or bad value raises as ParseSeed does.
std::optional<std::uint64_t> SeedArgument(const QStringList& Args);
