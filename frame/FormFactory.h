// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "frame/Form.h"
#include "settings/FormLoading.h"

#include <QFont>
#include <QString>

class TAppLog;
class TAppSettings;

// Makes every form of the application, so that each gets the application's look (font, snap
// distance, opacity), has its stored state restored, stays on the desktop and is posted the
// late-initialization event once it exists. The first form made is the main form. A stored
// state that cannot be loaded is a warning in Log.
class TFormFactory final {
public:
    TFormFactory(const TAppSettings& Settings, TAppLog& Log) : FSettings(Settings), FLog(Log) {}

    // Creates the main form hidden, gives it the application's look and stored placement,
    // records the installation on a first start, and posts it the late-initialization event;
    // the start-up then ends.
    template <class T>
    void CreateMainForm(T*& Reference, bool MainFormOnTaskbar, bool Show, TFormLoading Loading) {
        CheckMainFormGuards();
        Reference = new T();
        SetUpMainForm(Reference, MainFormOnTaskbar, Show, Loading);
    }

    // Creates a secondary form (or, with CreateBeforeMainForm, any form that must exist
    // before the main one).
    template <class T>
    void CreateForm(T*& Reference, bool Show, TFormLoading Loading, QWidget* Owner, bool Parented,
                    bool CreateBeforeMainForm) {
        CheckSecondaryFormGuards(CreateBeforeMainForm);
        Reference = new T(Owner);
        SetUpForm(Reference, Show, Loading, Owner, Parented);
    }

    template <class T>
    void CreateFormHidden(T*& Reference, TFormLoading Loading, QWidget* ParentWnd) {
        CreateForm(Reference, false, Loading, ParentWnd, false, false);
    }

    // Shows the new form modally and waits until it closes; the form is not freed here.
    template <class T>
    void CreateFormModal(T*& Reference, TFormLoading Loading, QWidget* ParentWnd) {
        CreateForm(Reference, false, Loading, ParentWnd, false, false);
        ShowModal(Reference);
    }
    template <class T> void CreateFormModal(TFormLoading Loading, QWidget* ParentWnd) {
        T* form = nullptr;
        CreateFormModal(form, Loading, ParentWnd);
    }

    // Gives Form, made elsewhere, what CreateForm gives the forms it makes.
    void SetUpForm(TForm* Form, bool Show, TFormLoading Loading, QWidget* Owner, bool Parented);

    // The application font: the main form's once it exists. Setting it again gives every
    // open form the new font.
    const QFont& Font() const { return FFont; }
    void SetFont(const QFont& Value);
    TForm* MainForm() const { return FMainForm; }
    // The main form's caption: the name and version, then " - " and Caption unless it is empty.
    void MainFormCaption(const QString& Caption);

private:
    void CheckMainFormGuards() const;
    void CheckSecondaryFormGuards(bool CreateBeforeMainForm) const;
    void SetUpMainForm(TForm* Form, bool MainFormOnTaskbar, bool Show, TFormLoading Loading);
    void ApplyFormLook(TForm* Form);
    void LoadStoredState(TForm* Form, TFormLoading Loading);
    void ShowModal(TForm* Form);

    const TAppSettings& FSettings;
    TAppLog& FLog;
    QFont FFont;
    bool FFontSet = false;
    TForm* FMainForm = nullptr;
};
