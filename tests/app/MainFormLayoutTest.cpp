// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/MainForm.h"
#include "tests/support/FakeMessageBoxes.h"
#include "tests/support/main/TestAppData.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QToolButton>
#include <gtest/gtest.h>
#include <memory>

namespace {

// What a control needs to show itself whole. Edits, lists and groups ask for
// more than they need (room for text not typed yet, rows that scroll): for
// them only the least they can be is a need. An arrow draws at any size.
QSize Needed(const QWidget* Control) {
    if (const auto* button = qobject_cast<const QToolButton*>(Control);
        button && button->arrowType() != Qt::NoArrow && button->text().isEmpty())
        return {};
    const bool roomy = qobject_cast<const QLineEdit*>(Control) ||
                       qobject_cast<const QAbstractScrollArea*>(Control) ||
                       qobject_cast<const QScrollBar*>(Control) ||
                       qobject_cast<const QGroupBox*>(Control) ||
                       Control->parentWidget()->inherits("QAbstractScrollArea");
    return roomy ? Control->minimumSizeHint() : Control->sizeHint();
}

// Every shown control under Parent fits its place and overlaps no shown sibling.
void ExpectLaidOut(const QWidget* Parent, const QString& Where) {
    const QList<QWidget*> children = Parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    std::vector<const QWidget*> shown;
    for (const QWidget* child : children)
        if (!child->isWindow() && child->isVisible())
            shown.push_back(child);
    for (std::size_t i = 0; i < shown.size(); ++i) {
        const QWidget* a = shown[i];
        const QString name = Where + "/" + a->objectName() + ":" + a->metaObject()->className() +
                             " " + a->property("text").toString();
        const QSize need = Needed(a);
        if (need.isValid()) {
            EXPECT_TRUE(need.width() <= a->width() && need.height() <= a->height())
                << name.toStdString() << " needs " << need.width() << "x" << need.height()
                << ", has " << a->width() << "x" << a->height();
        }
        for (std::size_t j = i + 1; j < shown.size(); ++j)
            EXPECT_FALSE(a->geometry().intersects(shown[j]->geometry()))
                << name.toStdString() << " overlaps " << shown[j]->metaObject()->className() << " "
                << shown[j]->property("text").toString().toStdString();
        ExpectLaidOut(a, name);
    }
}

class MainFormLayout : public testing::Test {
protected:
    void SetUp() override {
        TestAppData();
        TMainForm::RandomDraw = [] { return 0; };
        TMainForm::CoreCountSource = [] { return 4; };
        Form = std::make_unique<TMainForm>();
        QCoreApplication::postEvent(Form.get(),
                                    new QEvent(static_cast<QEvent::Type>(TForm::MSG_LateInit)));
        QCoreApplication::processEvents();
    }
    void TearDown() override {
        Form.reset();
        TMainForm::CoreCountSource = GetCoreCount;
    }
    // Lets the layouts settle after a change of font or size.
    void Settle() {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }

    FakeMessageBoxes Boxes;
    std::unique_ptr<TMainForm> Form;
};

} // namespace

// Run once per scale factor (QT_SCALE_FACTOR 1, 1.5 and 2 in the test list).
TEST_F(MainFormLayout, NothingOverlapsOrIsCutAtAnyFontSize) {
    const double scale = qEnvironmentVariable("QT_SCALE_FACTOR", "1").toDouble();
    ASSERT_DOUBLE_EQ(Form->devicePixelRatio(), scale) << "the scale factor was not applied";
    for (int points = 8; points <= 16; ++points) {
        Form->setFont(QFont("Segoe UI", points));
        Settle();
        ASSERT_EQ(Form->font().pointSize(), points);
        ExpectLaidOut(Form.get(), QString("%1pt").arg(points));
    }
}

TEST_F(MainFormLayout, TheProcessorListTakesTheAddedRoom) {
    Settle();
    const QSize list = Form->grpCores->size();
    const QPoint buttons = Form->btnTaskMgr->geometry().bottomRight();
    Form->resize(Form->size() + QSize(150, 120));
    Settle();
    EXPECT_EQ(Form->grpCores->size(), list + QSize(150, 120));
    EXPECT_EQ(Form->btnTaskMgr->geometry().bottomRight(), buttons + QPoint(150, 120))
        << "the buttons beside the list keep to the right and bottom";
    ExpectLaidOut(Form.get(), "larger");
}
