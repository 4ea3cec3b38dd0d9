#include "frame/Application.h"

#include "platform/Failure.h"
#include "system/MessageBoxes.h"

TApplication::TApplication(int& Argc, char** Argv) : QApplication(Argc, Argv) {}

bool TApplication::notify(QObject* Receiver, QEvent* Event) {
    try {
        return QApplication::notify(Receiver, Event);
    } catch (const Failure& error) {
        MsgBoxError(error.Message());
    } catch (const std::exception& error) {
        MsgBoxError(QString::fromUtf8(error.what()));
    }
    return false;
}
