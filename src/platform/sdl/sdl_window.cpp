// The SDL window thread: the main window, its event loop translated into the
// window procedure's messages, messages between threads, window timers,
// presenting frames, full screen, the desktop and message boxes.
#include <sys/statfs.h>

#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "plat_log.h"
#include "plat_text.h"
#include "plat_thread.h"
#include "plat_window.h"
#include "sdl_state.h"

namespace {

struct Message {
    u32 message = 0;
    PlatWParam wparam = 0;
    PlatLParam lparam = 0;
    bool sent = false;
    bool done = false;
    PlatResult result = 0;
    std::function<PlatResult()> job;  // work for the window thread instead of a message
};

struct Timer {
    u32 id = 0;
    u32 period = 0;
    u32 due = 0;
    PlatTimerProc proc = nullptr;
};

// Queue of messages for the window thread.
std::mutex g_queue_mutex;
std::condition_variable g_queue_changed;
std::deque<Message*> g_queue;
bool g_loop_running = false;
bool g_quit = false;
int g_exit_code = 0;

// Window-thread state.
PlatWindowProc g_proc = nullptr;
std::thread::id g_window_thread{};
SDL_Window* g_window = nullptr;
SDL_Renderer* g_renderer = nullptr;
SDL_Texture* g_texture = nullptr;
std::vector<Timer> g_timers;
bool g_video_ready = false;
bool g_video_failed = false;
bool g_fullscreen = false;
bool g_shown_once = false;
bool g_active = false;
Uint32 g_wake_event = 0;

// The frame handed over by plat_present_frame.
std::mutex g_frame_mutex;
std::vector<u32> g_frame(PLAT_FRAME_WIDTH * PLAT_FRAME_HEIGHT, 0xFF000000u);
std::atomic<bool> g_frame_new{false};

PlatResult call_proc(u32 message, PlatWParam wparam, PlatLParam lparam) {
    return g_proc != nullptr ? g_proc(message, wparam, lparam) : 0;
}

PlatResult dispatch(Message& m) {
    if (m.job) return m.job();
    return call_proc(m.message, m.wparam, m.lparam);
}

void enqueue(Message* m) {
    {
        std::lock_guard<std::mutex> hold(g_queue_mutex);
        g_queue.push_back(m);
    }
    g_queue_changed.notify_all();
    sdl::wake_loop();
}

// Serves queued messages; with sent_only, posted ones wait for the loop.
void serve_queue(bool sent_only) {
    for (;;) {
        Message* m = nullptr;
        {
            std::lock_guard<std::mutex> hold(g_queue_mutex);
            for (auto it = g_queue.begin(); it != g_queue.end(); ++it) {
                if (sent_only && !(*it)->sent) continue;
                m = *it;
                g_queue.erase(it);
                break;
            }
        }
        if (m == nullptr) return;
        PlatResult result = dispatch(*m);
        if (m->sent) {
            std::lock_guard<std::mutex> hold(g_queue_mutex);
            m->result = result;
            m->done = true;
            g_queue_changed.notify_all();
        } else {
            delete m;
        }
    }
}

// Runs job on the window thread and waits for its result.
PlatResult run_on_window_thread(std::function<PlatResult()> job) {
    if (plat_is_window_thread()) return job();
    Message m;
    m.sent = true;
    m.job = std::move(job);
    enqueue(&m);
    std::unique_lock<std::mutex> hold(g_queue_mutex);
    g_queue_changed.wait(hold, [&m] { return m.done; });
    return m.result;
}

void render() {
    if (g_renderer == nullptr) return;
    if (g_texture == nullptr) {
        g_texture = SDL_CreateTexture(g_renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                      PLAT_FRAME_WIDTH, PLAT_FRAME_HEIGHT);
        if (g_texture == nullptr) return;
    }
    {
        std::lock_guard<std::mutex> hold(g_frame_mutex);
        g_frame_new = false;
        SDL_UpdateTexture(g_texture, nullptr, g_frame.data(), PLAT_FRAME_WIDTH * 4);
    }
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(g_renderer, &w, &h);
    sdl::FrameRect r = sdl::frame_rect(w, h);
    SDL_Rect dst{r.x, r.y, r.w, r.h};
    SDL_SetRenderDrawColor(g_renderer, 0, 0, 0, 255);
    SDL_RenderClear(g_renderer);
    SDL_RenderCopy(g_renderer, g_texture, nullptr, &dst);
    SDL_RenderPresent(g_renderer);
}

void set_active(bool active) {
    if (active == g_active) return;
    g_active = active;
    sdl::input_focus_changed(active);
    call_proc(PLAT_WM_ACTIVATEAPP, active ? 1 : 0, 0);
}

u32 virtual_key(SDL_Keycode key) {
    if (key == SDLK_RETURN || key == SDLK_KP_ENTER) return PLAT_VK_RETURN;
    if (key == SDLK_F4) return PLAT_VK_F4;
    return 0;
}

void handle_window_event(const SDL_WindowEvent& e) {
    switch (e.event) {
        case SDL_WINDOWEVENT_CLOSE: call_proc(PLAT_WM_CLOSE, 0, 0); break;
        case SDL_WINDOWEVENT_FOCUS_GAINED: set_active(true); break;
        case SDL_WINDOWEVENT_FOCUS_LOST: set_active(false); break;
        case SDL_WINDOWEVENT_MINIMIZED: call_proc(PLAT_WM_SIZE, PLAT_SIZE_MINIMIZED, 0); break;
        case SDL_WINDOWEVENT_RESTORED: call_proc(PLAT_WM_SIZE, PLAT_SIZE_RESTORED, 0); break;
        case SDL_WINDOWEVENT_MAXIMIZED: call_proc(PLAT_WM_SIZE, PLAT_SIZE_MAXIMIZED, 0); break;
        case SDL_WINDOWEVENT_EXPOSED:
            render();  // the window system lost the picture; the game may draw it again too
            call_proc(PLAT_WM_PAINT, 0, 0);
            break;
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_MOVED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            sdl::input_refresh_mouse();
            render();
            break;
        default: break;
    }
}

void handle_event(const SDL_Event& e) {
    if (e.type == g_wake_event) return;
    sdl::input_handle_event(e);
    switch (e.type) {
        case SDL_QUIT: call_proc(PLAT_WM_CLOSE, 0, 0); break;  // a signal asks to end: ask the player
        case SDL_WINDOWEVENT: handle_window_event(e.window); break;
        case SDL_KEYDOWN:
            if ((e.key.keysym.mod & KMOD_ALT) != 0) call_proc(PLAT_WM_SYSKEYDOWN, virtual_key(e.key.keysym.sym), 0);
            else call_proc(PLAT_WM_KEYDOWN, virtual_key(e.key.keysym.sym), 0);
            break;
        case SDL_KEYUP:
            if ((e.key.keysym.mod & KMOD_ALT) != 0 || e.key.keysym.sym == SDLK_LALT || e.key.keysym.sym == SDLK_RALT)
                call_proc(PLAT_WM_SYSKEYUP, virtual_key(e.key.keysym.sym), 0);
            break;
        case SDL_MOUSEWHEEL: {
            int notches = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
            if (notches == 0) break;
            auto delta = static_cast<u16>(static_cast<s16>(notches * PLAT_WHEEL_NOTCH));
            call_proc(PLAT_WM_MOUSEWHEEL, static_cast<PlatWParam>(delta) << 16, 0);
            break;
        }
        default: break;
    }
}

// Runs the timers that are due; returns the milliseconds until the next one.
u32 run_timers() {
    u32 wait = 10;
    for (size_t i = 0; i < g_timers.size(); ++i) {
        u32 now = plat_time_ms();
        if (plat_time_reached(now, g_timers[i].due)) {
            Timer t = g_timers[i];
            // A late tick is not repeated: the next one is a period from now.
            g_timers[i].due = now + t.period;
            if (t.proc != nullptr) t.proc(t.id);
            else call_proc(PLAT_WM_TIMER, t.id, 0);
            if (i >= g_timers.size()) break;  // the procedure killed timers
        }
    }
    u32 now = plat_time_ms();
    for (const Timer& t : g_timers) {
        s32 left = static_cast<s32>(t.due - now);
        if (left < 0) left = 0;
        if (static_cast<u32>(left) < wait) wait = static_cast<u32>(left);
    }
    return wait;
}

SDL_MessageBoxFlags box_flags(PlatIcon icon) {
    switch (icon) {
        case PlatIcon::error: return SDL_MESSAGEBOX_ERROR;
        case PlatIcon::warning: return SDL_MESSAGEBOX_WARNING;
        default: return SDL_MESSAGEBOX_INFORMATION;
    }
}

PlatAnswer show_box(const std::string& text, const std::string& caption, PlatButtons buttons, PlatIcon icon) {
    std::vector<SDL_MessageBoxButtonData> list;
    constexpr Uint32 kEnter = SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, kEscape = SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
    switch (buttons) {
        case PlatButtons::ok: list = {{kEnter | kEscape, static_cast<int>(PlatAnswer::ok), "OK"}}; break;
        case PlatButtons::ok_cancel:
            list = {{kEnter, static_cast<int>(PlatAnswer::ok), "OK"}, {kEscape, static_cast<int>(PlatAnswer::cancel), "Cancel"}};
            break;
        case PlatButtons::yes_no:
            list = {{kEnter, static_cast<int>(PlatAnswer::yes), "Yes"}, {kEscape, static_cast<int>(PlatAnswer::no), "No"}};
            break;
    }
    SDL_MessageBoxData data{};
    data.flags = box_flags(icon);
    data.window = g_window;
    data.title = caption.c_str();
    data.message = text.c_str();
    data.numbuttons = static_cast<int>(list.size());
    data.buttons = list.data();
    int pressed = -1;
    if (SDL_ShowMessageBox(&data, &pressed) != 0 || pressed < 0) {
        // No box possible: say it on the terminal and take the default button.
        std::fprintf(stderr, "%s: %s (%s)\n", caption.c_str(), text.c_str(), SDL_GetError());
        return buttons == PlatButtons::yes_no ? PlatAnswer::yes : PlatAnswer::ok;
    }
    return static_cast<PlatAnswer>(pressed);
}

}  // namespace

namespace sdl {

bool ensure_video() {
    if (g_video_ready) return true;
    if (g_video_failed) return false;
    // The program decides about the screen saver itself.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER) != 0) {
        std::fprintf(stderr, "veltrane: cannot open the display: %s\n", SDL_GetError());
        g_video_failed = true;
        return false;
    }
    g_wake_event = SDL_RegisterEvents(1);
    g_video_ready = true;
    return true;
}

SDL_Window* window() { return g_window; }

void wake_loop() {
    if (!g_video_ready || g_wake_event == static_cast<Uint32>(-1)) return;
    SDL_Event e{};
    e.type = g_wake_event;
    SDL_PushEvent(&e);
}

}  // namespace sdl

void plat_set_window_proc(PlatWindowProc proc) {
    g_proc = proc;
    g_window_thread = std::this_thread::get_id();
}

bool plat_is_window_thread() { return std::this_thread::get_id() == g_window_thread; }

int plat_run_message_loop() {
    g_window_thread = std::this_thread::get_id();
    {
        std::lock_guard<std::mutex> hold(g_queue_mutex);
        g_loop_running = true;
        g_quit = false;
    }
    while (!g_quit) {
        u32 wait = run_timers();
        SDL_Event e;
        if (SDL_WaitEventTimeout(&e, static_cast<int>(wait == 0 ? 1 : wait)) != 0) {
            handle_event(e);
            while (!g_quit && SDL_PollEvent(&e) != 0) handle_event(e);
        }
        if (g_quit) break;
        serve_queue(false);
        sdl::input_apply_warp();
        sdl::input_refresh_mouse();
        if (g_frame_new.load()) render();
    }
    std::lock_guard<std::mutex> hold(g_queue_mutex);
    g_loop_running = false;
    for (Message* m : g_queue) {
        if (m->sent) m->done = true;
        else delete m;
    }
    g_queue.clear();
    g_queue_changed.notify_all();
    return g_exit_code;
}

void plat_post_quit(int exit_code) {
    g_exit_code = exit_code;
    g_quit = true;
    sdl::wake_loop();
}

void plat_post_message(u32 message, PlatWParam wparam, PlatLParam lparam) {
    auto* m = new Message;
    m->message = message, m->wparam = wparam, m->lparam = lparam;
    enqueue(m);
}

PlatResult plat_send_message(u32 message, PlatWParam wparam, PlatLParam lparam) {
    if (plat_is_window_thread()) return call_proc(message, wparam, lparam);
    Message m;
    m.message = message, m.wparam = wparam, m.lparam = lparam, m.sent = true;
    enqueue(&m);
    std::unique_lock<std::mutex> hold(g_queue_mutex);
    g_queue_changed.wait(hold, [&m] { return m.done; });
    return m.result;
}

PlatResult plat_default_window_proc(u32 message, PlatWParam wparam, PlatLParam) {
    if (message == PLAT_WM_SYSKEYDOWN && wparam == PLAT_VK_F4) plat_post_message(PLAT_WM_CLOSE, 0, 0);
    return 0;
}

void plat_wait_thread_serving(PlatThread* thread) {
    while (!plat_thread_finished(thread)) {
        serve_queue(true);  // message boxes and questions from the waited-for thread
        SDL_PumpEvents();
        std::unique_lock<std::mutex> hold(g_queue_mutex);
        g_queue_changed.wait_for(hold, std::chrono::milliseconds(2));
    }
}

PlatAnswer plat_message_box(const char* text, const char* caption, PlatButtons buttons, PlatIcon icon) {
    std::string utf8_text = plat_sjis_to_utf8(text != nullptr ? text : "");
    std::string utf8_caption = plat_sjis_to_utf8(caption != nullptr ? caption : "");
    bool loop_running = false;
    {
        std::lock_guard<std::mutex> hold(g_queue_mutex);
        loop_running = g_loop_running;
    }
    if (plat_is_window_thread() || !loop_running) {
        sdl::ensure_video();
        return show_box(utf8_text, utf8_caption, buttons, icon);
    }
    // Other threads ask the window thread, which owns the window.
    PlatResult answer = run_on_window_thread([&] {
        return static_cast<PlatResult>(show_box(utf8_text, utf8_caption, buttons, icon));
    });
    return static_cast<PlatAnswer>(answer);
}

// --- the window ---

bool plat_window_create(const char* title, int x, int y, int width, int height) {
    if (!sdl::ensure_video()) return false;
    g_window = SDL_CreateWindow(title, x, y, width, height, SDL_WINDOW_HIDDEN);
    if (g_window == nullptr) {
        std::fprintf(stderr, "veltrane: cannot create the window: %s\n", SDL_GetError());
        return false;
    }
    g_renderer = SDL_CreateRenderer(g_window, -1, SDL_RENDERER_PRESENTVSYNC);
    if (g_renderer == nullptr) g_renderer = SDL_CreateRenderer(g_window, -1, SDL_RENDERER_SOFTWARE);
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    g_fullscreen = false;
    g_shown_once = false;
    g_active = false;
    call_proc(PLAT_WM_CREATE, 0, 0);
    return true;
}

void plat_window_destroy() {
    if (g_window == nullptr) return;
    call_proc(PLAT_WM_DESTROY, 0, 0);
    g_timers.clear();
    if (g_texture != nullptr) SDL_DestroyTexture(g_texture);
    if (g_renderer != nullptr) SDL_DestroyRenderer(g_renderer);
    SDL_DestroyWindow(g_window);
    g_texture = nullptr;
    g_renderer = nullptr;
    g_window = nullptr;
}

bool plat_window_exists() { return g_window != nullptr; }

void plat_window_show(PlatShow how) {
    if (g_window == nullptr) return;
    switch (how) {
        case PlatShow::hide:
            // Kept on screen: the reshape needs no hidden window, and hiding
            // would take the focus away in the middle of a switch.
            break;
        case PlatShow::normal:
            SDL_ShowWindow(g_window);
            if (!g_shown_once) {
                g_shown_once = true;
                SDL_RaiseWindow(g_window);
                SDL_SetWindowInputFocus(g_window);
            }
            render();
            break;
        case PlatShow::minimize: SDL_MinimizeWindow(g_window); break;
        case PlatShow::restore: SDL_RestoreWindow(g_window); break;
    }
}

void plat_window_set_style(PlatWindowStyle style) {
    if (g_window == nullptr || g_fullscreen) return;
    SDL_SetWindowBordered(g_window, style == PlatWindowStyle::captioned ? SDL_TRUE : SDL_FALSE);
}

void plat_window_place(int x, int y, int width, int height, bool) {
    if (g_window == nullptr) return;
    if (!g_fullscreen) {
        // Sizes are client sizes here: the window manager adds its frame.
        SDL_SetWindowSize(g_window, width, height);
        SDL_SetWindowPosition(g_window, x, y);
    }
    SDL_ShowWindow(g_window);
    render();
}

void plat_window_move(int x, int y) {
    if (g_window != nullptr && !g_fullscreen) SDL_SetWindowPosition(g_window, x, y);
}

PlatRect plat_window_outer_rect() { return plat_window_client_rect(); }

PlatRect plat_window_client_rect() {
    PlatRect r;
    if (g_window == nullptr) return r;
    SDL_GetWindowPosition(g_window, &r.x, &r.y);
    SDL_GetWindowSize(g_window, &r.width, &r.height);
    return r;
}

PlatRect plat_window_adjust_rect(int width, int height, PlatWindowStyle) { return PlatRect{0, 0, width, height}; }

void plat_window_to_foreground() {
    if (g_window != nullptr) SDL_RaiseWindow(g_window);
}

void plat_enable_ime(bool enable) {
    if (!g_video_ready) return;
    if (enable) SDL_StartTextInput();
    else SDL_StopTextInput();
}

bool plat_set_fullscreen(bool fullscreen) {
    if (g_window == nullptr) return false;
    if (fullscreen != g_fullscreen) {
        int display = SDL_GetWindowDisplayIndex(g_window);
        SDL_Rect bounds{};
        if (SDL_GetDisplayBounds(display < 0 ? 0 : display, &bounds) != 0) return false;
        if (fullscreen) {
            SDL_SetWindowBordered(g_window, SDL_FALSE);
            SDL_SetWindowPosition(g_window, bounds.x, bounds.y);
            SDL_SetWindowSize(g_window, bounds.w, bounds.h);
        } else {
            SDL_SetWindowBordered(g_window, SDL_TRUE);
            SDL_SetWindowSize(g_window, PLAT_FRAME_WIDTH, PLAT_FRAME_HEIGHT);
            SDL_SetWindowPosition(g_window, bounds.x + (bounds.w - PLAT_FRAME_WIDTH) / 2,
                                  bounds.y + (bounds.h - PLAT_FRAME_HEIGHT) / 2);
        }
        SDL_RaiseWindow(g_window);
        g_fullscreen = fullscreen;
        sdl::input_refresh_mouse();
        render();
    }
    plat_post_message(PLAT_WM_DISPLAYCHANGE, static_cast<PlatWParam>(plat_desktop_depth()), 0);
    return true;
}

bool plat_is_fullscreen() { return g_fullscreen; }

void plat_present_frame(const u32* argb) {
    {
        std::lock_guard<std::mutex> hold(g_frame_mutex);
        std::memcpy(g_frame.data(), argb, g_frame.size() * sizeof(u32));
    }
    g_frame_new = true;
    if (plat_is_window_thread()) render();
    else sdl::wake_loop();
}

void plat_present_last_frame() {
    if (plat_is_window_thread()) {
        render();
        return;
    }
    g_frame_new = true;
    sdl::wake_loop();
}

// --- timers ---

void plat_set_timer(u32 id, u32 period_ms, PlatTimerProc proc) {
    auto set = [=] {
        u32 period = period_ms == 0 ? 1 : period_ms;
        for (Timer& t : g_timers)
            if (t.id == id) {
                t = Timer{id, period, plat_time_ms() + period, proc};
                return PlatResult{0};
            }
        g_timers.push_back(Timer{id, period, plat_time_ms() + period, proc});
        return PlatResult{0};
    };
    run_on_window_thread(set);
}

void plat_kill_timer(u32 id) {
    run_on_window_thread([id] {
        std::erase_if(g_timers, [id](const Timer& t) { return t.id == id; });
        return PlatResult{0};
    });
}

u32 plat_timer_min_period() { return 1; }

// --- the desktop ---

int plat_desktop_depth() {
    if (!sdl::ensure_video()) return 32;  // window creation reports the missing display
    SDL_DisplayMode mode{};
    if (SDL_GetDesktopDisplayMode(0, &mode) != 0) return 32;
    // A 24-bit desktop stored in 32-bit pixels is a 32-bit desktop.
    if (SDL_BYTESPERPIXEL(mode.format) == 4) return 32;
    return static_cast<int>(SDL_BITSPERPIXEL(mode.format));
}

void plat_desktop_size(int* width, int* height) {
    *width = 640;
    *height = 480;
    if (!sdl::ensure_video()) return;
    SDL_DisplayMode mode{};
    if (SDL_GetDesktopDisplayMode(0, &mode) != 0) return;
    *width = mode.w;
    *height = mode.h;
}

bool plat_screen_saver_active() { return sdl::ensure_video() && SDL_IsScreenSaverEnabled() == SDL_TRUE; }

void plat_screen_saver_enable(bool enable) {
    if (!sdl::ensure_video()) return;
    if (enable) SDL_EnableScreenSaver();
    else SDL_DisableScreenSaver();
}

// --- start-up checks ---

bool plat_current_folder_on_cdrom() {
    struct statfs fs {};
    if (statfs(".", &fs) != 0) return false;
    return plat_filesystem_is_cdrom(static_cast<unsigned long>(fs.f_type));
}

void plat_os_version(int* major, int* minor) {
    // No version of this system is too old for the game.
    *major = 10;
    *minor = 0;
}

// Called from the single-instance listener: bring the window to the front.
namespace sdl {
void raise_main_window() {
    auto* m = new Message;
    m->job = [] {
        if (g_window != nullptr) {
            SDL_RestoreWindow(g_window);
            SDL_ShowWindow(g_window);
            SDL_RaiseWindow(g_window);
        }
        return PlatResult{0};
    };
    enqueue(m);
}
}  // namespace sdl
