// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/widgets/ShortCut.h"

#include <array>
#include <utility>

namespace {

// Converts between Qt key sequences and 16-bit hot key codes. Both directions use the same two
// ranges and the same table, so an entry added to OtherKeys works both ways. A key lookup that
// yields 0 means no match and ends the conversion with an empty result, even when modifiers are
// present.
constexpr quint16 scShift = 0x2000;
constexpr quint16 scCtrl = 0x4000;
constexpr quint16 scAlt = 0x8000;

// Keys whose virtual-key number differs from Qt's key code; letters and
// digits share theirs, and the function keys run in order from 0x70.
constexpr std::array<std::pair<int, quint8>, 15> OtherKeys{{
    {Qt::Key_Backspace, 0x08},
    {Qt::Key_Tab, 0x09},
    {Qt::Key_Return, 0x0D},
    {Qt::Key_Escape, 0x1B},
    {Qt::Key_Space, 0x20},
    {Qt::Key_PageUp, 0x21},
    {Qt::Key_PageDown, 0x22},
    {Qt::Key_End, 0x23},
    {Qt::Key_Home, 0x24},
    {Qt::Key_Left, 0x25},
    {Qt::Key_Up, 0x26},
    {Qt::Key_Right, 0x27},
    {Qt::Key_Down, 0x28},
    {Qt::Key_Insert, 0x2D},
    {Qt::Key_Delete, 0x2E},
}};

quint8 VirtualKey(int Key) {
    if ((Key >= Qt::Key_A && Key <= Qt::Key_Z) || (Key >= Qt::Key_0 && Key <= Qt::Key_9))
        return quint8(Key);
    // F5 gives 0x70 + 4 = 0x74 and F24 gives 0x87, the upper bound that QtKey tests.
    if (Key >= Qt::Key_F1 && Key <= Qt::Key_F24)
        return quint8(0x70 + Key - Qt::Key_F1);
    for (const auto& [qtKey, vk] : OtherKeys)
        if (qtKey == Key)
            return vk;
    return 0;
}

int QtKey(quint8 VirtualKey) {
    if ((VirtualKey >= 'A' && VirtualKey <= 'Z') || (VirtualKey >= '0' && VirtualKey <= '9'))
        return VirtualKey;
    if (VirtualKey >= 0x70 && VirtualKey <= 0x87)
        return Qt::Key_F1 + VirtualKey - 0x70;
    for (const auto& [qtKey, vk] : OtherKeys)
        if (vk == VirtualKey)
            return qtKey;
    return 0;
}

} // namespace

quint16 ShortCutFromKeys(const QKeySequence& Keys) {
    if (Keys.isEmpty())
        return 0;
    const QKeyCombination first = Keys[0];
    const quint8 key = VirtualKey(first.key());
    if (!key)
        return 0;
    const Qt::KeyboardModifiers modifiers = first.keyboardModifiers();
    // Ctrl+Shift+A gives 0x41 + 0x2000 + 0x4000 = 0x6041. Other modifiers, such as Meta, are
    // dropped.
    return key | (modifiers & Qt::ShiftModifier ? scShift : 0) |
           (modifiers & Qt::ControlModifier ? scCtrl : 0) |
           (modifiers & Qt::AltModifier ? scAlt : 0);
}

QKeySequence KeysFromShortCut(quint16 Code) {
    // Only the low byte selects the key; the bits from 0x0100 to 0x1000 are ignored. 0x4074 gives
    // key 0x74 with Ctrl, so Ctrl+F5.
    const int key = QtKey(quint8(Code & 0xFF));
    if (!key)
        return QKeySequence();
    Qt::KeyboardModifiers modifiers;
    modifiers.setFlag(Qt::ShiftModifier, Code & scShift);
    modifiers.setFlag(Qt::ControlModifier, Code & scCtrl);
    modifiers.setFlag(Qt::AltModifier, Code & scAlt);
    return QKeySequence(QKeyCombination(modifiers, Qt::Key(key)));
}
