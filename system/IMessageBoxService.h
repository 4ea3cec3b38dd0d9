// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// Shows one modal message box and returns the identifier of the button that
// closed it (IDOK, IDCANCEL, ...). The real one lives in system/widgets; tests
// put a fake in its place so that no box ever blocks them.
class IMessageBoxService {
public:
    virtual ~IMessageBoxService() = default;

    // Flags are the style, button and icon bits of the MB_ constants.
    virtual int Show(const QString& Text, const QString& Caption, int Flags) = 0;
};
