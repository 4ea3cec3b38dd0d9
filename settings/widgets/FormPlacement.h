#pragma once

#include "settings/FormLoading.h"

class QWidget;

// Restores a form's stored state right after the application object created
// it, then keeps the form on the desktop.
void LoadFormState(QWidget* Form, TFormLoading Loading);

// Saves a form's state; for the main form nothing is saved while the
// application is still initializing.
void SaveFormState(QWidget* Form, TFormLoading Loading);
