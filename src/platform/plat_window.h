// The main window, its message loop, messages between threads, and message boxes.
//
// The window thread is the main thread. Other threads reach it by posting a
// message (returns at once) or sending one (waits until the window procedure
// has answered it). Message boxes may be shown from any thread.
#pragma once

#include <cstdint>

#include "plat_types.h"

// Message numbers the window procedure receives. Values follow the window
// system's numbering so that the game's WM_USER+n protocol reads as designed.
enum : u32 {
    PLAT_WM_PAINT = 0x000F,
    PLAT_WM_CLOSE = 0x0010,
    PLAT_WM_ACTIVATEAPP = 0x001C,
    PLAT_WM_DISPLAYCHANGE = 0x007E,
    PLAT_WM_TIMER = 0x0113,
    PLAT_WM_USER = 0x0400,
};

using PlatWParam = std::uintptr_t;
using PlatLParam = std::intptr_t;
using PlatResult = std::intptr_t;
using PlatWindowProc = PlatResult (*)(u32 message, PlatWParam wparam, PlatLParam lparam);

// Installs the procedure that the message loop calls for every message.
void plat_set_window_proc(PlatWindowProc proc);
// Runs the message loop on the calling (main) thread until plat_post_quit;
// returns the code given there.
int plat_run_message_loop();
// Ends the message loop with an exit code (callable from the window procedure).
void plat_post_quit(int exit_code);
// Queues a message for the window thread and returns at once.
void plat_post_message(u32 message, PlatWParam wparam, PlatLParam lparam);
// Delivers a message to the window procedure and waits for its answer. Called
// on the window thread it runs the procedure directly.
PlatResult plat_send_message(u32 message, PlatWParam wparam, PlatLParam lparam);
// True on the thread that runs the message loop.
bool plat_is_window_thread();
// On the window thread: waits until thread has finished while still serving
// sent messages and message boxes, so a thread blocked on the window cannot deadlock.
struct PlatThread;
void plat_wait_thread_serving(PlatThread* thread);

enum class PlatButtons { ok, ok_cancel, yes_no };
enum class PlatIcon { none, information, warning, error, question };
enum class PlatAnswer { ok, cancel, yes, no };

// Shows a modal message box. text and caption are Shift-JIS (ASCII is a subset).
// Headless: the answer is the next one queued by the input journal, or OK/Yes.
PlatAnswer plat_message_box(const char* text, const char* caption, PlatButtons buttons, PlatIcon icon);
