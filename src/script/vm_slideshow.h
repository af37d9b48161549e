// The closing slideshow: twelve pictures over BGM 17, changed every 20 s by
// window timer 5 while the game thread waits for a click or the end.
#pragma once

#include <atomic>

#include "plat_types.h"

constexpr int kSlideshowPictureCount = 12;
constexpr u32 kSlideshowTimer = 5;
constexpr u32 kSlideshowPeriodMs = 20000;
constexpr int kSlideshowBgm = 17;

extern const s32 g_slideshow_pictures[kSlideshowPictureCount];  // 30200-30211
// Per show: shared between the game thread and the timer procedure.
extern std::atomic<s32> g_slideshow_index;  // the next picture to show
extern std::atomic<u8> g_slideshow_busy;    // 1 while the timer procedure runs
extern std::atomic<u8> g_slideshow_stop;    // 1 once the show is to end

// The timer procedure (window thread, every 20 s while timer 5 runs).
void vm_slideshow_timer_proc(u32 timer_id);
