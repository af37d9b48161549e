// Sound output: one device at a primary format, and streaming buffers in their
// own formats that the device mixes into it.
//
// A buffer holds 16-bit PCM (mono or stereo, any rate). The game writes it
// through lock/unlock, plays it looping from a position, reads its play cursor
// and asks for position notifications: events set when the cursor reaches given
// offsets (the offset-0 notification is also set when play starts at 0).
// Buffer operations may be called from any thread; a release waits for the mixer.
#pragma once

#include "plat_types.h"

struct PlatEvent;
struct PlatSoundBuffer;

struct PlatSoundFormat {
    u32 channels = 2;  // 1 or 2
    u32 rate = 44100;  // frames per second
    u32 bits = 16;     // 16 (the primary format may also be 8)
};

// What the device can do.
struct PlatSoundCaps {
    u32 max_secondary_rate = 0;  // highest buffer rate
    bool primary_16bit = false;
    bool primary_8bit = false;
    bool primary_stereo = false;
    bool primary_mono = false;
};

// --- the device ---
// Opens the sound system and its default output device; false when there is
// no such device to be had.
bool plat_sound_create();
bool plat_sound_get_caps(PlatSoundCaps* caps);
// Puts the output at the primary format; false when the device refuses it.
bool plat_sound_set_primary_format(const PlatSoundFormat& format);
// Starts the output (the mix is heard from now on).
bool plat_sound_start();
// Closes the output and the sound system. Buffers must be released before.
void plat_sound_release();

// --- streaming buffers ---
constexpr s32 plat_sound_volume_min = -10000;  // hundredths of a decibel: silence
constexpr s32 plat_sound_volume_max = 0;       // full volume

// Creates a silent, stopped buffer of size bytes (a whole number of frames).
// Null when the format is not mono/stereo 16-bit or the size is 0.
PlatSoundBuffer* plat_sound_buffer_create(const PlatSoundFormat& format, u32 size);
// Stops and frees the buffer; returns once the mixer no longer reads it.
void plat_sound_buffer_release(PlatSoundBuffer* buffer);
// Gives write access to size bytes from offset (wrapping at the end: the second
// region is the wrapped part, size 0 when none). Unlock commits the writes.
bool plat_sound_buffer_lock(PlatSoundBuffer* buffer, u32 offset, u32 size, void** region1, u32* size1,
                            void** region2, u32* size2);
bool plat_sound_buffer_unlock(PlatSoundBuffer* buffer, void* region1, u32 size1, void* region2, u32 size2);
// Plays from the current position; looping plays on from the start at the end,
// otherwise the buffer stops there.
bool plat_sound_buffer_play(PlatSoundBuffer* buffer, bool looping);
bool plat_sound_buffer_stop(PlatSoundBuffer* buffer);
bool plat_sound_buffer_set_position(PlatSoundBuffer* buffer, u32 offset);
// The play cursor: byte offset of the next frame to be heard.
bool plat_sound_buffer_get_position(PlatSoundBuffer* buffer, u32* play_cursor);
bool plat_sound_buffer_is_playing(PlatSoundBuffer* buffer);
// Attenuation in hundredths of a decibel, clamped to [-10,000, 0]; gain 10^(v/2000).
bool plat_sound_buffer_set_volume(PlatSoundBuffer* buffer, s32 volume);
// Pan is stored (0 centre) but the mix does not apply it.
bool plat_sound_buffer_set_pan(PlatSoundBuffer* buffer, s32 pan);
// Sets auto-reset events (owned by the caller, kept until release) that are set
// when the cursor reaches the offsets. At most 16 positions; only while stopped.
bool plat_sound_buffer_set_notifications(PlatSoundBuffer* buffer, u32 count, const u32* offsets,
                                         PlatEvent* const* events);

// Marks the calling thread as the one that services the buffers (refills on
// notifications). Headless: its sleeps follow the virtual clock, so playback is
// the same on every run. No effect on the real device.
void plat_sound_enter_service_thread();
void plat_sound_leave_service_thread();
// The servicing thread's rest between two rounds: until plat_sound_service_wake
// is called or ms pass. Headless: one step with the virtual clock, as a sleep
// of the servicing thread there, whatever ms says.
void plat_sound_service_rest(u32 ms);
// Ends the servicing thread's rest at once (a command waits for it).
void plat_sound_service_wake();
