// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "settings/FormLoading.h"

class QWidget;

// Restores a form's stored state right after the application object created
// it, then keeps it on the desktop. Both functions work through the registered
// store host (IFormStoreHost). A settings file that cannot be read is
// logged as a warning; other errors reach the caller.
void LoadFormState(QWidget* Form, TFormLoading Loading);

// Saves a form's state. Nothing is saved for the main form while the
// application is still initializing. A settings file that cannot be written is
// logged as a warning ("Cannot save INI file: " and its name).
void SaveFormState(QWidget* Form, TFormLoading Loading);
