#include "settings/widgets/FormPlacement.h"

#include "frame/Desktop.h"

#include <QtGlobal>

// The store behind these two comes with the settings file; until then a form
// opens where it was designed, kept on the desktop, and nothing is saved.
void LoadFormState(QWidget* Form, TFormLoading Loading) {
    Q_UNUSED(Loading);
    KeepOnDesktop(Form);
}

void SaveFormState(QWidget* Form, TFormLoading Loading) {
    Q_UNUSED(Form);
    Q_UNUSED(Loading);
}
