// SPDX-License-Identifier: GPL-3.0-or-later
// Painting a window of some size makes Qt convert its images on Qt's own thread pool. Qt is
// not built for ThreadSanitizer, so the hand-over between those threads is invisible to it and
// shows up as races inside the Qt libraries: they are not ours to judge. Races in our own code
// are still reported.
#if defined(__SANITIZE_THREAD__)
extern "C" const char* __tsan_default_suppressions() {
    return "race:libQt6Gui.so\nrace:libQt6Core.so\n";
}
#endif
