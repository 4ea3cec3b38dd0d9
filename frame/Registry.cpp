// SPDX-License-Identifier: GPL-3.0-or-later
#include "frame/Registry.h"

#include "platform/KeyStore.h"

bool WriteRegistryText(TRegistryRoot Root, const QString& Key, const QString& Name,
                       const QString& Value, bool LazyWrite) {
    Q_UNUSED(Root);
    Q_UNUSED(LazyWrite);
    TKeyStore store;
    // Nothing is written when the key cannot be had.
    if (!store.CreateKey(Key))
        return false;
    store.WriteText(Key, Name, Value);
    return true;
}

QString ReadRegistryText(TRegistryRoot Root, const QString& Key, const QString& Name,
                         const QString& Default) {
    Q_UNUSED(Root);
    // Default replaces only an absent result: a text that ReadText returns as empty stays empty.
    return TKeyStore().ReadText(Key, Name).value_or(Default);
}
