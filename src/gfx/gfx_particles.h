// Particle weather effects on their window timers: A a straight fall, B a
// swaying fall, C a zig-zag fall along quarter arcs. Each has two layers:
// layer 1 on sprites 655 + i (in front of the characters), layer 2 on
// sprites 760 + i (behind them), cut as 16x16 cells from the sheet in slot 14.
#pragma once

#include <atomic>

#include "plat_types.h"

constexpr int kParticleSlot = 14;
constexpr int kParticleSheet = 30070;
constexpr int kParticleSize = 16;
constexpr int kFallParticleCount = 100;  // effect A, per layer
constexpr int kSwayParticleCount = 30;   // effects B and C, per layer
constexpr u32 kParticleTimerA = 2;
constexpr u32 kParticleTimerB = 3;
constexpr u32 kParticleTimerC = 4;
constexpr u32 kParticleTickMs = 100;

// Mode values of the starts and stops.
constexpr int kParticlesSpread = 238;    // start spread over the screen; stop at once
constexpr int kParticlesFromAbove = 239; // start one screen height above
constexpr int kParticlesSoftStop = 240;  // let the particles leave the screen

struct FallParticle {
    u8 active;
    u8 frame;   // 0-2
    s16 x, y;   // top-left corner on screen
    s8 speed;   // pixels per tick, 1-3
};

struct SwayParticle {
    u8 active;
    u8 frame;        // 0-2
    s8 frame_step;   // +1 or -1
    s16 x, y;
    s8 sway_step;    // horizontal pixels per tick, size 1-3
    s8 speed;        // pixels per tick, 1-3
    s8 sway_offset;  // sum of the horizontal moves
    s8 amplitude;    // sway limit: 10-19 layer 1, 20-29 layer 2
};

struct ArcParticle {
    u8 active;
    u8 frame;
    s8 frame_step;
    float cx, cy;    // centre of the current arc
    s16 angle_deg;   // 90-270
    s16 angle_step;  // degrees per tick, size 5-7
    u8 rx;           // 45-54
    u8 ry;           // 20-29
};

// Per run; written under the display lock by the starts, the ticks and the stops.
extern FallParticle g_fall_particles[2][kFallParticleCount];
extern SwayParticle g_sway_particles[2][kSwayParticleCount];
extern ArcParticle g_arc_particles[2][kSwayParticleCount];
extern u8 g_fall_particle_counts[2];  // live particles of effect A per layer
extern u8 g_sway_particle_counts[2];  // live particles of effect B or C per layer
extern std::atomic<s32> g_particle_stop_mode;  // 0 running, 2 soft stop requested

void gfx_start_particles_a(int mode);
void gfx_start_particles_b(int mode);
void gfx_start_particles_c(int mode);
void gfx_stop_particles_a(int mode);
void gfx_stop_particles_b(int mode);
void gfx_stop_particles_c(int mode);
void gfx_stop_all_particles();  // stops A, B and C at once
void gfx_restore_particles();   // restarts the effect named by GameState.particle_kind
// True while the effect (0 A, 1 B, 2 C) runs.
bool gfx_particles_running(int effect);

// Timer procedures (window thread, every 100 ms).
void gfx_tick_particles_a(u32 timer_id);
void gfx_tick_particles_b(u32 timer_id);
void gfx_tick_particles_c(u32 timer_id);
