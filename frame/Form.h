// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

// Where a form is placed when it is shown: as designed (its own or its stored
// bounds) or by one of the automatic placements.
enum TPosition {
    poDesigned,
    poDefault,
    poDefaultPosOnly,
    poDefaultSizeOnly,
    poScreenCenter,
    poDesktopCenter,
    poMainFormCenter,
    poOwnerFormCenter
};

// The base of every form of the application. It carries what the frame sets
// on a form (snapping, alpha blending) and turns the posted late-initialization
// event and the window's close into virtual handlers. Name is the objectName.
class TForm : public QWidget {
    Q_OBJECT

public:
    // The private late-initialization event, posted once to every form the
    // application object creates and delivered from the event loop.
    static constexpr int MSG_LateInit = 37479;

    explicit TForm(QWidget* Parent = nullptr);

    QString Name() const { return objectName(); }

    // How close to a screen edge a moved form snaps to it, and whether it does
    // (to the edges of the work area of the screen it is on).
    int SnapBuffer = 10;
    bool ScreenSnap = false;

    TPosition Position = poDesigned;

signals:
    // The form agreed to close (its FormCloseQuery allowed it).
    void Closed();

public:
    // Alpha blending with a value of 0 (clear) … 255 (opaque).
    void SetAlphaBlend(bool Enabled, int Value);
    bool AlphaBlend() const { return FAlphaBlend; }
    int AlphaBlendValue() const { return FAlphaBlendValue; }

protected:
    bool event(QEvent* Event) override;
    void closeEvent(QCloseEvent* Event) override;
    void moveEvent(QMoveEvent* Event) override;

    // Runs once, from the event loop, after the application object created the form.
    virtual void LateInit() {}
    // Asked before the form closes; false keeps it open.
    virtual bool FormCloseQuery() { return true; }

private:
    bool FAlphaBlend = false;
    int FAlphaBlendValue = 255;
};
