// The music room: the track titles as a wheel around the selected one, and
// the play, stop and back buttons.
#include "ui/ui_music_room.h"

#include "app/app_frame.h"
#include "audio/snd_channels.h"
#include "gfx/gfx_pictures.h"
#include "gfx/gfx_sprites.h"
#include "input/inp_keys.h"
#include "input/inp_mouse.h"

// Indexed by the room's track number, so track 0 plays BGM 4 and track 3 plays BGM 1.
const s32 g_music_room_tracks[kMusicRoomTrackCount] = {4, 2, 7, 1, 3, 5, 6, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17};
// Per frame.
u8 g_music_room_buttons[3] = {};
s32 g_music_room_hover = -1;

namespace {

constexpr int kBackgroundSlot = 1, kStripSlot = 2;
constexpr int kBackgroundPicture = 30020, kStripPicture = 30021;
constexpr int kBackgroundSprite = 404, kFirstTitleSprite = 384, kLastTitleSprite = 400, kFirstButtonSprite = 401;
// Titles sit on the strip in columns of 14: track 15 is column 1, row 1, taken from x 260, y 30.
constexpr int kTitleX = 265, kTitleY = 212, kTitleW = 260, kTitleH = 30, kTitlesPerColumn = 14;
constexpr int kWheelStepX = 30, kWheelStepY = 50;
constexpr int kButtonX = 26, kButtonY = 308, kButtonW = 120, kButtonH = 40, kButtonSrcX = 520;
constexpr int kPlayButton = 0, kStopButton = 1, kBackButton = 2;
// After a step the new title starts at grey 127 and gains 16 a frame, reaching 255 after 8 frames.
constexpr int kRestGrey = 255, kSteppedGrey = 127, kGreyStep = 16;
// Frames that must pass after a step, a play or a stop-button click before Up or Down steps again.
constexpr int kKeyStepFrames = 10;
constexpr int kScreenFadeFrames = 32;

struct MusicRoom {
    int track = 0;
    int grey = kRestGrey;
    bool playing = false;
    int key_delay = 0;
};

void set_title(int track, int x, int y, int grey) {
    int sprite = kFirstTitleSprite + track;
    gfx_set_sprite(sprite, x, y, kTitleW, kTitleH, kStripSlot, kTitleW * (track / kTitlesPerColumn),
                   kTitleH * (track % kTitlesPerColumn));
    gfx_set_sprite_grey(sprite, grey);
}

void play(MusicRoom& room) {
    snd_stop_bgm();
    snd_play_bgm(g_music_room_tracks[room.track]);
    room.playing = true;
    room.key_delay = kKeyStepFrames;
}

void stop(MusicRoom& room) {
    snd_stop_bgm();
    room.playing = false;
}

void step_track(MusicRoom& room, int delta) {
    // Wraps both ways: from track 0 a step of -1 gives (0 - 1 + 17) % 17 = 16.
    room.track = (room.track + delta + kMusicRoomTrackCount) % kMusicRoomTrackCount;
    room.grey = kSteppedGrey;
    room.key_delay = kKeyStepFrames;
}

// Space acts only on the frame it goes down, read from the raw key state rather than the pressed
// word.
bool space_newly_pressed() { return g_key_state[DIK_SPACE] != 0 && g_key_state_prev[DIK_SPACE] == 0; }

// The buttons and keys of one frame; false when the player leaves.
bool handle_input(MusicRoom& room, const MouseState& mouse) {
    if (mouse.scroll != 0) room.key_delay = 0;  // the wheel steps at once
    // A click on the centre title plays it and returns before the lit states are cleared, so the
    // other buttons keep last frame's state.
    if (mouse.pressed == INP_MOUSE_LEFT && inp_hit_test_rect(kTitleX, kTitleY, kTitleW, kTitleH) != 0) {
        room.grey = kSteppedGrey;
        g_music_room_buttons[kPlayButton] = 1;
        play(room);
        return true;
    }
    for (u8& lit : g_music_room_buttons) lit = 0;
    // One column of three buttons stacked 40 pixels apart: index 0 play, 1 stop, 2 back, or -1 off
    // them.
    g_music_room_hover = inp_hit_test_grid(kButtonX, kButtonY, kButtonW, kButtonH, 0, kButtonH, 1, 3);
    if (room.playing) g_music_room_buttons[kPlayButton] = 1;
    if (g_music_room_hover >= 0) {
        // While the pointer rests on a button, the keyboard is not read.
        g_music_room_buttons[g_music_room_hover] = 1;
        if (mouse.pressed != INP_MOUSE_LEFT) return true;
        if (g_music_room_hover == kPlayButton) play(room);
        else if (g_music_room_hover == kStopButton) stop(room), room.key_delay = kKeyStepFrames;
        else return false;
        return true;
    }
    // Enter and Esc are read apart: both in one frame play the track and leave,
    // the music going on as after any play.
    const u32 pressed = g_input_pressed;
    // Enter is skipped in a frame with a left click that hit neither the title nor a button.
    if ((pressed & INP_ENTER) != 0 && mouse.pressed != INP_MOUSE_LEFT) play(room);
    if ((pressed & INP_ESCAPE) != 0) return false;
    // Only one of Space, Up and Down acts per frame, Space first.
    if (space_newly_pressed()) stop(room);
    else if (room.key_delay == 0 && (g_input_held & INP_UP) != 0) step_track(room, -1);
    else if (room.key_delay == 0 && (g_input_held & INP_DOWN) != 0) step_track(room, 1);
    return true;
}

}  // namespace

void ui_draw_music_room(int track, int grey) {
    gfx_set_sprite(kBackgroundSprite, 0, 0, 640, 480, kBackgroundSlot, 0, 0);
    for (int sprite = kFirstTitleSprite; sprite <= kLastTitleSprite; ++sprite) gfx_clear_sprite(sprite);
    set_title(track, kTitleX, kTitleY, grey);
    for (int i = 0; i < 3; ++i) {
        // Each button has two 40-pixel rows on the strip at x 520, unlit above lit: the lit stop
        // button comes from y 80 + 40 = 120.
        int src_y = 2 * kButtonH * i + (g_music_room_buttons[i] != 0 ? kButtonH : 0);
        gfx_set_sprite(kFirstButtonSprite + i, kButtonX, kButtonY + kButtonH * i, kButtonW, kButtonH, kStripSlot,
                       kButtonSrcX, src_y);
    }
    // Following tracks below and darker, preceding tracks above.
    for (int i = 1; i <= 3; ++i) {
        int x = kTitleX + kWheelStepX * i;
        // Below, greys fall 156, 100, 44 and above 198, 142, 86; each step out also moves the
        // title 30 pixels right.
        set_title((track + i) % kMusicRoomTrackCount, x, kTitleY + kWheelStepY * i, 212 - 56 * i);
        set_title((track - i + kMusicRoomTrackCount) % kMusicRoomTrackCount, x, kTitleY - kWheelStepY * i, 254 - 56 * i);
    }
}

void ui_run_music_room(u8, s32* track) {
    MusicRoom room;
    // Any track outside 0 to 16, not only -1, starts the room at track 0.
    room.track = *track >= 0 && *track < kMusicRoomTrackCount ? *track : 0;
    for (u8& lit : g_music_room_buttons) lit = 0;
    g_music_room_hover = -1;
    gfx_load_picture(kBackgroundSlot, kBackgroundPicture);
    gfx_load_picture(kStripSlot, kStripPicture);
    ui_draw_music_room(room.track, room.grey);
    gfx_fade_in_from_black(kScreenFadeFrames);
    for (;;) {
        app_frame_step();
        const MouseState& mouse = *inp_get_mouse_state();
        // A right click leaves before handle_input runs, so nothing else in that frame is acted
        // on.
        if (mouse.pressed == INP_MOUSE_RIGHT || !handle_input(room, mouse)) break;
        ui_draw_music_room(room.track, room.grey);
        if (room.grey < kRestGrey) room.grey += kGreyStep;
        if (room.key_delay > 0) --room.key_delay;
    }
    gfx_fade_out_to_black(kScreenFadeFrames);
    gfx_clear_all_sprites();
    gfx_release_picture_slot(kBackgroundSlot);
    gfx_release_picture_slot(kStripSlot);
    *track = room.track;  // the music goes on: the title starts its own
}
