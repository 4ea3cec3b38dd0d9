#include "app/CoreRow.h"

#include "app/CoreReadings.h"
#include "controls/VellCheckBox.h"

#include <QHBoxLayout>
#include <QLabel>

namespace {

// Boxes line up whatever their caption: room for "Core 8888" and the mark.
int LeadWidth(const QWidget* w) {
    return w->fontMetrics().horizontalAdvance("Core 8888") + 25;
}

} // namespace

TCoreRow::TCoreRow(TVellCheckBox* Box, QWidget* Parent) : QWidget(Parent), FBox(Box) {
    Build(Box);
}

TCoreRow::TCoreRow(const QString& Caption, QWidget* Parent)
    : QWidget(Parent), FCaption(new QLabel(Caption, this)) {
    // The text lines up with the captions of the boxes.
    FCaption->setIndent(fontMetrics().horizontalAdvance("Core") / 2 + 16);
    Build(FCaption);
}

void TCoreRow::Build(QWidget* Lead) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    Lead->setParent(this);
    Lead->setFixedWidth(LeadWidth(this));
    layout->addWidget(Lead);
    FReadings = new TCoreReadings(this);
    layout->addWidget(FReadings, 1);
}

void TCoreRow::SetView(const RCoreRowView& View, bool ShowClock, bool ShowTemp) {
    const bool readingsChanged = FReadings->SetView(View, ShowClock, ShowTemp);
    if (isEnabled() != View.Usable)
        setEnabled(View.Usable);
    if (View.Hint != FHint) {
        FHint = View.Hint;
        setToolTip(FHint);
        FReadings->setToolTip(FHint);
        (FBox ? static_cast<QWidget*>(FBox) : FCaption)->setToolTip(FHint);
    }
    // The box's description repeats its readings, for screen readers that
    // read a focused box only.
    if (FBox && readingsChanged)
        FBox->setAccessibleDescription(FReadings->ReadingsText());
}
