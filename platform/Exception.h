// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Failure.h"

// An error raised with a message: misuse and bad data (a wrong file
// signature, a second application object, ...).
class Exception : public Failure {
public:
    using Failure::Failure;
};
