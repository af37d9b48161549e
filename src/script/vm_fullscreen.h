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
// The record as a load of it resumes: one saved on a page takes the page's
// own script, call depth and choice count. Judged by the record check.
void vm_fs_resume_state(GameState& state);
// vm_fs_resume_state on the live record, before the rebuild after a load.
void vm_fs_prepare_restore();
