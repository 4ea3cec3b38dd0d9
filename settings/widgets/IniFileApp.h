// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "settings/FormLoading.h"
#include "settings/IniFileEx.h"
#include "settings/widgets/IFormStoreHost.h"

class QColor;
class QFont;
class QObject;
class QSplitter;
class QWidget;

// The store that saves and restores forms in the settings file, in a section
// named after the form: placement (window state, top, left, width, height),
// the form's font and, for the main form, the application's last used folder.
// In the full mode it also stores the state of the form's controls, each under
// its name in the section of the form that holds it; controls/README.md lists
// the kinds and what is stored for each. Each store lives for one save or one
// load.
class TIniFileApp : public TIniFileEx {
public:
    // The store on SectionName of ForcedName, or of the host's settings file
    // when ForcedName is empty. Host defaults to the registered one.
    TIniFileApp(const QString& SectionName, const QString& ForcedName,
                IFormStoreHost* Host = FormStoreHost());

    using TIniFileEx::Read;
    using TIniFileEx::Write;

    // A form's own state, and in the full mode that of every supported
    // control it holds. Named objects only take part: the rest are the parts
    // Qt builds inside its widgets. An embedded form's controls are stored in
    // that form's section. The file is read once and written once for the
    // whole form (see TProfileFile::BeginUpdate); when an error stops a save,
    // what was written before it is still saved.
    void SaveForm(QWidget* Form, TFormLoading Loading);
    void LoadForm(QWidget* Form, TFormLoading Loading);

    // The font of a form under Ident, in this store's section: an empty
    // Ident, then Name, CharSet, Color, Size and Style. A font whose colour
    // was never set is stored as the window-text system colour.
    void Write(const QString& Ident, const QFont& Font, const QColor* Color);
    // False, and nothing changed, when Ident + "Name" was never stored.
    bool Read(const QString& Ident, QFont& Font, QColor* Color) const;

    // Whether the full mode stores Comp (embedded forms are walked into).
    virtual bool IsSupported(QObject* Comp) const;
    // Store or restore one component. True when this store knows its kind; a
    // missing key leaves the component as it is (and answers true).
    virtual bool WriteComp(QObject* Comp);
    virtual bool ReadComp(QObject* Comp);

    // The supported controls whose parent is WinCtrl, not those further down.
    void WriteGroup(QWidget* WinCtrl);
    void ReadGroup(QWidget* WinCtrl);

    // A colour (a COLORREF or a system colour) in this store's section, as a
    // colour name or "$" and eight hexadecimal digits. A stored text that is
    // neither raises EPlatformError.
    void WriteColor(const QString& Ident, quint32 Value);
    quint32 ReadColor(const QString& Ident, quint32 Default) const;

    // The whole text of the host's settings file.
    static QString AsString(const IFormStoreHost* Host = FormStoreHost());

    // When true, loading a form whose Position is not poDesigned fails.
    bool ShowPositionWarn = true;

protected:
    IFormStoreHost* Host() const { return FHost; }
    // The section of a component's value: the name of the form that holds it.
    QString OwnerName(const QObject* Comp) const;

private:
    void Walk(QObject* Owner, bool (TIniFileApp::*Visit)(QObject*));
    bool IsForm(const QObject* Comp) const;
    void WriteForm(QWidget* Form);
    void ReadForm(QWidget* Form);
    void WritePosition(QWidget* Form);
    void ReadPosition(QWidget* Form);
    bool WriteControl(QObject* Comp);
    bool ReadControl(QObject* Comp);
    void WriteSplitter(QSplitter* Splitter);
    void ReadSplitter(QSplitter* Splitter);
    // The font and colour records in a section of their own choosing.
    void WriteFont(const QString& Section, const QString& Ident, const QFont& Font,
                   const QColor* Color);
    bool ReadFont(const QString& Section, const QString& Ident, QFont& Font, QColor* Color) const;
    void WriteColor(const QString& Section, const QString& Ident, quint32 Value);
    quint32 ReadColor(const QString& Section, const QString& Ident, quint32 Default) const;

    IFormStoreHost* FHost;
};
