// Message boxes: shown by the window thread, which owns the window; other
// threads ask it and wait for the answer.
#include <cstdio>
#include <string>
#include <vector>

#include "common/window_core.h"
#include "plat_text.h"
#include "plat_window.h"
#include "sdl_state.h"

namespace {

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
    data.window = sdl::window();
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

PlatAnswer plat_message_box(const char* text, const char* caption, PlatButtons buttons, PlatIcon icon) {
    std::string utf8_text = plat_sjis_to_utf8(text != nullptr ? text : "");
    std::string utf8_caption = plat_sjis_to_utf8(caption != nullptr ? caption : "");
    if (plat_is_window_thread() || !core::loop_running()) {
        sdl::ensure_video();
        return show_box(utf8_text, utf8_caption, buttons, icon);
    }
    // Other threads ask the window thread, which owns the window.
    PlatResult answer = core::run_on_window_thread([&] {
        return static_cast<PlatResult>(show_box(utf8_text, utf8_caption, buttons, icon));
    });
    return static_cast<PlatAnswer>(answer);
}
