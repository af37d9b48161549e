// Sound channels: start-up, the mailbox, the worker thread and the play, stop,
// level, loop and is-playing operations.
#include "audio/snd_channels.h"

#include <algorithm>
#include <cstdlib>
#include <new>

#include "app/app_system_file.h"
#include "content/arc_loader.h"
#include "audio/snd_fades.h"
#include "audio/snd_ogg_stream.h"
#include "gfx/gfx_anims.h"
#include "plat_log.h"
#include "plat_sound.h"
#include "plat_thread.h"
#include "plat_window.h"
#include "script/vm_game_state.h"
#include "audio/snd_run_state.h"

// Per run: set up by snd_startup, released by snd_shutdown.
OggStream* g_ogg_streams = nullptr;
// One hand-off slot per channel, indexed by channel number; snd_post_command fills it and the
// worker clears it.
SoundCommandSlot g_sound_mailbox[kSoundChannelCount];
// Nonzero keeps the worker looping; set before the thread starts, cleared by snd_shutdown or a
// failed start-up.
std::atomic<u8> g_sound_running{0};

namespace {
constexpr u32 kPrimaryRate = 44100;
constexpr u32 kSilenceSize = 65536;

// File slots are numbered apart from channels: FILE_SE1 is 2 while kSoundSe1 is 1, so each route
// names both.
enum SoundFileSlot { FILE_BGM, FILE_VOICE, FILE_SE1, FILE_SE0, FILE_SLOT_COUNT };

// Per run, like the globals above.
PlatThread* g_sound_thread = nullptr;
bool g_dsound = false;          // the sound system is open
bool g_primary_buffer = false;  // the output runs at the primary format
PlatSoundBuffer* g_silence_buffer = nullptr;
SoundFile g_sound_files[FILE_SLOT_COUNT] = {};

// "Not Init Sound!\nこのまま続けますか？"
constexpr char kNoSoundQuestion[] =
    "Not Init Sound!\n\x82\xb1\x82\xcc\x82\xdc\x82\xdc\x91\xb1\x82\xaf\x82\xdc\x82\xb7\x82\xa9\x81\x48";
// "Not OggVorbis Init!\nこのままゲームを続けますか？"
constexpr char kNoStreamsQuestion[] =
    "Not OggVorbis Init!\n\x82\xb1\x82\xcc\x82\xdc\x82\xdc\x83\x51\x81\x5b\x83\x80\x82\xf0\x91\xb1\x82\xaf"
    "\x82\xdc\x82\xb7\x82\xa9\x81\x48";

// Shows the error box and returns 0, so each failing step can return it directly.
int device_error(const char* text) {
    plat_message_box(text, "DirectSound", PlatButtons::ok, PlatIcon::error);
    return 0;
}

int snd_init_directsound(u32 rate) {
    if (!plat_sound_create()) return device_error("Not Create DirectSound Object 1");
    g_dsound = true;
    PlatSoundCaps caps;
    if (!plat_sound_get_caps(&caps)) return device_error("Not DirectSound Info");
    PlatSoundFormat format;
    // Example: 44,100 with a reported maximum of 22,050 gives 22,050; a maximum of 0 leaves the
    // requested rate.
    format.rate = caps.max_secondary_rate != 0 ? std::min(rate, caps.max_secondary_rate) : rate;
    // 16-bit is preferred over 8-bit, and below, stereo over mono; a device offering neither fails
    // with an error box.
    if (caps.primary_16bit)
        format.bits = 16;
    else if (caps.primary_8bit)
        format.bits = 8;
    else
        return device_error("Not Use DirectSound 1");
    if (caps.primary_stereo)
        format.channels = 2;
    else if (caps.primary_mono)
        format.channels = 1;
    else
        return device_error("Not Use DirectSound 2");
    if (!plat_sound_set_primary_format(format)) return device_error("Not Set Primary Buffer 2");
    if (!plat_sound_start()) return device_error("Not Set Primary Buffer 2");
    g_primary_buffer = true;
    return 1;
}

int snd_create_silence_buffer(u32 rate) {
    PlatSoundFormat format;
    format.channels = 2;
    format.rate = rate;
    format.bits = 16;
    g_silence_buffer = plat_sound_buffer_create(format, kSilenceSize);
    if (g_silence_buffer == nullptr) return device_error("Not Craete Noize Buff 1");
    void *r1 = nullptr, *r2 = nullptr;
    u32 n1 = 0, n2 = 0;
    // The lock may hand back the range in two regions; both are zeroed, the second only when
    // present.
    if (!plat_sound_buffer_lock(g_silence_buffer, 0, kSilenceSize, &r1, &n1, &r2, &n2))
        return device_error("Not Craete Noize Buff 4");
    std::fill_n(static_cast<u8*>(r1), n1, u8{0});
    if (r2 != nullptr) std::fill_n(static_cast<u8*>(r2), n2, u8{0});
    if (!plat_sound_buffer_unlock(g_silence_buffer, r1, n1, r2, n2)) return device_error("Not Craete Noize Buff 5");
    if (!plat_sound_buffer_play(g_silence_buffer, true)) return device_error("Not Craete Noize Buff 6");
    return 1;
}

// The worker's rest between rounds. While a stream is open the cycle is 1 ms,
// so a refill follows its notification and a one-shot is closed as it ends;
// with none open only a command (which wakes it at once) brings work, so the
// worker may rest longer without anything being heard or seen later.
constexpr u32 kStreamingRestMs = 1;
constexpr u32 kIdleRestMs = 100;

bool any_stream_open() {
    for (int i = 0; i < kSoundChannelCount; ++i)
        if (snd_ogg_stream_is_open(g_ogg_streams[i]) != 0) return true;
    return false;
}

void snd_worker_thread() {
    plat_sound_enter_service_thread();
    // After the flag clears, the worker finishes its round and its rest (which snd_shutdown cuts
    // short) before leaving.
    while (g_sound_running.load(std::memory_order_acquire) != 0) {
        for (int i = 0; i < kSoundChannelCount; ++i) {
            // Every round updates each stream before its slot is read: a signalled half is
            // refilled, or a finished one-shot closed.
            snd_ogg_stream_update(g_ogg_streams[i]);
            SoundCommandSlot& slot = g_sound_mailbox[i];
            u32 command = slot.command.load(std::memory_order_acquire);
            // Only commands 1 to 4 are acted on and cleared; an idle slot is skipped.
            if (command < SOUND_OPEN_AND_PLAY || command > SOUND_SET_PAN) continue;
            // A channel out of range runs nothing, but the command below is still cleared, so the
            // waiting poster returns.
            if (slot.channel < kSoundChannelCount) {
                OggStream& stream = g_ogg_streams[slot.channel];
                switch (command) {
                case SOUND_OPEN_AND_PLAY:
                    slot.result = static_cast<u32>(snd_ogg_stream_open_and_play(stream));
                    snd_ogg_stream_update(stream);
                    break;
                case SOUND_STOP: snd_ogg_stream_stop(stream); break;
                // arg[0] carries the signed value as u32; the cast restores it, for example -2,481
                // hundredths of a decibel.
                case SOUND_SET_VOLUME: snd_ogg_stream_set_volume(stream, static_cast<s32>(slot.arg[0])); break;
                case SOUND_SET_PAN: snd_ogg_stream_set_pan(stream, static_cast<s32>(slot.arg[0])); break;
                default: break;
                }
            }
            // Release store after the action and result: a poster that sees idle also sees result
            // and the stream's new state.
            slot.command.store(SOUND_IDLE, std::memory_order_release);
        }
        plat_sound_service_rest(any_stream_open() ? kStreamingRestMs : kIdleRestMs);
    }
    plat_sound_leave_service_thread();
}

int snd_start_worker() {
    // Nothrow, so an allocation failure yields null and start-up carries on without sound instead
    // of throwing.
    g_ogg_streams = new (std::nothrow) OggStream[kSoundChannelCount];
    if (g_ogg_streams == nullptr) return 0;
    for (SoundCommandSlot& slot : g_sound_mailbox) {
        slot.command.store(SOUND_IDLE, std::memory_order_relaxed);
        slot.channel = 0;
        std::fill_n(slot.arg, 4, 0u);
        slot.result = 0;
    }
    // Set before the thread starts; otherwise its first check could end it at once.
    g_sound_running.store(1, std::memory_order_release);
    g_sound_thread = plat_thread_start(snd_worker_thread);
    // When the thread fails the streams stay allocated; snd_startup deletes them.
    return g_sound_thread != nullptr ? 1 : 0;
}

void free_file(SoundFile& file) {
    // Only data the loader allocated is freed; the slot is then zeroed, so a second call does
    // nothing.
    if (file.data != nullptr && file.allocated != 0) std::free(file.data);
    file = SoundFile{};
}

// What distinguishes the play operations (see snd_play_channel).
struct PlayRoute {
    int channel;
    SoundFileSlot file;
    int type;
    // The system record's on switch; 0 skips the play altogether.
    const u8* on_switch;
    const u16* level;
    SoundFade* fade;  // null for voice
    u16* number;      // null for voice
    u8* loop_record;  // se1_loop or se0_loop, null otherwise
};

// Every play cancels the channel's fade. A quiet start opens the sound at the
// lowest level, for the fade-in started right after it, so it never begins loud.
void snd_play_channel(const PlayRoute& route, int number, int loop, bool quiet_start = false) {
    // Without sound or with the switch off, the sound already playing and its recorded number are
    // left as they are.
    if (!snd_available() || *route.on_switch == 0) return;
    // Stopping first keeps the worker from decoding out of the file data freed a few lines below.
    snd_stop_channel(route.channel);
    // The stream keeps a volume set while closed and applies it when it opens, so the new sound
    // starts at this level.
    snd_set_channel_volume(route.channel, snd_level_to_volume(quiet_start ? 0 : *route.level));
    if (route.fade != nullptr) route.fade->mode = SOUND_FADE_NONE;
    // Zeroed before the load, so a missing entry leaves the channel recorded as silent.
    if (route.number != nullptr) *route.number = 0;
    SoundFile& file = g_sound_files[route.file];
    free_file(file);
    file.data = arc_load_resource(route.type, number, &file.size, &file.allocated, nullptr);
    // Neither loose file nor archive has the entry: the slot is cleared and the channel stays
    // stopped.
    if (file.data == nullptr) {
        file = SoundFile{};
        return;
    }
    if (snd_start_channel(route.channel, file.data, file.size, loop) == 0) {
        // The entry is there but cannot be played: said; the channel stays silent.
        plat_printf("%s cannot be played: not an Ogg Vorbis stream, or its headers are damaged\n",
                    arc_entry_name(route.type, number).c_str());
    }
    // Recorded even when the start failed, as is the loop flag; numbers are stored as u16.
    if (route.number != nullptr) *route.number = static_cast<u16>(number);
    if (route.loop_record != nullptr) *route.loop_record = static_cast<u8>(loop);
}

void set_level(int channel, const SoundFade& fade, int level) {
    // Skipped while a fade runs: its step writes the volume every frame and a fade-in ends at the
    // level in the system record.
    if (!snd_available() || fade.mode != SOUND_FADE_NONE) return;
    snd_set_channel_volume(channel, snd_level_to_volume(level));
}

}  // namespace

bool snd_available() { return g_ogg_streams != nullptr; }

s32 snd_level_to_volume(int level) {
    level = std::clamp(level, 0, kSoundLevelMax);
    // Example: 127 gives 0, 64 gives 320,000 / 127 = 2,519 - 5,000 = -2,481, 0 gives -5,000; 200
    // clamps to 127.
    return level * 5000 / kSoundLevelMax - 5000;
}

int snd_startup() {
    // A device failure releases what was created and asks the player: cancel returns 2, OK returns
    // 0 and the run goes on without streams.
    if (snd_init_directsound(kPrimaryRate) == 0) {
        if (g_dsound) plat_sound_release();
        g_dsound = g_primary_buffer = false;
        PlatAnswer answer = plat_message_box(kNoSoundQuestion, "Sound", PlatButtons::ok_cancel, PlatIcon::question);
        return answer == PlatAnswer::cancel ? 2 : 0;
    }
    // A missing silence buffer is only logged; sound still starts.
    if (snd_create_silence_buffer(kPrimaryRate) == 0) plat_print("Not Init Sound! 4\n");
    if (snd_start_worker() == 0) {
        // Without a worker nothing may ever be posted: sound stays off for the run.
        g_sound_running.store(0, std::memory_order_release);
        delete[] g_ogg_streams;
        g_ogg_streams = nullptr;
        PlatAnswer answer =
            plat_message_box(kNoStreamsQuestion, "Sound", PlatButtons::ok_cancel, PlatIcon::question);
        // Cancel returns 4; OK goes on with sound off.
        return answer == PlatAnswer::cancel ? 4 : 0;
    }
    return 0;
}

void snd_shutdown() {
    // Stop the worker first: clear the flag, cut its rest short and join it before the streams it
    // updates are deleted.
    g_sound_running.store(0, std::memory_order_release);
    plat_sound_service_wake();
    if (g_sound_thread != nullptr) plat_thread_join(g_sound_thread);
    g_sound_thread = nullptr;
    delete[] g_ogg_streams;
    g_ogg_streams = nullptr;
    plat_sound_buffer_release(g_silence_buffer);
    g_silence_buffer = nullptr;
    if (g_dsound) plat_sound_release();
    g_dsound = g_primary_buffer = false;
    // Files go last: the streams that read from them are already gone.
    for (SoundFile& file : g_sound_files) free_file(file);
}

void snd_post_command(int channel, u32 command, u32 a1, u32 a2, u32 a3, u32 a4) {
    // Without sound or with a channel outside 0-5 the command is dropped.
    if (!snd_available() || channel < 0 || channel >= kSoundChannelCount) return;
    SoundCommandSlot& slot = g_sound_mailbox[channel];
    while (slot.command.load(std::memory_order_acquire) != SOUND_IDLE) plat_sleep_ms(0);
    slot.channel = static_cast<u32>(channel);
    slot.arg[0] = a1;
    slot.arg[1] = a2;
    slot.arg[2] = a3;
    slot.arg[3] = a4;
    slot.command.store(command, std::memory_order_release);
    // Waking ends the worker's rest at once; the wait that follows makes every post synchronous,
    // so the action has run and result is set on return.
    plat_sound_service_wake();
    while (slot.command.load(std::memory_order_acquire) != SOUND_IDLE) plat_sleep_ms(0);
}

int snd_start_channel(int channel, const void* data, u32 size, int loop) {
    if (!snd_available() || channel < 0 || channel >= kSoundChannelCount) return 0;
    OggStream& stream = g_ogg_streams[channel];
    // Always through the worker, even when the stream looks closed: a one-shot
    // that is ending there has then finished before attach replaces its buffers.
    snd_post_command(channel, SOUND_STOP, 0, 0, 0, 0);
    // Reset before attach, which sizes the staging as 16 halves.
    snd_ogg_stream_set_half_size(stream, kOggDefaultHalfSize);
    // Attach allocates the staging; on failure nothing is posted and 0 is returned.
    if (snd_ogg_stream_attach(stream, data, size, loop) == 0) return 0;
    // Cleared so the value read below is the worker's answer to this open.
    g_sound_mailbox[channel].result = 0;
    snd_post_command(channel, SOUND_OPEN_AND_PLAY, 0, 0, 0, 0);
    return static_cast<int>(g_sound_mailbox[channel].result);
}

void snd_stop_channel(int channel) {
    if (snd_is_channel_open(channel) != 0) snd_post_command(channel, SOUND_STOP, 0, 0, 0, 0);
}

void snd_set_channel_volume(int channel, s32 volume) {
    // Clamped to the platform's range; also posted to a closed stream, which keeps it for its next
    // open.
    volume = std::clamp(volume, plat_sound_volume_min, plat_sound_volume_max);
    snd_post_command(channel, SOUND_SET_VOLUME, static_cast<u32>(volume), 0, 0, 0);
}

void snd_set_channel_loop(int channel, int flag) {
    if (!snd_available() || channel < 0 || channel >= kSoundChannelCount) return;
    while (g_sound_mailbox[channel].command.load(std::memory_order_acquire) != SOUND_IDLE) plat_sleep_ms(0);
    // Not posted: after any pending command has run, the flag is written directly, and each decode
    // and update reads it.
    snd_ogg_stream_set_loop(g_ogg_streams[channel], flag);
}

int snd_is_channel_open(int channel) {
    if (!snd_available() || channel < 0 || channel >= kSoundChannelCount) return 0;
    // A one-shot counts as open until an update finds the play position past its last audio byte
    // and closes it.
    return snd_ogg_stream_is_open(g_ogg_streams[channel]);
}

namespace {

// The channels' routes: the BGM, each effect channel and the voice.
PlayRoute bgm_route() {
    // BGM records its number but not its loop flag.
    return {kSoundBgm, FILE_BGM, RESOURCE_BGM, &g_system_record.bgm_on, &g_system_record.bgm_volume,
            &g_bgm_fade, &g_game_state.bgm_no, nullptr};
}

PlayRoute voice_route() {
    return {kSoundVoice, FILE_VOICE, RESOURCE_VOICE, &g_system_record.voice_on, &g_system_record.voice_volume,
            nullptr, nullptr, nullptr};
}

PlayRoute se1_route() {
    return {kSoundSe1, FILE_SE1, RESOURCE_SE, &g_system_record.se_on, &g_system_record.se_volume,
            &g_se1_fade, &g_game_state.se1_no, &g_game_state.se1_loop};
}

PlayRoute se0_route() {
    return {kSoundSe0, FILE_SE0, RESOURCE_SE, &g_system_record.se_on, &g_system_record.se_volume,
            &g_se0_fade, &g_game_state.se0_no, &g_game_state.se0_loop};
}

}  // namespace

void snd_play_bgm(int number) { snd_play_channel(bgm_route(), number, 1); }
void snd_play_bgm_quiet(int number) { snd_play_channel(bgm_route(), number, 1, true); }
void snd_play_bgm_once(int number) { snd_play_channel(bgm_route(), number, 0); }
void snd_play_voice(int number) { snd_play_channel(voice_route(), number, 0); }
void snd_play_se1(int number, int loop) { snd_play_channel(se1_route(), number, loop); }
void snd_play_se1_quiet(int number, int loop) { snd_play_channel(se1_route(), number, loop, true); }
void snd_play_se0(int number, int loop) { snd_play_channel(se0_route(), number, loop); }
void snd_play_se0_quiet(int number, int loop) { snd_play_channel(se0_route(), number, loop, true); }

void snd_stop_bgm() {
    if (!snd_available()) return;
    snd_stop_channel(kSoundBgm);
    // Cleared only when sound is available; a fade-out's end also comes here.
    g_game_state.bgm_no = 0;
}

void snd_stop_voice() {
    // Without sound a stop does nothing, the mouth tracks' too: a mouth track
    // stops by itself at the end of its first round, since no voice plays.
    if (!snd_available()) return;
    snd_stop_channel(kSoundVoice);
    // The mouth tracks follow the voice, so they stop even when no voice played.
    for (int slot = 1; slot <= 3; ++slot) gfx_set_anim_track(slot, 1, -1, 0, 0);
}

void snd_stop_se1() {
    if (!snd_available()) return;
    snd_stop_channel(kSoundSe1);
    g_game_state.se1_no = 0;
}

void snd_stop_se0() {
    if (!snd_available()) return;
    snd_stop_channel(kSoundSe0);
    g_game_state.se0_no = 0;
}

void snd_set_bgm_level(int level) { set_level(kSoundBgm, g_bgm_fade, level); }
void snd_set_se1_level(int level) { set_level(kSoundSe1, g_se1_fade, level); }
void snd_set_se0_level(int level) { set_level(kSoundSe0, g_se0_fade, level); }
void snd_set_se1_loop(int flag) { snd_set_channel_loop(kSoundSe1, flag); }
void snd_set_se0_loop(int flag) { snd_set_channel_loop(kSoundSe0, flag); }
int snd_is_voice_playing() { return snd_is_channel_open(kSoundVoice); }
int snd_is_se1_playing() { return snd_is_channel_open(kSoundSe1); }
int snd_is_se0_playing() { return snd_is_channel_open(kSoundSe0); }

void snd_reset_channels_state() {
    // After shutdown sound stays unavailable until snd_startup runs again; the mailbox is then
    // emptied as at start.
    snd_shutdown();
    for (SoundCommandSlot& slot : g_sound_mailbox) {
        slot.command.store(SOUND_IDLE, std::memory_order_relaxed);
        slot.channel = 0;
        std::fill_n(slot.arg, 4, 0u);
        slot.result = 0;
    }
}
