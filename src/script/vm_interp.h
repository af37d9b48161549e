// The game thread and the interpreter over the script byte code.
#pragma once

#include <atomic>

#include "content/arc_loader.h"
#include "plat_types.h"

// Unit kinds: the first byte of every 4-byte unit.
enum : u8 {
    TOKEN_COMMAND = 0xA0,
    TOKEN_SELECTOR = 0xA1,
    TOKEN_SPEAKER_ROW = 0xA2,
    TOKEN_NAME_TEXT = 0xA8,
    TOKEN_NAME_END = 0xA9,
    TOKEN_MESSAGE_TEXT = 0xAA,
    TOKEN_MESSAGE_END = 0xAB,
    TOKEN_LABEL = 0xAC,
    TOKEN_IMMEDIATE = 0xAD,
    TOKEN_GAME_VAR = 0xAE,
    TOKEN_SYSTEM_VAR = 0xAF,
    TOKEN_OPERATOR_FIRST = 0xB0,
    TOKEN_OPERATOR_LAST = 0xBD,
};

constexpr int kOpcodeCount = 139;  // opcodes 0 to 138 have handlers

// The current script. The size is kept so that nothing reads past the buffer.
extern u8* g_script_code;
extern u32 g_script_size;
extern s32 g_script_owned;  // nonzero when the loader allocated g_script_code
extern ArcLoadFailure g_script_load_failure;  // why the last script asked for gave nothing

extern u8 g_restore_flag;       // a load happened: rebuild the screen after the current unit
extern u8 g_return_to_title;    // leave the interpreter after the current unit
extern u32 g_wait_counter;      // frames since vm_wait_frames began
extern s32 g_logo_shown;        // 1 once the opening logo was shown
extern u8 g_interp_stopped;     // 1 once a fatal stop holds the interpreter (nothing runs on)

void vm_game_thread();
void vm_reset_game();
void vm_reset_game_at(u16 script_no);
void vm_load_script(u16 script_no);
void vm_wait_frames(u32 count);
void vm_tick_frame_counters();
void vm_show_opening_logo();
// Runs units until a command asks to return to the title.
void vm_run_units();
// After a load (g_restore_flag set): the screen rebuilt from the record and
// faded in over fade_frames (10 after the title, 30 in the game).
void vm_rebuild_after_load(int fade_frames);
// Frees the script buffer (shutdown).
void vm_free_script();

// Prints text and stops the interpreter for good: frames go on being drawn
// until the player closes the window.
[[noreturn]] void vm_fatal_error(const char* text);
// printf-style vm_fatal_error for the engine's own diagnostics.
[[noreturn]] void vm_fatal_errorf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// True when count bytes from offset lie inside the current script.
inline bool vm_script_holds(u32 offset, u32 count) {
    return g_script_code != nullptr && offset <= g_script_size && count <= g_script_size - offset;
}
// Stops the interpreter unless count bytes from offset lie inside the current script.
void vm_require_script_bytes(u32 offset, u32 count);

// Length in bytes of a NUL-terminated Shift-JIS text (a byte >= 0x80 starts a 2-byte character).
int vm_sjis_length(const char* text);
// Copies n bytes and a terminating NUL (destination holds n + 1 bytes).
void vm_copy_text(char* destination, const char* source, int n);
