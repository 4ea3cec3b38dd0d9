// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QLabel>
#include <functional>

// A label that behaves as a web link: link colour and hand cursor, hover colour
// and underline under the pointer, opens its address when clicked (or
// activated with Enter or Space), then shows the visited colour.
class TInternetLabel : public QLabel {
    Q_OBJECT

public:
    // Asked before the link opens; set CanActivate to false to veto it.
    using TOnLinkActivating = std::function<void(TInternetLabel* Sender, bool& CanActivate)>;

    explicit TInternetLabel(QWidget* Owner = nullptr);

    const QString& Link() const { return FLink; }
    void SetLink(const QString& Value);
    bool LinkHint() const { return FAutoHint; }
    void SetLinkHint(bool Value) { FAutoHint = Value; }
    bool Visited() const { return FVisited; }
    void SetVisited(bool Value);
    QColor VisitedColor() const { return FVisitedCl; }
    void SetVisitedColor(const QColor& Value);
    QColor NotVisitedColor() const { return FNVisitedCl; }
    void SetNotVisitedColor(const QColor& Value);
    QColor OverColor() const { return FOverCl; }
    void SetOverColor(const QColor& Value);
    bool MouseOver() const { return FMouseOver; }

    // The colour the text is shown in now.
    QColor FontColor() const;

    // Opens the link with the desktop's default handler when DoLinkActivating
    // allows it; Visited then tells whether that worked.
    void Visit();

    std::function<void(TInternetLabel*)> OnMouseEnter;
    std::function<void(TInternetLabel*)> OnMouseLeave;
    TOnLinkActivating OnLinkActivating;

signals:
    // The ordinary click, fired before the link is followed.
    void clicked();

protected:
    virtual bool DoLinkActivating();
    void enterEvent(QEnterEvent* Event) override;
    void leaveEvent(QEvent* Event) override;
    void mousePressEvent(QMouseEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;
    void keyPressEvent(QKeyEvent* Event) override;

private:
    void Click();
    void SetFontColor(const QColor& Color);
    void SetUnderline(bool On);

    bool FMouseOver = false;
    bool FPressed = false; // the left button went down on the label
    QString FLink;
    bool FAutoHint = false;
    bool FVisited = false;
    QColor FVisitedCl{128, 0, 128};
    QColor FNVisitedCl{0, 0, 255};
    QColor FOverCl{255, 0, 0};
};
