// State shared by the headless backend's files (not part of the platform interface).
#pragma once

#include <atomic>
#include <deque>
#include <mutex>
#include <vector>

#include "plat_headless.h"
#include "plat_input.h"

namespace headless {

struct InputState {
    u8 keys[256] = {};
    PlatMouse mouse;
    int wheel = 0;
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
    std::atomic<bool> close_handled{false};   // the window procedure returned from WM_CLOSE
    std::atomic<bool> waiting_for_thread{false};
};

State& state();

// Posts WM_CLOSE for a scripted quit and blocks the calling (game) thread until
// the window thread has either refused it or begun waiting for that thread to
// end, so the run stops at the same point every time.
void request_close_and_wait();

}  // namespace headless
