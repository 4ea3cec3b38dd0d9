// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/FakeMessageBoxes.h"

#include "system/MessageBoxes.h"

// Registers itself as the message box service, so Show returns at once without waiting for a user.
FakeMessageBoxes::FakeMessageBoxes() : FPrevious(SetMessageBoxService(this)) {}

FakeMessageBoxes::~FakeMessageBoxes() {
    SetMessageBoxService(FPrevious);
}

int FakeMessageBoxes::Show(const QString& Text, const QString& Caption, int Flags) {
    Boxes.append({Text, Caption, Flags});
    // Stays 1 for each box until a test sets another answer.
    return NextAnswer;
}
