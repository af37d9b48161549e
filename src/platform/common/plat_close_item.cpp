// The Close item of the window menu. Our windows have no menu to grey, so the
// item is a flag that the window procedure consults before it acts on WM_CLOSE.
#include <atomic>

#include "plat_window.h"

namespace {
std::atomic<bool> g_close_enabled{true};
}

void plat_window_enable_close(bool enabled) { g_close_enabled.store(enabled); }
bool plat_window_close_enabled() { return g_close_enabled.load(); }
