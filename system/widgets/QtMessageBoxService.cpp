// SPDX-License-Identifier: GPL-3.0-or-later
#include "system/widgets/QtMessageBoxService.h"

#include "system/MessageBoxes.h"

#include <QApplication>
#include <QMessageBox>
#include <utility>
#include <vector>

namespace {

using Button = QMessageBox::StandardButton;

// Pairs each Qt button with the answer the caller expects for it. Show uses the list twice, to add
// the buttons and to translate the clicked one, so a type added here needs no change there.
std::vector<std::pair<Button, int>> ButtonsFor(int Flags) {
    switch (Flags & MB_TYPEMASK) {
    case MB_OKCANCEL:
        return {{QMessageBox::Ok, IDOK}, {QMessageBox::Cancel, IDCANCEL}};
    case MB_ABORTRETRYIGNORE:
        return {{QMessageBox::Abort, IDABORT},
                {QMessageBox::Retry, IDRETRY},
                {QMessageBox::Ignore, IDIGNORE}};
    case MB_YESNOCANCEL:
        return {
            {QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}, {QMessageBox::Cancel, IDCANCEL}};
    case MB_YESNO:
        return {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}};
    case MB_RETRYCANCEL:
        return {{QMessageBox::Retry, IDRETRY}, {QMessageBox::Cancel, IDCANCEL}};
    // Any other type gives a lone OK button. Show relies on this size of one to answer IDOK when
    // the box is closed without a click.
    default:
        return {{QMessageBox::Ok, IDOK}};
    }
}

QMessageBox::Icon IconFor(int Flags) {
    // The icon is compared as a whole value after masking, so the button type held in the same
    // Flags does not disturb it.
    switch (Flags & MB_ICONMASK) {
    case MB_ICONERROR:
        return QMessageBox::Critical;
    case MB_ICONQUESTION:
        return QMessageBox::Question;
    case MB_ICONWARNING:
        return QMessageBox::Warning;
    case MB_ICONINFORMATION:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

} // namespace

int QtMessageBoxService::Show(const QString& Text, const QString& Caption, int Flags) {
    // Created without buttons, so that just those from ButtonsFor appear.
    QMessageBox box(IconFor(Flags), Caption, Text, QMessageBox::NoButton,
                    QApplication::activeWindow());
    box.setWindowModality(Qt::ApplicationModal);
    const auto buttons = ButtonsFor(Flags);
    for (const auto& [button, id] : buttons)
        box.addButton(button);
    // With standard buttons exec() returns the button's own value, which is looked up in the list
    // below.
    const auto clicked = static_cast<Button>(box.exec());
    for (const auto& [button, id] : buttons)
        if (button == clicked)
            return id;
    // Closed with Escape or the title bar: the cancel-like answer, as the system box gives.
    return buttons.size() == 1 ? IDOK : IDCANCEL;
}
