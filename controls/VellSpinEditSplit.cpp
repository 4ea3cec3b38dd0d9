// SPDX-License-Identifier: GPL-3.0-or-later
#include "controls/VellSpinEditSplit.h"

#include <QEvent>
#include <QLabel>
#include <algorithm>

namespace {

// Lays out a label, a spin edit and a second label side by side and sizes the strip to them. A new
// caption renews the accessible texts and then the layout; a font change renews the layout alone.
// The value is kept by the spin edit, not here.
QLabel* MakeLabel(QWidget* Parent, const QString& Name, const QString& Caption) {
    auto* label = new QLabel(Caption, Parent);
    label->setObjectName(Name);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return label;
}

constexpr int Height = 22;
constexpr int SpinWidth = 50;

} // namespace

TVellSpinEditSplit::TVellSpinEditSplit(QWidget* Owner)
    : QFrame(Owner), FLabelFront(MakeLabel(this, "LabelFront", "Front label")),
      FSpin(new TVellSpinEdit(this)), FLabelEnd(MakeLabel(this, "LabelEnd", "%")) {
    setFrameShape(QFrame::NoFrame);
    FSpin->setObjectName("Spin");
    FSpin->resize(SpinWidth, Height);
    // A mnemonic in the front label moves the focus to its buddy, the spin edit.
    FLabelFront->setBuddy(FSpin);
    resize(width(), Height);
    Describe();
    FitToContents();
}

int TVellSpinEditSplit::Value() const {
    return FSpin->Value();
}

void TVellSpinEditSplit::SetValue(int Value) {
    FSpin->SetValue(Value);
}

QString TVellSpinEditSplit::Caption1() const {
    return FLabelFront->text();
}

void TVellSpinEditSplit::SetCaption1(const QString& Value) {
    FLabelFront->setText(Value);
    Describe();
    FitToContents();
}

QString TVellSpinEditSplit::Caption2() const {
    return FLabelEnd->text();
}

void TVellSpinEditSplit::SetCaption2(const QString& Value) {
    FLabelEnd->setText(Value);
    Describe();
    FitToContents();
}

void TVellSpinEditSplit::Describe() {
    FSpin->setAccessibleName(FLabelFront->text());
    FSpin->setAccessibleDescription(FLabelEnd->text());
}

// A larger font makes the strip taller and the spin edit as wide as its text needs.
void TVellSpinEditSplit::FitToContents() {
    const int height = std::max(Height, FSpin->minimumSizeHint().height());
    for (QLabel* label : {FLabelFront, FLabelEnd})
        label->resize(label->sizeHint().width(), height);
    FSpin->resize(std::max(SpinWidth, FSpin->minimumSizeHint().width()), height);
    FLabelFront->move(0, 0);
    // right() is x + width - 1, so + 2 leaves one free pixel: a label 60 wide ends at 59 and the
    // spin edit starts at 61.
    FSpin->move(FLabelFront->geometry().right() + 2, 0);
    FLabelEnd->move(FSpin->geometry().right() + 2, 0);
    const QSize fitted(FLabelEnd->x() + FLabelEnd->width() + 2, height);
    // The size is compared too, so a strip resized from outside is set back even when its contents
    // have not changed.
    if (fitted == FFitted && size() == fitted)
        return;
    // Stored before the resize, because the size hints return it and updateGeometry makes a layout
    // ask for them again.
    FFitted = fitted;
    resize(fitted);
    updateGeometry();
}

void TVellSpinEditSplit::changeEvent(QEvent* Event) {
    QFrame::changeEvent(Event);
    if (Event->type() == QEvent::FontChange)
        FitToContents();
}

#include "moc_VellSpinEditSplit.cpp"
