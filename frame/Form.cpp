#include "frame/Form.h"

#include <QCloseEvent>

TForm::TForm(QWidget* Parent) : QWidget(Parent) {}

void TForm::SetAlphaBlend(bool Enabled, int Value) {
    FAlphaBlend = Enabled;
    FAlphaBlendValue = Value;
    setWindowOpacity(Enabled ? Value / 255.0 : 1.0);
}

bool TForm::event(QEvent* Event) {
    if (Event->type() != static_cast<QEvent::Type>(MSG_LateInit))
        return QWidget::event(Event);
    LateInit();
    return true;
}

void TForm::closeEvent(QCloseEvent* Event) {
    if (FormCloseQuery())
        Event->accept();
    else
        Event->ignore();
}
