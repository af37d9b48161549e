// The music room: the story's background music, played by track.
#pragma once

#include "plat_types.h"

constexpr int kMusicRoomTrackCount = 17;

// Built-in: the BGM number of each track.
extern const s32 g_music_room_tracks[kMusicRoomTrackCount];
// Per frame: the lit state of the play, stop and back buttons.
extern u8 g_music_room_buttons[3];
// Per frame: the button under the pointer (0 play, 1 stop, 2 back), or -1.
extern s32 g_music_room_hover;

// track: the caller's selected track (in: -1 means track 0; out: the track
// selected when the room is left). arg is not acted on.
void ui_run_music_room(u8 arg, s32* track);
// The background, the wheel of titles around track and the buttons, for one frame.
void ui_draw_music_room(int track, int grey);
