// Full-screen text mode: pages of text over a dark backdrop, and the wait
// where the player reads them.
#pragma once

#include "plat_types.h"
#include "script/vm_game_state.h"

// 1 from the begin or page command until the end command or the end of a wait.
extern u8 g_fs_page_open;
// The full-screen wait's own skip hold: while 1, Ctrl held does not advance
// and the skip path is not taken. Kept from one wait to the next.
extern u8 g_fs_skip_hold;

constexpr int kFsTextX = 34;
constexpr int kFsTextTop = 76;   // a page's text starts at g_fs_text_y + 76
constexpr int kFsTextWidth = 546;
constexpr int kFsLinePitch = 30;
constexpr int kFsBackdropSprite = 604;
constexpr int kFsModeMarkSprite = 605;
constexpr int kFsWaitIconSprite = 603;

// is_message: 0 for a name unit, 1 for a message unit; GameState.pc at the text run.
void vm_show_fullscreen_text(int is_message);
// The full-screen wait (opcode 119) once its operand is read.
void vm_fs_wait(int icon);
// Records where the page began (its script, call depth and choice count) beside restore_pc.
void vm_fs_mark_page_start();
// The script a load of this record resumes in: the page's own in full-screen mode.
u16 vm_fs_resume_script(const GameState& state);
// Before the rebuild after a load: a game saved on a page resumes in the
// page's own script with the call depth the page began at.
void vm_fs_prepare_restore();
