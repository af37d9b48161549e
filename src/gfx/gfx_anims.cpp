// Animation slots: loading ANM data, showing it and stepping its tracks each frame.
#include "gfx/gfx_anims.h"

#include <cstdlib>
#include <cstring>

#include "content/arc_loader.h"
#include "audio/snd_channels.h"
#include "gfx/gfx_picture_formats.h"
#include "gfx/gfx_sprites.h"
#include "plat_log.h"
#include "plat_thread.h"

AnimSlot g_anim_slots[kAnimSlotCount];
u8* g_anim_data[kAnimSlotCount];
s32 g_anim_data_owned[kAnimSlotCount];

namespace {

// Character pieces (blink, mouth, spare, body of the three character slots).
constexpr int kCharacterFirstSprite = 641;
// Sprite numbers 641 to 652 inclusive, twelve in all; gfx_restore_anim_slot keeps only saved
// sprite numbers in this range.
constexpr int kCharacterLastSprite = 652;

// One 12-byte rectangle record. x and y are signed offsets from the slot's anchor, and src_x,
// src_y, w and h pick the source area in the picture.
struct AnmRect {
    s16 x, y;
    u16 src_x, src_y, w, h;
};

u16 read_u16(const u8* p) { return static_cast<u16>(p[0] | p[1] << 8); }

AnmRect read_rect(const u8* p) {  // offsets, source and size as they follow each other in the file
    return {static_cast<s16>(read_u16(p)), static_cast<s16>(read_u16(p + 2)), read_u16(p + 4), read_u16(p + 6),
            read_u16(p + 8), read_u16(p + 10)};
}

// The base rectangle fills header bytes 2-13. Bytes 14-19 hold the frame counts of the six tracks,
// one byte each.
AnmRect base_rect(const u8* data) { return read_rect(data + 2); }

// The 14-byte frame records of all tracks follow the 20-byte header back to back, in track order.
// A track starts after the frames of every earlier track: with counts 3 and 2, track 2 starts at
// 20 + 5 * 14 = 90.
const u8* track_frames(const u8* data, int track) {
    size_t index = 0;
    for (int t = 0; t < track; ++t) index += data[14 + t];
    return data + kAnimHeaderBytes + index * kAnimFrameBytes;
}

// The sums are computed in int, so they cannot wrap. For example, src_x 700 with w 100 reaches 800
// and is rejected.
bool rect_in_grid(const AnmRect& r) { return r.src_x + r.w <= kMaxPictureWidth && r.src_y + r.h <= kMaxPictureHeight; }

bool valid_slot(int slot) { return slot >= 0 && slot < kAnimSlotCount; }

// Sums that are sprite positions wrap at 16 bits.
int anchor_plus(s16 anchor, s16 offset) { return static_cast<s16>(static_cast<u16>(anchor + offset)); }

// Redraws the base rectangle at the anchor plus its offset, passing the slot number along with the
// source position.
void place_base(int slot) {
    const AnimSlot& a = g_anim_slots[slot];
    AnmRect r = base_rect(g_anim_data[slot]);
    gfx_set_sprite(a.base_sprite, anchor_plus(a.x, r.x), anchor_plus(a.y, r.y), r.w, r.h, slot, r.src_x, r.src_y);
}

// Frees the data only when the loader allocated it. Both fields are cleared, so a second call does
// nothing.
void free_data(int slot) {
    if (g_anim_data_owned[slot] != 0) std::free(g_anim_data[slot]);
    g_anim_data[slot] = nullptr;
    g_anim_data_owned[slot] = 0;
}

}  // namespace

// Frame records start 2 bytes in because their first u16 is the frame's duration. The size check
// is done in u64, and no frame is read until the whole frame area is known to lie inside size.
bool gfx_anim_data_valid(const u8* data, u32 size) {
    if (data == nullptr || size < kAnimHeaderBytes) return false;
    if (!rect_in_grid(base_rect(data))) return false;
    u32 frames = 0;
    for (int t = 0; t < kAnimTracks; ++t) frames += data[14 + t];
    if (kAnimHeaderBytes + static_cast<u64>(frames) * kAnimFrameBytes > size) return false;
    for (u32 i = 0; i < frames; ++i)
        if (!rect_in_grid(read_rect(data + kAnimHeaderBytes + i * kAnimFrameBytes + 2))) return false;
    return true;
}

void gfx_clear_anims() {
    std::memset(g_anim_slots, 0, sizeof g_anim_slots);
    std::memset(g_anim_data, 0, sizeof g_anim_data);
    std::memset(g_anim_data_owned, 0, sizeof g_anim_data_owned);
}

// The slot's old data is dropped first. On success the slot's state is zeroed, so the slot is
// hidden and every track is off until gfx_show_anim and gfx_set_anim_track run again.
void gfx_load_anim(int slot, int number) {
    if (!valid_slot(slot)) return;
    free_data(slot);
    u32 size = 0;
    s32 owned = 0;
    void* data = arc_load_resource(RESOURCE_ANIM, number, &size, &owned, nullptr);
    if (data != nullptr && size > 0 && !gfx_anim_data_valid(static_cast<u8*>(data), size)) {
        // Damaged data is treated as no animation.
        plat_printf("ANM%05d damaged animation data\n", number);
        if (owned != 0) std::free(data);
        data = nullptr;
        owned = 0;
    }
    // Only a non-null buffer with size 0 reaches this point, because the check above needs size
    // above 0. Such a buffer holds nothing that could be checked.
    if (data != nullptr && size == 0) {
        if (owned != 0) std::free(data);
        data = nullptr;
        owned = 0;
    }
    g_anim_data[slot] = static_cast<u8*>(data);
    g_anim_data_owned[slot] = data != nullptr ? owned : 0;
    std::memset(&g_anim_slots[slot], 0, sizeof(AnimSlot));
}

void gfx_release_anim(int slot) {
    if (!valid_slot(slot)) return;
    free_data(slot);
    std::memset(&g_anim_slots[slot], 0, sizeof(AnimSlot));
}

// Returns 0 for null data or a track outside 0-5.
int gfx_anim_track_length(const u8* data, int track) {
    if (data == nullptr || track < 0 || track >= kAnimTracks) return 0;
    return data[14 + track];
}

// Does nothing for a slot without data. The base is drawn at once, and the anchor is cut to 16
// bits.
void gfx_show_anim(int slot, int x, int y, int base_sprite) {
    if (!valid_slot(slot) || g_anim_data[slot] == nullptr) return;
    AnimSlot& a = g_anim_slots[slot];
    a.x = static_cast<s16>(x);
    a.y = static_cast<s16>(y);
    a.base_sprite = base_sprite;
    place_base(slot);
    a.shown = 1;
}

// A sprite above 0 restarts the track from frame 0. A sprite of 0 or less stops the track, clears
// its sprite and zeroes its settings. Hidden slots are ignored.
void gfx_set_anim_track(int slot, int track, int sprite, int duration_override, int loop) {
    if (!valid_slot(slot) || track < 0 || track >= kAnimTracks) return;
    AnimSlot& a = g_anim_slots[slot];
    if (a.shown == 0) return;
    if (sprite > 0) {
        a.track_sprite[track] = sprite;
        a.frame[track] = 0;
        a.tick[track] = 0;
        a.duration_override[track] = static_cast<s16>(duration_override);
        a.loop[track] = static_cast<u8>(loop);
        a.playing[track] = 1;
        return;
    }
    if (a.track_sprite[track] > 0) gfx_clear_sprite(a.track_sprite[track]);
    a.track_sprite[track] = 0;
    a.frame[track] = 0;
    a.tick[track] = 0;
    a.duration_override[track] = 0;
    a.playing[track] = 0;
    a.loop[track] = 0;
}

// Runs once per frame. While an effect runs on the base sprite, the base is left where the effect
// put it and every track sprite stays cleared.
void gfx_update_anims() {
    for (int slot = 0; slot < kAnimSlotCount; ++slot) {
        AnimSlot& a = g_anim_slots[slot];
        const u8* data = g_anim_data[slot];
        if (a.shown == 0 || data == nullptr) continue;
        const bool effect = gfx_sprite_effect_running(a.base_sprite) != 0;
        if (!effect) place_base(slot);
        for (int t = 0; t < kAnimTracks; ++t) {
            const int n = data[14 + t];
            if (n == 0 || a.track_sprite[t] <= 0) continue;
            gfx_clear_sprite(a.track_sprite[t]);
            if (a.playing[t] == 0 || effect) continue;
            if (a.frame[t] >= n) a.frame[t] = 0;  // a restored frame past the track starts it over
            AnmRect r = read_rect(track_frames(data, t) + a.frame[t] * kAnimFrameBytes + 2);
            // An override above 0 replaces each frame's stored duration. With a duration of 0 or
            // less the frame still advances on every update.
            int duration = a.duration_override[t] > 0 ? a.duration_override[t] : read_u16(track_frames(data, t) + a.frame[t] * kAnimFrameBytes);
            gfx_set_sprite(a.track_sprite[t], anchor_plus(a.x, r.x), anchor_plus(a.y, r.y), r.w, r.h, slot, r.src_x, r.src_y);
            a.tick[t] = static_cast<s16>(a.tick[t] + 1);
            if (a.tick[t] < duration) continue;
            a.tick[t] = 0;
            a.frame[t] = static_cast<u8>(a.frame[t] + 1);
            if (a.frame[t] < n) continue;
            a.frame[t] = 0;
            if (a.loop[t] == 0) a.playing[t] = 0;
            // Sets the blink's tick to minus 0-59 frames. For example, a random value of 37 with
            // duration d keeps frame 0 for 37 + d updates.
            if (t == kAnimBlinkTrack) a.tick[t] = static_cast<s16>(a.tick[t] - plat_random15() % 60);
            // The mouth stops at the end of a cycle whenever no voice is playing, even if the
            // track loops.
            if (t == kAnimMouthTrack && snd_is_voice_playing() == 0) a.playing[t] = 0;
        }
    }
}

// Every field is taken as saved, except that a base sprite outside the range hides the slot and a
// track sprite outside it is dropped and stopped. A frame past its track is reset in
// gfx_update_anims.
void gfx_restore_anim_slot(int slot, const AnimSlot& saved) {
    if (!valid_slot(slot)) return;
    AnimSlot a = saved;
    auto character_sprite = [](s32 s) { return s >= kCharacterFirstSprite && s <= kCharacterLastSprite; };
    if (!character_sprite(a.base_sprite)) {
        a.base_sprite = 0;
        a.shown = 0;
    }
    for (int t = 0; t < kAnimTracks; ++t)
        if (a.track_sprite[t] > 0 && !character_sprite(a.track_sprite[t])) {
            a.track_sprite[t] = 0;
            a.playing[t] = 0;
        }
    g_anim_slots[slot] = a;
}
