// The input journal: one event per line, "FRAME VERB ARGS...".
#include <sstream>

#include "testing/plat_headless.h"
#include "plat_input.h"
#include "plat_window.h"

namespace {

// On an unknown word out is left unchanged and false is returned; the caller stores the value in
// e.answer as an int.
bool parse_answer(const std::string& word, int& out) {
    if (word == "ok") out = static_cast<int>(PlatAnswer::ok);
    else if (word == "cancel") out = static_cast<int>(PlatAnswer::cancel);
    else if (word == "yes") out = static_cast<int>(PlatAnswer::yes);
    else if (word == "no") out = static_cast<int>(PlatAnswer::no);
    else return false;
    return true;
}

// These numbers match apply_event, which reads 1 as right, 2 as middle and anything else as left.
bool parse_button(const std::string& word, int& out) {
    if (word == "left") out = 0;
    else if (word == "right") out = 1;
    else if (word == "middle") out = 2;
    else return false;
    return true;
}

// Window-system events: the message and wparam the window procedure receives.
bool parse_window_verb(const std::string& verb, std::istringstream& in, HeadlessEvent& e) {
    // message goes into e.key and wparam into e.x, the fields apply_event turns into a
    // WindowEvent.
    struct Verb { const char* name; u32 message; int wparam; };
    static const Verb verbs[] = {
        {"activate", PLAT_WM_ACTIVATEAPP, 1}, {"deactivate", PLAT_WM_ACTIVATEAPP, 0},
        {"minimize", PLAT_WM_SIZE, PLAT_SIZE_MINIMIZED}, {"restore", PLAT_WM_SIZE, PLAT_SIZE_RESTORED},
        {"maximize", PLAT_WM_SIZE, PLAT_SIZE_MAXIMIZED}, {"altenter", PLAT_WM_SYSKEYDOWN, PLAT_VK_RETURN},
        {"close", PLAT_WM_CLOSE, 0}, {"paint", PLAT_WM_PAINT, 0}, {"displaychange", PLAT_WM_DISPLAYCHANGE, -1},
    };
    for (const Verb& v : verbs) {
        if (verb != v.name) continue;
        e.key = static_cast<int>(v.message);
        e.x = v.wparam;
        // A negative wparam marks a verb whose value is read from the line: "12 displaychange 16"
        // gives key PLAT_WM_DISPLAYCHANGE and x 16.
        if (v.wparam < 0 && !(in >> e.x)) return false;  // displaychange DEPTH
        return true;
    }
    return false;
}

// Each branch sets kind and its arguments and fills why on failure; fields a verb does not use
// keep their default values.
bool parse_line(std::istringstream& in, HeadlessEvent& e, std::string& why) {
    std::string verb, arg;
    // The frame is read first, so a line holding only a number fails here.
    if (!(in >> e.frame >> verb)) { why = "expected FRAME VERB"; return false; }
    using K = HeadlessEvent::Kind;
    if (verb == "key" ) {
        std::string dir;
        if (!(in >> dir >> arg) || (dir != "down" && dir != "up")) { why = "expected key down|up NAME"; return false; }
        e.kind = dir == "down" ? K::key_down : K::key_up;
        // A negative code means plat_key_code_from_name does not know the name.
        e.key = plat_key_code_from_name(arg.c_str());
        if (e.key < 0) { why = "unknown key " + arg; return false; }
    } else if (verb == "move") {
        e.kind = K::mouse_move;
        if (!(in >> e.x >> e.y)) { why = "expected move X Y"; return false; }
    } else if (verb == "press" || verb == "release") {
        e.kind = verb == "press" ? K::mouse_down : K::mouse_up;
        if (!(in >> arg) || !parse_button(arg, e.key)) { why = "expected left|right|middle"; return false; }
    } else if (verb == "wheel") {
        e.kind = K::wheel;
        if (!(in >> e.x)) { why = "expected wheel NOTCHES"; return false; }
    } else if (verb == "answer") {
        e.kind = K::answer;
        if (!(in >> arg) || !parse_answer(arg, e.answer)) { why = "expected answer ok|cancel|yes|no"; return false; }
    } else if (verb == "quit") {
        e.kind = K::quit;
    } else if (verb == "pad") {
        std::string what;
        if (!(in >> what)) { why = "expected pad axis|down|up"; return false; }
        if (what == "axis") {
            e.kind = K::pad_axis;
            if (!(in >> arg >> e.x) || (arg != "x" && arg != "y")) { why = "expected pad axis x|y VALUE"; return false; }
            e.key = arg == "x" ? 0 : 1;
        } else if (what == "down" || what == "up") {
            e.kind = what == "down" ? K::pad_down : K::pad_up;
            // The range 0–31 matches the & 31 mask apply_event puts on pad buttons.
            if (!(in >> e.key) || e.key < 0 || e.key > 31) { why = "expected pad down|up BUTTON (0-31)"; return false; }
        } else {
            why = "expected pad axis|down|up";
            return false;
        }
    } else if (parse_window_verb(verb, in, e)) {
        e.kind = K::window;
    } else {
        why = "unknown verb " + verb;
        return false;
    }
    // Any leftover word rejects the line: "3 quit now" fails with "unexpected now".
    if (in >> arg) { why = "unexpected " + arg; return false; }
    return true;
}

}  // namespace

// Events are appended to out, and on an error out keeps the events of the earlier lines. Text
// after '#' is dropped, and blank lines are skipped but still counted, so the 1-based line number
// in error matches the text.
bool headless_parse_journal(const std::string& text, std::vector<HeadlessEvent>& out, std::string& error) {
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        size_t hash = line.find('#');
        if (hash != std::string::npos) line.erase(hash);
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        std::istringstream in(line);
        HeadlessEvent e;
        std::string why;
        if (!parse_line(in, e, why)) {
            error = "journal line " + std::to_string(number) + ": " + why;
            return false;
        }
        // Frames may repeat but not decrease, because headless_begin_frame applies events in order
        // only while their frame is at most the current one. The check also compares against
        // events already in out before this call.
        if (!out.empty() && e.frame < out.back().frame) {
            error = "journal line " + std::to_string(number) + ": frames must not go backwards";
            return false;
        }
        out.push_back(e);
    }
    return true;
}
