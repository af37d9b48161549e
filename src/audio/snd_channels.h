// Sound channels: BGM, two sound-effect channels and voice, played by six Ogg
// streams that the sound worker thread drives through a per-channel mailbox.
#pragma once

#include <atomic>

#include "plat_types.h"

class OggStream;

constexpr int kSoundChannelCount = 6;
constexpr int kSoundSe0 = 0;
constexpr int kSoundSe1 = 1;
constexpr int kSoundVoice = 2;
constexpr int kSoundBgm = 3;
constexpr int kSoundLevelMax = 127;

enum SoundCommand : u32 {
    SOUND_IDLE = 0,
    SOUND_OPEN_AND_PLAY = 1,
    SOUND_STOP = 2,
    SOUND_SET_VOLUME = 3,
    SOUND_SET_PAN = 4,
};

// One channel's hand-off to the worker: channel and arg are written first,
// command last (release); the worker clears command after the action.
struct SoundCommandSlot {
    std::atomic<u32> command;  // SoundCommand; 0 idle
    u32 channel;               // the stream the command acts on
    u32 arg[4];                // arg[0]: volume or pan
    u32 result;                // written by the worker before it clears command: 1 when an open succeeded
};

// A loaded file of one of the four file slots (BGM, voice, SE 1, SE 0).
struct SoundFile {
    void* data;
    u32 size;
    s32 allocated;  // the loader allocated data (freed with free())
};

// Per run: set up by snd_startup, released by snd_shutdown.
extern OggStream* g_ogg_streams;  // six streams; null while sound is unavailable
extern SoundCommandSlot g_sound_mailbox[kSoundChannelCount];
extern std::atomic<u8> g_sound_running;

// Start-up: 0 to go on (with or without sound), 2 or 4 when the player chose to stop.
int snd_startup();
void snd_shutdown();

void snd_play_bgm(int number);
void snd_play_bgm_once(int number);
void snd_play_voice(int number);
void snd_play_se1(int number, int loop);
void snd_play_se0(int number, int loop);
// The same plays opened at the lowest level: the fade-in commands' play, which the
// fade they start right after raises to the configured level. Every play cancels
// the channel's fade.
void snd_play_bgm_quiet(int number);
void snd_play_se1_quiet(int number, int loop);
void snd_play_se0_quiet(int number, int loop);

void snd_stop_bgm();
void snd_stop_voice();  // also stops the mouth tracks of animation slots 1-3
void snd_stop_se1();
void snd_stop_se0();

void snd_set_bgm_level(int level);  // 0-127; nothing while the channel's fade runs
void snd_set_se1_level(int level);
void snd_set_se0_level(int level);
void snd_set_se1_loop(int flag);
void snd_set_se0_loop(int flag);

int snd_is_voice_playing();
int snd_is_se1_playing();
int snd_is_se0_playing();

// Channel-generic operations.
void snd_stop_channel(int channel);
void snd_set_channel_volume(int channel, s32 volume);  // hundredths of a decibel
void snd_set_channel_loop(int channel, int flag);
int snd_is_channel_open(int channel);
void snd_post_command(int channel, u32 command, u32 a1, u32 a2, u32 a3, u32 a4);
// Attaches the file and opens it on the worker: 1 when it plays, 0 when the
// stream could not be set up or the file is no Ogg Vorbis stream it can open.
int snd_start_channel(int channel, const void* data, u32 size, int loop);

// Level 0-127 (clamped) to hundredths of a decibel: level × 5,000 / 127 − 5,000.
s32 snd_level_to_volume(int level);
// True while sound is available for the run.
bool snd_available();
