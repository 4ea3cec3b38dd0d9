// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/widgets/IniFileVCL.h"

#include "controls/FloatSpinEdit.h"
#include "controls/SpinEdit.h"
#include "controls/VellFileList.h"
#include "controls/VellPathEdit.h"
#include "controls/VellSpinEditD.h"
#include "controls/VellSpinEditSplit.h"
#include "platform/Assert.h"
#include "platform/Exception.h"

#include <QFileInfo>

namespace {

// The log grid lives above this store (its window is a form of the frame), so
// it is known here by its class name and its Verbosity property, the level's
// ordinal, rather than by a link to its library.
constexpr auto LogGridClass = "TLogGrid";
constexpr auto LogGridVerbosity = "Verbosity";

// The last branch of both methods below, for a kind that neither the base store nor this one can
// handle. It does not return, so no value is silently dropped.
[[noreturn]] void Unsupported(const QObject* Comp) {
    throw Exception(QString("Unsupported control: ") + Comp->metaObject()->className() + ", " +
                    Comp->objectName());
}

} // namespace

// TVellSpinEditD has no branch of its own in WriteComp or ReadComp, so it depends on the base
// store knowing it. The log grid is matched by class name through Qt's meta-object, which also
// accepts classes derived from it.
bool TIniFileVCL::IsSupported(QObject* Comp) const {
    return TIniFileApp::IsSupported(Comp) || qobject_cast<TVellSpinEditSplit*>(Comp) ||
           qobject_cast<TVellPathEdit*>(Comp) || qobject_cast<TFloatSpinEdit*>(Comp) ||
           qobject_cast<TVellFileList*>(Comp) || qobject_cast<TVellSpinEditD*>(Comp) ||
           Comp->inherits(LogGridClass);
}

bool TIniFileVCL::WriteComp(QObject* Comp) {
    // The base store goes first and also checks the host and the name. Only a kind it does not
    // know reaches the branches below, so a control is written once.
    const bool known = TIniFileApp::WriteComp(Comp);
    if (known)
        return known;
    const QString section = OwnerName(Comp);
    const QString name = Comp->objectName();
    if (auto* path = qobject_cast<TVellPathEdit*>(Comp))
        WriteString(section, name, path->Path());
    else if (auto* split = qobject_cast<TVellSpinEditSplit*>(Comp))
        WriteInteger(section, name, split->Value());
    else if (auto* number = qobject_cast<TFloatSpinEdit*>(Comp))
        WriteFloat(section, name, number->Value());
    else if (Comp->inherits(LogGridClass))
        WriteInteger(section, name, Comp->property(LogGridVerbosity).toInt());
    else if (auto* files = qobject_cast<TVellFileList*>(Comp))
        WriteString(section, name, files->FileName());
    else
        Unsupported(Comp);
    return known;
}

bool TIniFileVCL::ReadComp(QObject* Comp) {
    Assert(!Comp->objectName().isEmpty(), QString("TIniFileVCL-The control has no name! Class: ") +
                                              Comp->metaObject()->className());
    const bool known = TIniFileApp::ReadComp(Comp);
    // The base store sets a spin box past the library's own limits.
    if (auto* spin = qobject_cast<TSpinEdit*>(Comp))
        spin->SetValue(spin->Value());
    // Has to follow both settings of the value above, so that a delay started by either of them
    // does not run on after loading.
    if (auto* delayed = qobject_cast<TVellSpinEditD*>(Comp))
        delayed->StopTimer();
    const QString section = OwnerName(Comp);
    const QString name = Comp->objectName();
    // An unknown kind without a stored value returns here, so Unsupported is reached only when
    // there is a value that cannot be restored.
    if (known || !ValueExists(section, name))
        return known;
    if (Comp->inherits(LogGridClass))
        Comp->setProperty(LogGridVerbosity, ReadInteger(section, name, 0));
    else if (auto* number = qobject_cast<TFloatSpinEdit*>(Comp))
        number->SetValue(ReadFloat(section, name, 0));
    else if (auto* split = qobject_cast<TVellSpinEditSplit*>(Comp))
        split->SetValue(ReadInteger(section, name, 0));
    else if (auto* path = qobject_cast<TVellPathEdit*>(Comp))
        path->SetPath(ReadString(section, name, QString()));
    else if (auto* files = qobject_cast<TVellFileList*>(Comp)) {
        // The whole path is stored, but the list is given only the file name: /data/a.txt selects
        // a.txt. If the file is gone, the selection stays as it is.
        const QString file = ReadString(section, name, QString());
        if (QFileInfo(file).isFile())
            files->SelectItem(QFileInfo(file).fileName());
    } else
        Unsupported(Comp);
    return known;
}
