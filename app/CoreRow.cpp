// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/CoreRow.h"

#include "run/ReadingTexts.h"

#include "app/CoreReadings.h"
#include "controls/VellCheckBox.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QStringList>

namespace {

// Boxes line up whatever their caption: room for "Core 8888" and the mark.
int LeadWidth(const QWidget* w) {
    return w->fontMetrics().horizontalAdvance("Core 8888") + 25;
}

} // namespace

// Exactly one of FBox and FCaption is set, by the constructor used; SetView and Describe choose by
// FBox.
TCoreRow::TCoreRow(TVellCheckBox* Box, QWidget* Parent) : QWidget(Parent), FBox(Box) {
    Build(Box);
}

TCoreRow::TCoreRow(const QString& Caption, QWidget* Parent)
    : QWidget(Parent), FCaption(new QLabel(Caption, this)) {
    // The text lines up with the captions of the boxes.
    FCaption->setIndent(fontMetrics().horizontalAdvance("Core") / 2 + 16);
    Build(FCaption);
}

// Shared by both constructors. The lead has a fixed width and the readings take the rest, so the
// columns start at the same x in all rows of the same font.
void TCoreRow::Build(QWidget* Lead) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    Lead->setParent(this);
    Lead->setFixedWidth(LeadWidth(this));
    layout->addWidget(Lead);
    FReadings = new TCoreReadings(this);
    layout->addWidget(FReadings, 1);
    // Without this a QWidget subclass does not paint a style sheet's background, and the colours
    // set in ShowStatus would not show.
    setAttribute(Qt::WA_StyledBackground);
}

// Like the other setters, it returns early on an unchanged value: they are called for many rows at
// a time, and ShowStatus sets a style sheet, which is costly.
void TCoreRow::SetErrors(quint64 Errors) {
    if (Errors == FErrors)
        return;
    FErrors = Errors;
    ShowStatus();
}

void TCoreRow::SetCrashes(quint64 Crashes, bool Hung) {
    if (Crashes == FCrashes && Hung == FHung)
        return;
    FCrashes = Crashes;
    FHung = Hung;
    ShowStatus();
}

void TCoreRow::SetLevel(int Level) {
    if (Level == FLevel)
        return;
    FLevel = Level;
    ShowStatus();
}

void TCoreRow::SetCurrent(bool Current) {
    if (Current == FCurrent)
        return;
    FCurrent = Current;
    ShowStatus();
}

void TCoreRow::SetHardware(const QString& Errors, std::optional<std::uint64_t> Throttles) {
    if (Errors == FHardwareErrors && Throttles == FThrottles)
        return;
    FHardwareErrors = Errors;
    FThrottles = Throttles;
    ShowStatus();
}

void TCoreRow::SetStopReason(const QString& Reason) {
    if (Reason == FStopReason)
        return;
    FStopReason = Reason;
    ShowStatus();
}

QString TCoreRow::HardwareText() const {
    QStringList parts;
    if (!FHardwareErrors.isEmpty())
        parts << FHardwareErrors;
    if (!FStopReason.isEmpty())
        parts << FStopReason;
    return parts.join(", ");
}

// The parts keep a fixed order and those with nothing to say are left out: level 100, two crashes
// and one throttle give "crashed 2 times, throttled 1 time". Whether the worker hung is told only
// for a single crash.
QString TCoreRow::StatusText() const {
    QStringList parts;
    if (FLevel < 100)
        parts << QString::number(FLevel) + " %";
    if (FErrors > 0)
        parts << ErrorCountText(FErrors);
    if (FCrashes == 1)
        parts << (FHung ? QStringLiteral("hung") : QStringLiteral("crashed"));
    else if (FCrashes > 1)
        parts << QStringLiteral("crashed %1 times").arg(FCrashes);
    if (const QString hardware = HardwareText(); !hardware.isEmpty())
        parts << hardware;
    if (FThrottles.value_or(0) > 0)
        parts << QStringLiteral("throttled %1 time%2")
                     .arg(*FThrottles)
                     .arg(*FThrottles == 1 ? QString() : QStringLiteral("s"));
    return parts.join(", ");
}

void TCoreRow::ShowStatus() {
    // The status goes first, as Describe reads it back through ReadingsText.
    FReadings->SetStatus(StatusText());
    Describe();
    // A row with errors (wrong results or machine checks) stays red while the cycle highlights it:
    // the errors are what the user must not miss.
    const bool failed = FErrors > 0 || FCrashes > 0 || !FHardwareErrors.isEmpty();
    // The first case that holds wins, and an empty sheet takes the colour away again. Naming the
    // class in the selector keeps the colour off the box and the readings. A stop reason or
    // throttling alone does not turn the row red.
    setStyleSheet(failed     ? QStringLiteral("TCoreRow { background-color: #f4a9a0; }")
                  : FCurrent ? QStringLiteral("TCoreRow { background-color: #b9d7f0; }")
                             : QString());
}

void TCoreRow::Describe() {
    if (FBox)
        FBox->setAccessibleDescription(FReadings->ReadingsText());
}

void TCoreRow::SetView(const RCoreRowView& View, bool ShowClock, bool ShowTemp) {
    // The readings take the new values before Describe copies them to the box.
    const bool readingsChanged = FReadings->SetView(View, ShowClock, ShowTemp);
    // Disabling the row disables its children too: the box can no longer be ticked, and the
    // readings paint their tag and bar in grey.
    if (isEnabled() != View.Usable)
        setEnabled(View.Usable);
    if (View.Hint != FHint) {
        FHint = View.Hint;
        setToolTip(FHint);
        FReadings->setToolTip(FHint);
        (FBox ? static_cast<QWidget*>(FBox) : FCaption)->setToolTip(FHint);
    }
    if (readingsChanged)
        Describe();
}

#include "moc_CoreRow.cpp"
