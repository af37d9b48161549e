// State shared by the headless backend's files (not part of the platform interface).
#pragma once

#include <atomic>
#include <deque>
#include <mutex>
#include <vector>

#include "testing/plat_headless.h"
#include "plat_input.h"

namespace headless {

struct InputState {
    u8 keys[256] = {};
    PlatMouse mouse;
    int wheel = 0;
    PlatController pad;
};

struct WindowEvent {
    u32 message = 0;
    std::uintptr_t wparam = 0;
};

struct State {
    std::mutex mutex;                  // guards everything below except the atomics
    HeadlessConfig config;
    size_t next_event = 0;             // index into config.events
    InputState input;
    std::deque<int> answers;           // PlatAnswer values for the next message boxes
    std::vector<HeadlessMessageBox> boxes;
    std::atomic<u32> frames{0};
    std::atomic<bool> close_posted{false};
    std::vector<WindowEvent> window_events;   // from the journal, delivered at the clock thread's next sleep
    HeadlessWindowInfo window;
    std::vector<u32> frame;                   // last presented frame
    bool pad_open = false;
};

State& state();

// Posts WM_CLOSE for a scripted quit and blocks the calling (game) thread until
// the window thread has either refused it or begun waiting for that thread to
// end, so the run stops at the same point every time.
void request_close_and_wait();

// Frame dumps: every frame shown in the window (drawn by the device or by the
// movie) is offered to the dumps of the current frame step; when step `frame`
// showed nothing new (a movie frame not yet due) its dumps take the frame still
// on screen as the next step begins.
void dump_presented_frame(const u32* argb);
void dump_frame_still_shown(u32 frame);

// Called by the clock thread after each sleep has moved the virtual clock:
// delivers the journal's window events and the timer ticks now due to the
// window thread, each waited for, so that every run sees them at the same time.
void after_clock_advance();

// Resets the window, timers and message queue for a new run.
void reset_window();

// The sound device's hooks into the virtual clock (headless_sound.cpp).
// Called by the clock thread for every millisecond it advances (and with 0 for
// a yield): mixes that span and lets the servicing thread catch up.
void sound_clock_step(u32 ms);
// A sleep of the servicing thread: waits for the clock's next step. False
// when the calling thread is not the servicing thread.
bool sound_service_sleep();
// Clears the captured mix (a new run).
void sound_reset();

}  // namespace headless
