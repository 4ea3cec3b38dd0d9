// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "system/IMessageBoxService.h"

#include <QList>
#include <QString>

// Records every box instead of showing it and answers with NextAnswer.
// Installs itself for its lifetime and puts the previous service back after.
class FakeMessageBoxes final : public IMessageBoxService {
public:
    struct Shown {
        QString Text;
        QString Caption;
        int Flags = 0;
    };

    FakeMessageBoxes();
    ~FakeMessageBoxes() override;
    FakeMessageBoxes(const FakeMessageBoxes&) = delete;
    FakeMessageBoxes& operator=(const FakeMessageBoxes&) = delete;

    int Show(const QString& Text, const QString& Caption, int Flags) override;

    // The text of the last box shown, or empty when none was.
    QString LastText() const { return Boxes.isEmpty() ? QString() : Boxes.last().Text; }

    QList<Shown> Boxes;
    int NextAnswer = 1;

private:
    IMessageBoxService* FPrevious = nullptr;
};
