#include "controls/VellSpinEditSplit.h"

#include <QEvent>
#include <QLabel>

namespace {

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

void TVellSpinEditSplit::FitToContents() {
    for (QLabel* label : {FLabelFront, FLabelEnd})
        label->resize(label->fontMetrics().horizontalAdvance(label->text()), Height);
    FLabelFront->move(0, 0);
    FSpin->move(FLabelFront->geometry().right() + 2, 0);
    FLabelEnd->move(FSpin->geometry().right() + 2, 0);
    const int target = FLabelEnd->x() + FLabelEnd->width() + 2;
    if (width() != target)
        resize(target, height());
}

void TVellSpinEditSplit::changeEvent(QEvent* Event) {
    QFrame::changeEvent(Event);
    if (Event->type() == QEvent::FontChange)
        FitToContents();
}
