// The music and sound-effect commands: play, fade, stop and wait, with the
// skip rules (Ctrl held or skip mode) and the loop selector of the effects.
#include "app/app_frame.h"
#include "app/app_system_file.h"
#include "audio/snd_channels.h"
#include "audio/snd_fades.h"
#include "input/inp_keys.h"
#include "script/vm_commands.h"
#include "script/vm_message.h"
#include "script/vm_operand.h"

namespace {

bool skipping() { return (g_input_held & INP_CTRL) != 0 || g_skip_mode != 0; }
bool wait_broken_off() { return (g_input_pressed & INP_ENTER) != 0 || skipping(); }

// Fade durations are unsigned 16-bit milliseconds; 0 frames means no fade.
int fade_frames(u32 packed) { return static_cast<u16>(vm_operand_value(packed)) * 60 / 1000; }

// The optional duration: -1 when none follows.
int optional_fade_frames() { return vm_value_follows() ? fade_frames(vm_fetch_operand()) : -1; }

// The loop flag from the optional selector: absent or 2 plays once.
int optional_loop_flag() {
    if (!vm_selector_follows()) return 0;
    s16 selector = vm_operand_value(vm_fetch_operand());
    return selector == 2 ? 0 : selector;
}

bool effects_cut() { return skipping() && g_system_record.se_cut_on_skip != 0; }

// What tells the two sound-effect channels apart.
struct EffectChannel {
    void (*play)(int number, int loop);
    void (*play_quiet)(int number, int loop);
    void (*fade)(int frames, int direction);
    void (*stop)();
    void (*set_loop)(int flag);
    int (*is_playing)();
};
constexpr EffectChannel kSe1{snd_play_se1, snd_play_se1_quiet, snd_fade_se1, snd_stop_se1, snd_set_se1_loop,
                             snd_is_se1_playing};
constexpr EffectChannel kSe0{snd_play_se0, snd_play_se0_quiet, snd_fade_se0, snd_stop_se0, snd_set_se0_loop,
                             snd_is_se0_playing};

void effect_play(const EffectChannel& channel) {
    int number = vm_operand_value(vm_fetch_operand());
    int loop = optional_loop_flag();
    if (effects_cut()) return;
    channel.play(number, loop);
}

// The play cancels any fade, so the fade-in starts right after it; the sound is
// opened at the fade's start level so that it never begins at full volume.
void effect_fade_in(const EffectChannel& channel) {
    int number = vm_operand_value(vm_fetch_operand());
    int frames = fade_frames(vm_fetch_operand());
    int loop = optional_loop_flag();
    if (effects_cut()) return;
    if (frames <= 0) {
        channel.play(number, loop);
        return;
    }
    channel.play_quiet(number, loop);
    channel.fade(frames, 1);
}

void effect_fade_out(const EffectChannel& channel) {
    int frames = optional_fade_frames();
    if (frames > 0) {
        channel.fade(frames, 0);
    } else {
        channel.stop();
    }
}

// A looping effect is let run to the end of its pass.
void effect_wait(const EffectChannel& channel) {
    channel.set_loop(0);
    app_frame_step();
    while (channel.is_playing() != 0 && !wait_broken_off()) app_frame_step();
    channel.stop();
}

}  // namespace

void cmd_bgm() { snd_play_bgm(vm_operand_value(vm_fetch_operand())); }

void cmd_bgm_fadein() {
    int number = vm_operand_value(vm_fetch_operand());
    int frames = optional_fade_frames();
    if (frames <= 0 || skipping()) {
        snd_play_bgm(number);
        return;
    }
    snd_play_bgm_quiet(number);
    snd_fade_bgm(frames, 1);
}

void cmd_bgm_stop() {
    int frames = optional_fade_frames();
    if (frames > 0 && !skipping()) {
        snd_fade_bgm(frames, 0);
    } else {
        snd_stop_bgm();
    }
}

void cmd_se1() { effect_play(kSe1); }
void cmd_se0() { effect_play(kSe0); }
void cmd_se1_fadein() { effect_fade_in(kSe1); }
void cmd_se0_fadein() { effect_fade_in(kSe0); }
void cmd_se1_fadeout() { effect_fade_out(kSe1); }
void cmd_se0_fadeout() { effect_fade_out(kSe0); }
void cmd_se1_stop() { snd_stop_se1(); }
void cmd_se0_stop() { snd_stop_se0(); }

void cmd_se_stop_all() {
    snd_stop_se1();
    snd_stop_se0();
}

void cmd_se1_wait() { effect_wait(kSe1); }
void cmd_se0_wait() { effect_wait(kSe0); }

void cmd_se_wait_both() {
    snd_set_se1_loop(0);
    snd_set_se0_loop(0);
    for (;;) {
        app_frame_step();
        bool se1 = snd_is_se1_playing() != 0;
        bool se0 = snd_is_se0_playing() != 0;
        if (!se1 && !se0) break;
        if (!se1) {
            snd_stop_se1();
        } else if (!se0) {
            snd_stop_se0();
        }
        if (wait_broken_off()) break;
    }
    snd_stop_se1();
    snd_stop_se0();
}
