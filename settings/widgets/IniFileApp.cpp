#include "settings/widgets/IniFileApp.h"

#include "frame/AppData.h"
#include "platform/Assert.h"
#include "platform/Exception.h"

#include <QGuiApplication>
#include <QScreen>

namespace {

// The window-text system colour (COLORREF 0xFF000008), kept for fonts whose
// colour is the system's.
constexpr qint32 clWindowText = -16777208;
constexpr qint32 DefaultCharSet = 1;

qint32 ToColorRef(const QColor& color) {
    return color.red() | (color.green() << 8) | (color.blue() << 16);
}

QColor FromColorRef(qint32 value) {
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

int StyleBits(const QFont& font) {
    return (font.bold() ? 1 : 0) | (font.italic() ? 2 : 0) | (font.underline() ? 4 : 0) |
           (font.strikeOut() ? 8 : 0);
}

void ApplyStyleBits(QFont& font, int bits) {
    font.setBold(bits & 1);
    font.setItalic(bits & 2);
    font.setUnderline(bits & 4);
    font.setStrikeOut(bits & 8);
}

bool IsFixedSize(const TForm* form) {
    const Qt::WindowType type = form->windowType();
    return form->windowFlags().testFlag(Qt::FramelessWindowHint) || type == Qt::Dialog ||
           type == Qt::Tool || form->minimumSize() == form->maximumSize();
}

QString NameOf(const QObject* comp) {
    return comp->objectName();
}

} // namespace

TIniFileApp::TIniFileApp(const QString& SectionName, const QString& ForcedName)
    : TIniFileEx(SectionName, ForcedName.isEmpty() ? TAppData::IniFile() : ForcedName) {}

void TIniFileApp::SaveForm(TForm* Form, TFormLoading Loading) {
    Assert(Form, "Assertion failure");
    WriteComp(Form);
    if (Loading == flFull)
        Walk(Form, &TIniFileApp::WriteComp);
}

void TIniFileApp::LoadForm(TForm* Form, TFormLoading Loading) {
    Assert(Form, "Assertion failure");
    ReadComp(Form);
    if (Loading == flFull)
        Walk(Form, &TIniFileApp::ReadComp);
}

void TIniFileApp::Walk(QObject* Owner, bool (TIniFileApp::*Visit)(QObject*)) {
    for (QObject* comp : Owner->children()) {
        if (!IsSupported(comp))
            continue;
        if (qobject_cast<TForm*>(comp))
            Walk(comp, Visit); // an embedded form: its own controls
        else
            (this->*Visit)(comp);
    }
}

bool TIniFileApp::IsSupported(QObject* Comp) const {
    return qobject_cast<TForm*>(Comp) != nullptr;
}

bool TIniFileApp::WriteComp(QObject* Comp) {
    Assert(AppData, "Assertion failure");
    if (NameOf(Comp).isEmpty()) {
        QString message = QString("TIniFileVCL. The control has no name! Class: ") +
                          Comp->metaObject()->className();
        if (auto* widget = qobject_cast<QWidget*>(Comp); widget && widget->parentWidget())
            message += ". Parent: " + widget->parentWidget()->objectName();
        throw Exception(message);
    }
    auto* form = qobject_cast<TForm*>(Comp);
    if (!form)
        return false;
    WritePosition(form);
    const QColor color = form->palette().color(QPalette::WindowText);
    const bool ownColor = form->palette().isBrushSet(QPalette::Active, QPalette::WindowText);
    Write("FormFont", form->font(), ownColor ? &color : nullptr);
    if (form == AppData->MainForm())
        WriteString(form->Name(), "LastUsedFolder", AppData->LastUsedFolder());
    return true;
}

bool TIniFileApp::ReadComp(QObject* Comp) {
    Assert(!NameOf(Comp).isEmpty(), QString("TIniFileVCL-The control has no name! Class: ") +
                                        Comp->metaObject()->className());
    auto* form = qobject_cast<TForm*>(Comp);
    if (!form)
        return false;
    ReadPosition(form);
    QFont font = form->font();
    QColor color;
    if (Read("FormFont", font, &color)) {
        form->setFont(font);
        if (color.isValid()) {
            QPalette colors = form->palette();
            colors.setColor(QPalette::WindowText, color);
            form->setPalette(colors);
        }
    }
    if (AppData && form == AppData->MainForm())
        AppData->SetLastUsedFolder(ReadString(form->Name(), "LastUsedFolder", QString()));
    return true;
}

void TIniFileApp::WritePosition(TForm* Form) {
    if (Form->isMaximized())
        Form->showNormal();
    const QString section = Form->Name();
    WriteInteger(section, "WindowState", Form->isMinimized() ? 1 : 0);
    WriteInteger(section, "Top", Form->y());
    WriteInteger(section, "Left", Form->x());
    WriteInteger(section, "Width", Form->width());
    WriteInteger(section, "Height", Form->height());
}

void TIniFileApp::ReadPosition(TForm* Form) {
    const QString section = Form->Name();
    const bool fixedSize = IsFixedSize(Form);
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QSize screenSize = screen ? screen->size() : QSize();
    const int top = ValueExists(section, "Top") ? ReadInteger(section, "Top", 0)
                                                : (screenSize.height() - Form->height()) / 2;
    const int left = ValueExists(section, "Left") ? ReadInteger(section, "Left", 0)
                                                  : (screenSize.width() - Form->width()) / 2;
    Form->move(left, top);
    if (!fixedSize && ValueExists(section, "Width"))
        Form->resize(ReadInteger(section, "Width", 0), Form->height());
    if (!fixedSize && ValueExists(section, "Height"))
        Form->resize(Form->width(), ReadInteger(section, "Height", 0));
    if (ShowPositionWarn && Form->Position != poDesigned)
        throw Exception("Position is not 'poDesigned' for form " + Form->Name() + "!");
    if (!ValueExists(section, "WindowState"))
        return;
    switch (ReadInteger(section, "WindowState", 0)) {
    case 1:
        Form->setWindowState(Qt::WindowMinimized);
        break;
    case 2:
        Form->setWindowState(Qt::WindowMaximized);
        break;
    default:
        Form->setWindowState(Qt::WindowNoState);
    }
}

void TIniFileApp::Write(const QString& Ident, const QFont& Font, const QColor* Color) {
    Write(Ident, QString());
    Write(Ident + "Name", Font.family());
    Write(Ident + "CharSet", DefaultCharSet);
    Write(Ident + "Color", Color ? ToColorRef(*Color) : clWindowText);
    Write(Ident + "Size", static_cast<qint32>(Font.pointSize()));
    Write(Ident + "Style", StyleBits(Font));
}

bool TIniFileApp::Read(const QString& Ident, QFont& Font, QColor* Color) const {
    if (!ValueExists(Ident + "Name"))
        return false;
    Font.setFamily(Read(Ident + "Name", "Arial"));
    Read(Ident + "CharSet", DefaultCharSet); // fonts here carry no character set
    const qint32 color = Read(Ident + "Color", qint32{0});
    *Color = color < 0 ? QColor() : FromColorRef(color);
    const qint32 size = Read(Ident + "Size", qint32{8});
    if (size > 0)
        Font.setPointSize(size);
    ApplyStyleBits(Font, Read(Ident + "Style", qint32{0}) & 0xFF);
    return true;
}
