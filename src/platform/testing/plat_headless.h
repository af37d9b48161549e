// Controls of the headless backend, used by the headless runner and the tests.
// Nothing in the game includes this header.
#pragma once

#include <string>
#include <vector>

#include "plat_types.h"

// One scripted input event, applied when frame step number `frame` (from 1) polls input.
struct HeadlessEvent {
    enum class Kind {
        key_down, key_up, mouse_move, mouse_down, mouse_up, wheel, answer, quit,
        pad_axis, pad_down, pad_up,            // game controller
        window,                                // a window-system message (activation, minimise, ...)
    };
    u32 frame = 0;    // 0: applied before the first frame (at configuration)
    Kind kind = Kind::key_down;
    int key = 0;      // key_down/key_up: key code; mouse_down/up: 0 left, 1 right, 2 middle;
                      // pad_axis: 0 x, 1 y; pad_down/up: button number; window: the message
    int x = 0, y = 0; // mouse_move: logical position; wheel: x = notches (positive away from the player);
                      // pad_axis: x = position (-1000..1000); window: x = wparam
    int answer = 0;   // answer: a PlatAnswer value, queued for the next message box
};

// Parses an input journal (see README). Returns false with a message on a bad line.
bool headless_parse_journal(const std::string& text, std::vector<HeadlessEvent>& out, std::string& error);

struct HeadlessConfig {
    std::vector<HeadlessEvent> events;
    u32 frame_limit = 0;  // 0 runs until the game quits by itself
    // The machine the run pretends to be on.
    int desktop_depth = 32;
    int desktop_width = 1024, desktop_height = 768;
    int os_major = 10, os_minor = 0;
    bool on_cdrom = false;
    bool other_instance = false;      // another copy holds the single-instance lock
    bool screen_saver_active = true;
    bool fullscreen_refused = false;  // the display refuses full screen
    bool keyboard_missing = false;    // the system reports no keyboard
    int controller_axes = 0, controller_buttons = 0;  // 0 axes: no controller attached
    bool sound_device = true;  // false: there is no sound device (the create step fails)
    bool sound_format_refused = false;  // the device is there but refuses every primary format
    bool capture_sound = true;  // keep the whole mix (headless_sound_capture)
};

// What the headless window looks like now (for tests).
struct HeadlessWindowInfo {
    bool created = false, visible = false, minimized = false, fullscreen = false, topmost = false;
    bool popup_style = false;
    bool shown_once = false;     // the first normal show raises the initial activation
    int x = 0, y = 0, width = 0, height = 0;  // outer rectangle
    std::string title;
    int display_changes = 0;     // WM_DISPLAYCHANGE messages raised by full-screen switches
    int foreground_requests = 0;
    int other_raised = 0;        // plat_instance_raise_other calls
    bool instance_locked = false;
    bool screen_saver_active = false;
    int frames_presented = 0;
};
HeadlessWindowInfo headless_window_info();
// The last frame handed to plat_present_frame (640x480 ARGB; all black before the first).
std::vector<u32> headless_last_frame();

// Resets the backend (clock, journal, message log, the local time and the
// calling thread's random state, see plat_reset_thread_state) for a new run.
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

// The headless sound device's output since the backend was configured:
// 44,100 Hz stereo 16-bit samples, interleaved, one per virtual millisecond's share.
std::vector<s16> headless_sound_capture();
// A 16-bit stereo 44,100 Hz WAV file of samples.
std::vector<u8> headless_wav_bytes(const std::vector<s16>& samples);
// Writes the whole capture as a WAV file; false when it cannot be written.
bool headless_sound_write_wav(const std::string& path);
