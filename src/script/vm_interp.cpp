// The game thread's body and the interpreter loop over script units.
#include "script/vm_interp.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/app_frame.h"
#include "app/app_main.h"
#include "content/arc_loader.h"
#include "app/app_system_file.h"
#include "input/inp_keys.h"
#include "audio/snd_channels.h"
#include "gfx/gfx_pictures.h"
#include "gfx/gfx_sprites.h"
#include "gfx/txt_glyph_cache.h"
#include "plat_log.h"
#include "plat_thread.h"
#include "script/vm_command_table.h"
#include "script/vm_fullscreen.h"
#include "script/vm_game_state.h"
#include "script/vm_message.h"
#include "script/vm_restore.h"
#include "script/vm_scene_filter.h"
#include "ui/ui_history.h"
#include "ui/ui_title.h"

// --- per run: the script buffer and the interpreter's flags ---
u8* g_script_code = nullptr;
u32 g_script_size = 0;
s32 g_script_owned = 0;
ArcLoadFailure g_script_load_failure = ArcLoadFailure::none;
u8 g_restore_flag = 0;
u8 g_return_to_title = 0;
u32 g_wait_counter = 0;
s32 g_logo_shown = 0;
u8 g_interp_stopped = 0;

namespace {

// "コードエラー\n": an opcode without a command.
constexpr char kCodeErrorText[] = "\x83\x52\x81\x5b\x83\x68\x83\x47\x83\x89\x81\x5b\n";

constexpr int kSystemPictureSlots[] = {10, 11, 12};
constexpr int kSystemPictures[] = {30001, 30002, 30003};
constexpr int kLogoPicture = 30010;
constexpr int kLogoSlot = 4;
constexpr int kLogoSprite = 654;
constexpr int kLogoHoldFrames = 180;
constexpr u8 kOpcodeChoice = 43;
// Far more units than any scene runs between two waits.
constexpr u32 kUnitsPerQuitCheck = 4096;

u16 read_u16(const u8* p) { return static_cast<u16>(p[0] | p[1] << 8); }

// After a rebuild in window mode the restored unit clears the flag itself,
// but only a message unit or the choice command does so.
bool restore_point_clears_flag() {
    u32 at = g_game_state.restore_pc;
    if (!vm_script_holds(at, 4)) return false;
    const u8* unit = g_script_code + at;
    return unit[0] == TOKEN_MESSAGE_TEXT || (unit[0] == TOKEN_COMMAND && unit[1] == kOpcodeChoice);
}

void run_command(u32 start) {
    const u8* unit = g_script_code + start;
    u8 opcode = unit[1];
    if (g_game_state.choice_count < kChoiceSlots) g_game_state.choice_id[g_game_state.choice_count] = read_u16(unit + 2);
    g_game_state.pc = start + 4;
    if (opcode >= kOpcodeCount) vm_fatal_error(kCodeErrorText);
    g_opcode_table[opcode].handler();
}

// Runs the top-level unit at GameState.pc, passing over anything that is not one.
void run_one_unit() {
    u32 start = g_game_state.pc;
    for (;;) {
        vm_require_script_bytes(start, 4);
        u8 kind = g_script_code[start];
        if (kind == TOKEN_COMMAND || kind == TOKEN_NAME_TEXT || kind == TOKEN_MESSAGE_TEXT) break;
        start += 4;
        g_game_state.pc = start;
    }
    if (g_game_state.fs_mode == 0) g_game_state.restore_pc = start;
    const u8* unit = g_script_code + start;
    switch (unit[0]) {
        case TOKEN_COMMAND:
            run_command(start);
            break;
        case TOKEN_NAME_TEXT:
            g_game_state.pc = start + 4;
            if (g_game_state.fs_mode == 1) vm_show_fullscreen_text(0);
            else vm_show_name();
            break;
        default:  // TOKEN_MESSAGE_TEXT
            g_game_state.message_id = read_u16(unit + 2);
            g_game_state.pc = start + 4;
            if (g_game_state.fs_mode == 1) vm_show_fullscreen_text(1);
            else vm_show_message();
            break;
    }
}

void return_to_title() {
    gfx_clear_all_sprites();
    snd_stop_voice();
    snd_stop_se1();
    snd_stop_bgm();
    app_write_system_file();
    for (int slot = 1; slot <= 8; ++slot) gfx_release_picture_slot(slot);
    app_frame_step();
    app_frame_step();
    g_return_to_title = 0;
}

void game_thread_body() {
    ui_load_system_data();
    for (int i = 0; i < 3; ++i) gfx_load_picture(kSystemPictureSlots[i], kSystemPictures[i]);
    bool first_pass = true;
    for (;;) {
        vm_reset_game();
        if (g_logo_shown == 0) {
            g_logo_shown = 1;
            vm_show_opening_logo();
        }
        // A blocking wait, not sleeps: on the headless backend the game thread's
        // sleeps move the virtual clock, and the story's start would then hang
        // on how long the glyph-cache build took in real time.
        g_font_ready.wait(0, std::memory_order_acquire);
        if (first_pass) txt_create_glyph_textures();
        first_pass = false;
        ui_run_title_loop();
        if (g_restore_flag == 1) vm_rebuild_after_load(10);
        vm_run_units();
        return_to_title();
    }
}

}  // namespace

void vm_require_script_bytes(u32 offset, u32 count) {
    if (g_script_code == nullptr)
        vm_fatal_errorf("script %u: the script entry %s\n", g_game_state.script_no,
                        arc_load_failure_words(g_script_load_failure));
    if (!vm_script_holds(offset, count))
        vm_fatal_errorf("script %u: position %u is outside the script (%u bytes)\n", g_game_state.script_no, offset,
                        g_script_size);
}

void vm_rebuild_after_load(int fade_frames) {
    vm_fs_prepare_restore();
    vm_restore_screen();
    gfx_fade_in_from_black(fade_frames);
    if (g_game_state.fs_mode == 1 || !restore_point_clears_flag()) g_restore_flag = 0;
}

void vm_run_units() {
    u32 units = 0;  // since the last frame step
    u32 frame = g_frame_count;
    while (g_return_to_title != 1) {
        run_one_unit();
        if (g_frame_count != frame) {
            frame = g_frame_count;
            units = 0;
        }
        if (g_restore_flag == 1) vm_rebuild_after_load(30);
        // A script that loops without ever waiting steps no frame, and the
        // frame step is where a confirmed quit ends the game thread: the
        // window thread would wait for it for ever. Every so many units the
        // quit is honoured here too (and the platform hears of the stretch,
        // so a run limited in frames ends too).
        if (++units % kUnitsPerQuitCheck == 0) {
            plat_clock_thread_busy();
            if (g_quit_requested != 0) throw VmThreadExit{};
        }
    }
}

void vm_game_thread() {
    plat_set_clock_thread();
    try {
        game_thread_body();
    } catch (const VmThreadExit&) {
        // Quitting was confirmed: the frame step ends the thread here.
    }
}

void vm_reset_game_at(u16 script_no) {
    std::memset(&g_game_state, 0, sizeof g_game_state);
    g_interp_stopped = 0;  // a fatal stop holds the game it stopped, not the next
    vm_load_script(script_no);
    ui_clear_line_history();
    g_rollback_count = 0;
    g_skip_mode = 0;
    g_auto_mode = 0;
    g_colour_filter = 0;
}

void vm_reset_game() { vm_reset_game_at(1); }

void vm_free_script() {
    if (g_script_owned != 0 && g_script_code != nullptr) std::free(g_script_code);
    g_script_code = nullptr;
    g_script_size = 0;
}

void vm_load_script(u16 script_no) {
    g_game_state.script_no = script_no;
    vm_free_script();
    g_script_code = static_cast<u8*>(
        arc_load_resource(RESOURCE_SCRIPT, script_no, &g_script_size, &g_script_owned, nullptr, &g_script_load_failure));
    if (g_script_code == nullptr) g_script_size = 0;
}

void vm_wait_frames(u32 count) {
    g_wait_counter = 0;
    while (count > g_wait_counter) app_frame_step();
}

void vm_tick_frame_counters() { ++g_wait_counter; }

void vm_show_opening_logo() {
    gfx_load_picture(kLogoSlot, kLogoPicture);
    gfx_set_sprite(kLogoSprite, 0, 0, 640, 480, kLogoSlot, 0, 0);
    gfx_start_grey_ramp(kLogoSprite, 500, 0, 255);
    gfx_wait_sprite_effect(kLogoSprite);
    for (int frame = 0; frame < kLogoHoldFrames; ++frame) {
        app_frame_step();
        if ((g_input_pressed & INP_ENTER) != 0) break;
    }
    gfx_start_grey_ramp(kLogoSprite, 500, 255, 0);
    gfx_wait_sprite_effect(kLogoSprite);
    gfx_clear_sprite(kLogoSprite);
    gfx_release_picture_slot(kLogoSlot);
    snd_stop_voice();
    vm_wait_frames(60);
}

void vm_fatal_error(const char* text) {
    plat_print(text);
    g_interp_stopped = 1;
    for (;;) app_frame_step();
}

void vm_fatal_errorf(const char* format, ...) {
    char buffer[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    vm_fatal_error(buffer);
}
