// The closing slideshow (opcode 138). The timer procedure changes the
// background on the window thread, stepping the fades there; the game thread
// meanwhile only watches the flags and polls the input, under the display lock
// so that its poll never overlaps a frame step of the timer.
#include "script/vm_slideshow.h"

#include "app/app_frame.h"
#include "app/app_main.h"
#include "app/app_window_timers.h"
#include "audio/snd_channels.h"
#include "gfx/gfx_parts.h"
#include "gfx/gfx_pictures.h"
#include "gfx/gfx_sprites.h"
#include "gfx/txt_layout.h"
#include "input/inp_keys.h"
#include "input/inp_mouse.h"
#include "plat_window.h"
#include "script/vm_char_slots.h"
#include "script/vm_commands.h"
#include "script/vm_game_state.h"
#include "script/vm_message.h"
#include "script/vm_scene_filter.h"

const s32 g_slideshow_pictures[kSlideshowPictureCount] = {30200, 30201, 30202, 30203, 30204, 30205,
                                                          30206, 30207, 30208, 30209, 30210, 30211};
std::atomic<s32> g_slideshow_index{0};
std::atomic<u8> g_slideshow_busy{0};
std::atomic<u8> g_slideshow_stop{0};

namespace {

constexpr int kBackgroundSlot = 4;
constexpr int kChangeFadeFrames = 100;
constexpr int kClickFadeFrames = 30;
constexpr u32 kLookAgainMs = 1;

// Loads a picture as the background: slot 4 on sprite 654, full screen, recorded
// in the game state (with the current colour filter, though loaded without one).
void show_picture(s32 number) {
    gfx_load_picture(kBackgroundSlot, number);
    gfx_set_sprite(kSpriteBackground, 0, 0, 640, 480, kBackgroundSlot, 0, 0);
    g_game_state.slot_picture[kBackgroundSlot] = static_cast<s16>(number);
    g_game_state.slot_filter[kBackgroundSlot] = g_colour_filter;
}

// Takes the message window, its name box and the glyphs away.
void hide_message_window() {
    gfx_hide_parts(0, g_game_state.parts_count);
    g_game_state.parts_count = 0;
    for (int sprite : {604, 605, 584, 585, 615}) gfx_clear_sprite(sprite);
    txt_hide_glyphs(0, 320);
    for (int sprite = 608; sprite <= 612; ++sprite) gfx_set_sprite_active(sprite, 0);
    gfx_set_sprite_active(614, 0);
}

// The three polls of the frame step, under the display lock.
void poll_input() {
    if (g_display_lock == nullptr) {  // no window yet (tests)
        inp_poll_keyboard();
        inp_poll_controller();
        inp_poll_mouse();
        return;
    }
    PlatLockGuard hold(g_display_lock);
    inp_poll_keyboard();
    inp_poll_controller();
    inp_poll_mouse();
}

// The show's hold on the window: from its start to its end the Close item is
// greyed and timer 5 runs. Every way out of the command gives both back, the
// game thread's end among them: a confirmed quit throws out of any frame step
// of the show's fades, and a greyed Close or a timer left behind would outlive
// the show (no later quit could close the window, and the tick would go on).
class ShowHold {
public:
    ShowHold() {
        plat_window_enable_close(false);
        g_slideshow_stop.store(0);
        g_slideshow_busy.store(1);  // no tick acts before the first picture is up
        app_set_timer(kSlideshowTimer, kSlideshowPeriodMs, vm_slideshow_timer_proc);
    }
    ~ShowHold() {
        if (timer_running_) {
            // Left from a fade of the game thread's own (the first picture's,
            // while it holds the busy flag): once the kill returns no tick
            // runs, so the flag is the game thread's to clear.
            g_slideshow_stop.store(1);
            app_kill_timer(kSlideshowTimer);
            g_slideshow_busy.store(0);
        }
        plat_window_enable_close(true);
    }
    ShowHold(const ShowHold&) = delete;
    ShowHold& operator=(const ShowHold&) = delete;

    // Ends the show from the game thread: no tick runs or starts after this.
    void stop_show() {
        g_slideshow_stop.store(1);
        app_kill_timer(kSlideshowTimer);
        timer_running_ = false;
        while (g_slideshow_busy.load() != 0) plat_sleep_ms(kLookAgainMs);
    }

private:
    bool timer_running_ = true;
};

// The screen the show leaves: no background sprite (the Close item comes back
// with the hold). The game record still names the last picture shown, and a
// weather effect goes on with its record, so a save made after the show
// brings back the scene as it stands.
void finish_show() { gfx_clear_sprite(kSpriteBackground); }

}  // namespace

void vm_slideshow_timer_proc(u32) {
    // A message box inside the procedure may let the timer tick again: that tick does nothing.
    u8 idle = 0;
    if (!g_slideshow_busy.compare_exchange_strong(idle, 1)) return;
    if (g_slideshow_stop.load() == 0) {
        s32 index = g_slideshow_index.load();
        if (index >= kSlideshowPictureCount) {
            if (index > kSlideshowPictureCount) g_slideshow_stop.store(1);
        } else if (g_app_active.load() != 0) {
            gfx_fade_out_to_black(kChangeFadeFrames);
            show_picture(g_slideshow_pictures[index]);
            gfx_fade_in_from_black(kChangeFadeFrames);
        } else {
            // In the background the fades would wait for the application to come back.
            show_picture(g_slideshow_pictures[index]);
        }
        g_slideshow_index.store(index + 1);
    }
    g_slideshow_busy.store(0);
}

void cmd_slideshow() {
    g_skip_mode = 0;
    g_auto_mode = 0;
    ShowHold hold;
    snd_play_bgm_once(kSlideshowBgm);
    hide_message_window();
    g_slideshow_index.store(0);
    gfx_fade_out_to_black(kChangeFadeFrames);
    vm_clear_char_slots();
    show_picture(g_slideshow_pictures[0]);
    gfx_fade_in_from_black(kChangeFadeFrames);
    g_slideshow_index.store(1);
    g_slideshow_busy.store(0);

    int last_fade = kChangeFadeFrames;
    for (;;) {
        if (g_quit_requested.load() != 0) {
            // Quitting was confirmed: the game thread ends as at a frame step.
            hold.stop_show();
            finish_show();
            throw VmThreadExit{};
        }
        if (g_slideshow_busy.load() != 0) {
            plat_sleep_ms(kLookAgainMs);
            continue;
        }
        if (g_slideshow_stop.load() != 0) break;
        poll_input();
        if ((g_input_pressed & INP_ENTER) != 0) {
            last_fade = kClickFadeFrames;
            break;
        }
        plat_sleep_ms(APP_FRAME_MS);
    }
    hold.stop_show();
    gfx_fade_out_to_black(last_fade);
    snd_stop_bgm();
    finish_show();
}
