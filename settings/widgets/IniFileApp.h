#pragma once

#include "settings/FormLoading.h"
#include "settings/IniFileEx.h"

class QFont;
class QObject;
class TForm;

// The store that saves and restores forms in the settings file, in a section
// named after the form: placement (window state, top, left, width, height),
// the form's font and, for the main form, the application's last used folder.
// Each store lives for one save or one load.
class TIniFileApp : public TIniFileEx {
public:
    // The store on SectionName of ForcedName, or of the application's
    // settings file when ForcedName is empty.
    TIniFileApp(const QString& SectionName, const QString& ForcedName);

    using TIniFileEx::Read;
    using TIniFileEx::Write;

    void SaveForm(TForm* Form, TFormLoading Loading);
    void LoadForm(TForm* Form, TFormLoading Loading);

    // The font of a form under Ident, in this store's section: an empty
    // Ident, then Name, CharSet, Color, Size and Style. A font whose colour
    // was never set is stored as the window-text system colour.
    void Write(const QString& Ident, const QFont& Font, const QColor* Color);
    // False, and nothing changed, when Ident + "Name" was never stored.
    bool Read(const QString& Ident, QFont& Font, QColor* Color) const;

    virtual bool IsSupported(QObject* Comp) const;
    virtual bool WriteComp(QObject* Comp);
    virtual bool ReadComp(QObject* Comp);

    // When true, loading a form whose Position is not poDesigned fails.
    bool ShowPositionWarn = true;

private:
    void Walk(QObject* Owner, bool (TIniFileApp::*Visit)(QObject*));
    void WritePosition(TForm* Form);
    void ReadPosition(TForm* Form);
};
