// What a second listener on a window (xev -event keyboard) heard: the key
// events the X server gave the window, in its order. A test that knows how
// many presses a window was sent, and that all of them have reached it,
// needs no guess about how long the program takes to serve them.
#pragma once

#include <regex>
#include <string>

namespace real_window {

struct HeardKeys {
    int alt_enter_presses = 0;  // Enter pressed (or repeating) with Alt down
    int lone_enter_presses = 0;  // Enter pressed (or repeating) with Alt up
    int marker_releases = 0;    // releases of the marker key (Super_L)
};

// The marker key: a key the game has no use for, tapped after an action so
// that its release, once heard, says every event of the action came before.
inline constexpr const char* kMarkerKey = "Super_L";

// Reads xev's output; a block not yet written whole is not counted.
inline HeardKeys heard_keys(const std::string& xev_output) {
    static const std::regex event(
        "(KeyPress|KeyRelease) event,[^\\n]*\\n[^\\n]*\\n\\s*state 0x([0-9a-fA-F]+), keycode \\d+ \\(keysym 0x[0-9a-fA-F]+, "
        "(\\w+)\\)");
    HeardKeys heard;
    for (auto it = std::sregex_iterator(xev_output.begin(), xev_output.end(), event); it != std::sregex_iterator(); ++it) {
        const bool press = (*it)[1] == "KeyPress";
        const unsigned long state = std::stoul((*it)[2], nullptr, 16);
        const std::string key = (*it)[3];
        constexpr unsigned long kAltMask = 0x8;  // Mod1, where the X keymap puts Alt
        if (press && key == "Return") ++((state & kAltMask) != 0 ? heard.alt_enter_presses : heard.lone_enter_presses);
        if (!press && key == kMarkerKey) ++heard.marker_releases;
    }
    return heard;
}

}  // namespace real_window
