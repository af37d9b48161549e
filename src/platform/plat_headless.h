// Controls of the headless backend, used by the headless runner and the tests.
// Nothing in the game includes this header.
#pragma once

#include <string>
#include <vector>

#include "plat_types.h"

// One scripted input event, applied when frame step number `frame` (from 1) polls input.
struct HeadlessEvent {
    enum class Kind { key_down, key_up, mouse_move, mouse_down, mouse_up, wheel, answer, quit };
    u32 frame = 0;
    Kind kind = Kind::key_down;
    int key = 0;      // key_down/key_up: key code; mouse_down/up: 0 left, 1 right
    int x = 0, y = 0; // mouse_move: logical position; wheel: x = notches (positive away from the player)
    int answer = 0;   // answer: a PlatAnswer value, queued for the next message box
};

// Parses an input journal (see README). Returns false with a message on a bad line.
bool headless_parse_journal(const std::string& text, std::vector<HeadlessEvent>& out, std::string& error);

struct HeadlessConfig {
    std::vector<HeadlessEvent> events;
    u32 frame_limit = 0;  // 0 runs until the game quits by itself
};

// Resets the backend (clock, journal, message log) for a new run.
void headless_configure(const HeadlessConfig& config);
// Frame steps seen so far (counted at each keyboard poll).
u32 headless_frame_count();
// Called by the input poll once per frame step: advances the frame count and applies its events.
void headless_begin_frame();
// Texts of every message box shown so far, with the answer given (for tests).
struct HeadlessMessageBox {
    std::string text, caption;  // as passed (Shift-JIS)
    int answer = 0;
};
std::vector<HeadlessMessageBox> headless_message_boxes();
// Sets the virtual clock (milliseconds).
void headless_set_time(u32 ms);
