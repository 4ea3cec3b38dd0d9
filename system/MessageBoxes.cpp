// SPDX-License-Identifier: GPL-3.0-or-later
#include "system/MessageBoxes.h"

#include "system/IMessageBoxService.h"

#include <QCoreApplication>
#include <QtGlobal>

namespace {

// Sends texts to the installed box service, or to the Qt warning channel while Service is null.
// The warning and error functions only pick caption and icon; MsgBoxGeneric does the work. The
// service is not owned, so it must stay alive while it is installed.
IMessageBoxService* Service = nullptr;

QString ComposeCaption(const QString& Caption) {
    const QString title = QCoreApplication::applicationName();
    return Caption.isEmpty() ? title : title + " - " + Caption;
}

QString ExpandLineBreakMarkers(QString Text) {
    // Three passes, each over the result of the one before, so that
    // "one CRLF two" yields two lines with no stray blanks.
    Text.replace("CRLF ", "CRLF");
    Text.replace(" CRLF", "CRLF");
    Text.replace("CRLF", "\r\n");
    return Text;
}

} // namespace

IMessageBoxService* SetMessageBoxService(IMessageBoxService* NewService) {
    IMessageBoxService* previous = Service;
    Service = NewService;
    return previous;
}

int MsgBoxGeneric(const QString& Text, const QString& Caption, int Flags) {
    if (Flags < 0)
        Flags = MB_ICONINFORMATION;
    if (Text.isEmpty())
        return 0;
    const QString caption = ComposeCaption(Caption);
    const QString text = ExpandLineBreakMarkers(Text);
    if (!Service) {
        // The text is passed as an argument, not as the format, so a percent sign in a file name
        // is printed as it stands.
        qWarning("%s: %s", qUtf8Printable(caption), qUtf8Printable(text));
        // 0 is no button's identifier, so a caller that waits for IDYES takes it as a refusal.
        return 0;
    }
    return Service->Show(text, caption, Flags);
}

int MsgBoxWarning(const QString& Text) {
    return MsgBoxGeneric(Text, "Warning", MB_ICONWARNING);
}

int MsgBoxError(const QString& Text) {
    return MsgBoxGeneric(Text, "Error", MB_ICONERROR);
}
