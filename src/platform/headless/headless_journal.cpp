// The input journal: one event per line, "FRAME VERB ARGS...".
#include <sstream>

#include "plat_headless.h"
#include "plat_input.h"
#include "plat_window.h"

namespace {

bool parse_answer(const std::string& word, int& out) {
    if (word == "ok") out = static_cast<int>(PlatAnswer::ok);
    else if (word == "cancel") out = static_cast<int>(PlatAnswer::cancel);
    else if (word == "yes") out = static_cast<int>(PlatAnswer::yes);
    else if (word == "no") out = static_cast<int>(PlatAnswer::no);
    else return false;
    return true;
}

bool parse_button(const std::string& word, int& out) {
    if (word == "left") out = 0;
    else if (word == "right") out = 1;
    else return false;
    return true;
}

bool parse_line(std::istringstream& in, HeadlessEvent& e, std::string& why) {
    std::string verb, arg;
    if (!(in >> e.frame >> verb)) { why = "expected FRAME VERB"; return false; }
    using K = HeadlessEvent::Kind;
    if (verb == "key" ) {
        std::string dir;
        if (!(in >> dir >> arg) || (dir != "down" && dir != "up")) { why = "expected key down|up NAME"; return false; }
        e.kind = dir == "down" ? K::key_down : K::key_up;
        e.key = plat_key_code_from_name(arg.c_str());
        if (e.key < 0) { why = "unknown key " + arg; return false; }
    } else if (verb == "move") {
        e.kind = K::mouse_move;
        if (!(in >> e.x >> e.y)) { why = "expected move X Y"; return false; }
    } else if (verb == "press" || verb == "release") {
        e.kind = verb == "press" ? K::mouse_down : K::mouse_up;
        if (!(in >> arg) || !parse_button(arg, e.key)) { why = "expected left|right"; return false; }
    } else if (verb == "wheel") {
        e.kind = K::wheel;
        if (!(in >> e.x)) { why = "expected wheel NOTCHES"; return false; }
    } else if (verb == "answer") {
        e.kind = K::answer;
        if (!(in >> arg) || !parse_answer(arg, e.answer)) { why = "expected answer ok|cancel|yes|no"; return false; }
    } else if (verb == "quit") {
        e.kind = K::quit;
    } else {
        why = "unknown verb " + verb;
        return false;
    }
    if (in >> arg) { why = "unexpected " + arg; return false; }
    return true;
}

}  // namespace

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
        if (!out.empty() && e.frame < out.back().frame) {
            error = "journal line " + std::to_string(number) + ": frames must not go backwards";
            return false;
        }
        out.push_back(e);
    }
    return true;
}
