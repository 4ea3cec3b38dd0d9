#pragma once

#include "settings/FormLoading.h"

class TForm;

// Restores a form's stored state right after the application object created
// it, then keeps it on the desktop. A settings file that cannot be read is
// logged as a warning; other errors reach the caller.
void LoadFormState(TForm* Form, TFormLoading Loading);

// Saves a form's state. Nothing is saved for the main form while the
// application is still initializing. A settings file that cannot be written is
// logged as a warning ("Cannot save INI file: " and its name).
void SaveFormState(TForm* Form, TFormLoading Loading);
