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
    PLAT_WM_CREATE = 0x0001,
    PLAT_WM_DESTROY = 0x0002,
    PLAT_WM_SIZE = 0x0005,
    PLAT_WM_PAINT = 0x000F,
    PLAT_WM_CLOSE = 0x0010,
    PLAT_WM_ACTIVATEAPP = 0x001C,
    PLAT_WM_DISPLAYCHANGE = 0x007E,
    PLAT_WM_KEYDOWN = 0x0100,
    PLAT_WM_SYSKEYDOWN = 0x0104,
    PLAT_WM_SYSKEYUP = 0x0105,
    PLAT_WM_TIMER = 0x0113,
    PLAT_WM_INITMENU = 0x0116,
    PLAT_WM_MOUSEWHEEL = 0x020A,
    PLAT_WM_EXITMENULOOP = 0x0212,
    PLAT_WM_USER = 0x0400,
};

// WM_SIZE kinds (wparam).
enum : u32 { PLAT_SIZE_RESTORED = 0, PLAT_SIZE_MINIMIZED = 1, PLAT_SIZE_MAXIMIZED = 2 };
// Virtual key codes carried by WM_KEYDOWN / WM_SYSKEYDOWN (wparam).
enum : u32 { PLAT_VK_RETURN = 0x0D, PLAT_VK_F4 = 0x73 };
// WM_MOUSEWHEEL carries the signed wheel delta (120 per notch, positive away
// from the player) in the high 16 bits of wparam.
constexpr int PLAT_WHEEL_NOTCH = 120;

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

// What the window system does with a message the window procedure does not
// handle (Alt+F4 as WM_SYSKEYDOWN becomes WM_CLOSE; everything else: nothing).
PlatResult plat_default_window_proc(u32 message, PlatWParam wparam, PlatLParam lparam);

// --- the main window (window thread only) ---
enum class PlatWindowStyle { captioned, popup };
// Creates the hidden main window with a client area of width x height whose
// top-left corner is at (x, y); the window procedure receives WM_CREATE before it returns.
bool plat_window_create(const char* title, int x, int y, int width, int height);
// Sends WM_DESTROY to the window procedure and destroys the window.
void plat_window_destroy();
bool plat_window_exists();
enum class PlatShow { hide, normal, minimize, restore };
void plat_window_show(PlatShow how);
void plat_window_set_style(PlatWindowStyle style);
// Moves and sizes the window (outer rectangle) and shows it; topmost keeps it above others.
void plat_window_place(int x, int y, int width, int height, bool topmost);
// Moves the window without resizing it or changing its z-order.
void plat_window_move(int x, int y);
// Outer and client rectangles of the window: left, top, width, height.
struct PlatRect { int x = 0, y = 0, width = 0, height = 0; };
PlatRect plat_window_outer_rect();
PlatRect plat_window_client_rect();
// Outer size that a client area of width x height has in the given style.
PlatRect plat_window_adjust_rect(int width, int height, PlatWindowStyle style);
void plat_window_to_foreground();
// The Close item of the window menu: while it is disabled the window's close
// button and Alt+F4 do nothing (the window procedure does not see WM_CLOSE).
void plat_window_enable_close(bool enabled);
bool plat_window_close_enabled();
void plat_enable_ime(bool enable);

// Full screen: a borderless desktop-size window showing the 640x480 frame
// scaled with its aspect kept. Each successful change posts exactly one
// WM_DISPLAYCHANGE (wparam: the desktop colour depth). False when refused.
bool plat_set_fullscreen(bool fullscreen);
bool plat_is_fullscreen();

// Hands a finished 640x480 frame (0xAARRGGBB per pixel) to the window thread,
// which alone shows it. Callable from any thread; the pixels are copied.
constexpr int PLAT_FRAME_WIDTH = 640;
constexpr int PLAT_FRAME_HEIGHT = 480;
void plat_present_frame(const u32* argb_640x480);
// The same, for a caller whose frame is the very buffer it presented last,
// pixels unchanged: a backend that still shows that frame need not compare it.
void plat_present_unchanged_frame(const u32* argb_640x480);
// Shows the last presented frame again (black until the first one).
void plat_present_last_frame();

// --- window timers (ticks run on the window thread) ---
// A timer with a procedure calls it; one without delivers WM_TIMER (wparam: id).
using PlatTimerProc = void (*)(u32 id);
void plat_set_timer(u32 id, u32 period_ms, PlatTimerProc proc);
void plat_kill_timer(u32 id);
// Finest period of the timers and sleeps in milliseconds (0 when unknown).
u32 plat_timer_min_period();

// --- the desktop ---
int plat_desktop_depth();  // bits per pixel; a 32-bit desktop reports 32
void plat_desktop_size(int* width, int* height);
bool plat_screen_saver_active();
void plat_screen_saver_enable(bool enable);

// --- start-up checks ---
// Takes the per-user single-instance lock called name. False when another
// running program holds it.
bool plat_instance_lock(const char* name);
// Asks the program holding the lock to raise its window; true when it answered.
bool plat_instance_raise_other(const char* name);
void plat_instance_unlock();
// True when the current folder lies on a CD-ROM (iso9660 or udf file system).
bool plat_current_folder_on_cdrom();
// True for the file-system types (statfs magic numbers) of optical discs.
bool plat_filesystem_is_cdrom(unsigned long magic);
// Version of the operating system as major and minor numbers.
void plat_os_version(int* major, int* minor);

// --- the end of the program ---
// The first step of a run: takes the signals the program answers itself (the
// end signals below, on the real backend), and lets a write past the
// file-size limit fail like any short write instead of ending the program.
void plat_take_process_signals();
// SIGTERM, SIGINT and SIGHUP (on the real backend) end the program as a
// confirmed quit does: the window procedure gets WM_CLOSE, and from then on
// message boxes are not shown (an open one closes at once): boxes with OK
// answer OK, Yes/No questions answer No.
bool plat_end_requested();
// The answer a box of these buttons gives while the program ends.
PlatAnswer plat_answer_while_ending(PlatButtons buttons);
// Called when the display connection is lost, on the thread that noticed it,
// just before the program ends with exit code 1. It may only write files: the
// window is gone and other threads may hold any lock.
void plat_set_display_lost_handler(void (*handler)());
