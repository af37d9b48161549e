// Particle weather effects: seeding, the three motions on their window timers,
// soft and hard stops, and the restart after a load.
//
// The sprite table has no lock of its own, so every start, tick and stop runs
// under the display lock, exclusive with the frame render. A tick that was
// already waiting for the lock when its effect stopped finds the effect's
// running flag clear and changes nothing. Timers are set and killed outside
// the lock (the window thread may be waiting for it in a tick), and the sheet
// is loaded outside it (a missing sheet shows a message box).
#include "gfx/gfx_particles.h"

#include <cmath>

#include "app/app_frame.h"
#include "app/app_window_timers.h"
#include "gfx/gfx_pictures.h"
#include "gfx/gfx_sprites.h"
#include "plat_thread.h"
#include "script/vm_game_state.h"
#include "gfx/gfx_run_state.h"

// Per run: filled by each start.
FallParticle g_fall_particles[2][kFallParticleCount];
SwayParticle g_sway_particles[2][kSwayParticleCount];
ArcParticle g_arc_particles[2][kSwayParticleCount];
u8 g_fall_particle_counts[2];
u8 g_sway_particle_counts[2];
std::atomic<s32> g_particle_stop_mode{0};

namespace {

enum Effect { EFFECT_A, EFFECT_B, EFFECT_C, EFFECT_COUNT };
constexpr u32 kTimerIds[EFFECT_COUNT] = {kParticleTimerA, kParticleTimerB, kParticleTimerC};
constexpr int kSoftStop = 2;

// Guarded by the display lock.
bool g_running[EFFECT_COUNT];

// Holds the display lock when there is one (tests may run without it).
class DisplayLock {
public:
    DisplayLock() : lock_(g_display_lock) {
        if (lock_ != nullptr) plat_lock_enter(lock_);
    }
    ~DisplayLock() {
        if (lock_ != nullptr) plat_lock_leave(lock_);
    }
    DisplayLock(const DisplayLock&) = delete;
    DisplayLock& operator=(const DisplayLock&) = delete;
private:
    PlatLock* lock_;
};

// Seconds since 1970 from the clock: the seed the effects start from. It is
// the count the clock gives in every time zone, so the weather's layout and the
// script's later random values do not shift with the machine's zone.
u32 seed_seconds() { return static_cast<u32>(plat_clock_seconds()); }

int r() { return plat_random15(); }
void reseed(u32 seed) { plat_random_seed(seed); }

bool soft_stopping() { return g_particle_stop_mode.load() == kSoftStop; }

// Layer sprites and sheet rows.
int sprite_of(int layer, int i) { return (layer == 0 ? kSpriteFirstParticle : kSpriteFirstRearParticle) + i; }
int source_x(int layer, int frame) { return (layer == 0 ? 0 : 48) + frame * kParticleSize; }

void place(int layer, int i, int x, int y, int frame, int sheet_row) {
    gfx_set_sprite(sprite_of(layer, i), x, y, kParticleSize, kParticleSize, kParticleSlot, source_x(layer, frame),
                   sheet_row * kParticleSize);
}

// Under the lock: the effect no longer runs; its sprites and the sheet go.
void clear_effect_locked(Effect effect) {
    g_running[effect] = false;
    for (int s = kSpriteFirstParticle; s < kSpriteFirstRearParticle; ++s) gfx_clear_sprite(s);
    for (int s = kSpriteFirstRearParticle; s < kSpriteCount; ++s) gfx_clear_sprite(s);
    gfx_release_picture_slot(kParticleSlot);
}

void stop_at_once(Effect effect) {
    app_kill_timer(kTimerIds[effect]);
    DisplayLock hold;
    clear_effect_locked(effect);
}

void stop(Effect effect, int mode) {
    if (mode == kParticlesSoftStop) {
        g_particle_stop_mode.store(kSoftStop);
        return;
    }
    stop_at_once(effect);
}

void seed_fall(bool from_above) {
    u32 seed = seed_seconds();
    for (int layer = 0; layer < 2; ++layer) {
        FallParticle* p = g_fall_particles[layer];
        reseed(seed);
        for (int i = 0; i < kFallParticleCount; ++i) p[i].frame = static_cast<u8>(r() % 3);
        reseed(seed);
        for (int i = 0; i < kFallParticleCount; ++i) p[i].speed = static_cast<s8>(r() % 3 + 1);
        reseed(seed);
        for (int i = 0; i < kFallParticleCount; ++i) p[i].x = static_cast<s16>(r() % 640);
        if (layer == 0) g_fall_particle_counts[0] = kFallParticleCount;
        // Layer 2 starts 50 px higher than layer 1.
        int top = (from_above ? -480 : 0) - (layer == 0 ? 0 : 50);
        reseed(seed);
        for (int i = 0; i < kFallParticleCount; ++i) {
            p[i].active = 1;
            p[i].y = static_cast<s16>(r() % 480 + top);
        }
    }
    g_fall_particle_counts[1] = kFallParticleCount;
}

// The frame and its step: +1 from frame 0, else -1.
template <typename Particle>
void seed_frames(Particle* p) {
    for (int i = 0; i < kSwayParticleCount; ++i) {
        p[i].frame = static_cast<u8>(r() % 3);
        p[i].frame_step = p[i].frame == 0 ? 1 : -1;
    }
}

void seed_sway(bool from_above) {
    u32 seed = seed_seconds();
    for (int layer = 0; layer < 2; ++layer) {
        SwayParticle* p = g_sway_particles[layer];
        u32 k = layer == 0 ? 0 : 7;
        reseed(seed + k + 1);
        seed_frames(p);
        reseed(seed + k + 2);
        for (int i = 0; i < kSwayParticleCount; ++i) p[i].x = static_cast<s16>(r() % 640);
        reseed(seed + k + 3);
        for (int i = 0; i < kSwayParticleCount; ++i) p[i].y = static_cast<s16>(r() % 480 - (from_above ? 480 : 0));
        reseed(seed + k + 4);
        for (int i = 0; i < kSwayParticleCount; ++i) p[i].sway_step = static_cast<s8>(r() % 3 + 1);
        reseed(seed + k + 5);
        for (int i = 0; i < kSwayParticleCount; ++i) p[i].speed = static_cast<s8>(r() % 3 + 1);
        reseed(seed + k + 7);
        for (int i = 0; i < kSwayParticleCount; ++i) p[i].amplitude = static_cast<s8>(r() % 10 + (layer == 0 ? 10 : 20));
        for (int i = 0; i < kSwayParticleCount; ++i) {
            p[i].active = 1;
            p[i].sway_offset = 0;
        }
    }
    g_sway_particle_counts[0] = g_sway_particle_counts[1] = kSwayParticleCount;
}

void seed_arcs(bool from_above) {
    u32 seed = seed_seconds();
    for (int layer = 0; layer < 2; ++layer) {
        ArcParticle* p = g_arc_particles[layer];
        u32 k = layer == 0 ? 0 : 6;
        reseed(seed + k + 1);
        seed_frames(p);
        reseed(seed + k + 2);
        for (int i = 0; i < kSwayParticleCount; ++i) p[i].cx = static_cast<float>(r() % 640);
        reseed(seed + k + 3);
        for (int i = 0; i < kSwayParticleCount; ++i)
            p[i].cy = static_cast<float>(r() % 480) - (from_above ? 480.0f : 0.0f);
        reseed(seed + k + 4);
        for (int i = 0; i < kSwayParticleCount; ++i) {
            bool even = r() % 2 == 0;
            int step = r() % 3 + 5;
            p[i].angle_deg = static_cast<s16>(even ? 90 : 270);
            p[i].angle_step = static_cast<s16>(even ? step : -step);
        }
        reseed(seed + k + 5);
        for (int i = 0; i < kSwayParticleCount; ++i) p[i].rx = static_cast<u8>(r() % 10 + 45);
        reseed(seed + k + 6);
        for (int i = 0; i < kSwayParticleCount; ++i) p[i].ry = static_cast<u8>(r() % 10 + 20);
        for (int i = 0; i < kSwayParticleCount; ++i) p[i].active = 1;
    }
    g_sway_particle_counts[0] = g_sway_particle_counts[1] = kSwayParticleCount;
}

void start(Effect effect, int mode, PlatTimerProc tick) {
    bool from_above = mode == kParticlesFromAbove;
    {
        DisplayLock hold;
        if (effect == EFFECT_A) seed_fall(from_above);
        if (effect == EFFECT_B) seed_sway(from_above);
        if (effect == EFFECT_C) seed_arcs(from_above);
        g_particle_stop_mode.store(0);
        g_running[effect] = true;
    }
    gfx_load_picture(kParticleSlot, kParticleSheet);
    app_set_timer(kTimerIds[effect], kParticleTickMs, tick);
}

// A particle below the screen comes back at the top, or goes out in a soft stop;
// in a soft stop one still above the screen goes out too.
template <typename Recycle>
void leave_or_recycle(u8& active, bool below, bool above, u8& count, Recycle recycle) {
    if (below) {
        if (soft_stopping()) {
            active = 0;
            --count;
        } else {
            recycle();
        }
    }
    if (above && soft_stopping() && active != 0) {
        active = 0;
        --count;
    }
}

// Frames 0, 1, 2, 1, 0, ...
template <typename Particle>
void step_frame_back_and_forth(Particle& p) {
    p.frame = static_cast<u8>(p.frame + p.frame_step);
    if (static_cast<s8>(p.frame) >= 2 || static_cast<s8>(p.frame) <= 0) p.frame_step = static_cast<s8>(-p.frame_step);
}

void tick_fall_particle(int layer, int i) {
    FallParticle& p = g_fall_particles[layer][i];
    if (p.active != 1) return;
    p.y = static_cast<s16>(p.y + p.speed);
    leave_or_recycle(p.active, p.y > 480, p.y < -16, g_fall_particle_counts[layer], [&p] { p.y = -20; });
    p.frame = static_cast<u8>(p.frame >= 2 ? 0 : p.frame + 1);
    place(layer, i, p.x, p.y, p.frame, 0);
}

void tick_sway_particle(int layer, int i) {
    SwayParticle& p = g_sway_particles[layer][i];
    if (p.active != 1) return;
    p.x = static_cast<s16>(p.x + p.sway_step);
    p.sway_offset = static_cast<s8>(p.sway_offset + p.sway_step);
    if (!(-p.amplitude < p.sway_offset && p.sway_offset < p.amplitude)) p.sway_step = static_cast<s8>(-p.sway_step);
    p.y = static_cast<s16>(p.y + p.speed);
    leave_or_recycle(p.active, p.y > 480, p.y < -16, g_sway_particle_counts[layer], [&p] { p.y = -20; });
    step_frame_back_and_forth(p);
    place(layer, i, p.x, p.y, p.frame, 1);
}

void tick_arc_particle(int layer, int i) {
    ArcParticle& p = g_arc_particles[layer][i];
    if (p.active != 1) return;
    p.angle_deg = static_cast<s16>(p.angle_deg + p.angle_step);
    if (p.angle_deg >= 180 && p.angle_step > 0) {
        p.angle_deg = 270;
        p.angle_step = static_cast<s16>(-p.angle_step);
        p.cx += p.rx;
        p.cy += p.ry;
    }
    if (p.angle_deg <= 180 && p.angle_step < 0) {
        p.angle_deg = 90;
        p.angle_step = static_cast<s16>(-p.angle_step);
        p.cx -= p.rx;
        p.cy += p.ry;
    }
    double a = p.angle_deg * 3.141592 / 180;
    double x = p.cx + std::sin(a) * p.rx;
    double y = p.cy - std::cos(a) * p.ry;
    leave_or_recycle(p.active, y > 480.0, y < -16.0, g_sway_particle_counts[layer], [&p] { p.cy = -20.0f; });
    step_frame_back_and_forth(p);
    place(layer, i, static_cast<int>(x), static_cast<int>(y), p.frame, 1);
}

// One tick of an effect; at the end of a soft stop the effect stops itself
// (under the same lock, so no start can slip in between).
void tick(Effect effect, int count, void (*tick_particle)(int, int), const u8* counts) {
    DisplayLock hold;
    if (!g_running[effect]) return;
    for (int i = 0; i < count; ++i) {
        tick_particle(0, i);
        tick_particle(1, i);
    }
    if (soft_stopping() && counts[0] == 0 && counts[1] == 0) {
        app_kill_timer(kTimerIds[effect]);
        clear_effect_locked(effect);
    }
}

}  // namespace

void gfx_start_particles_a(int mode) { start(EFFECT_A, mode, gfx_tick_particles_a); }
void gfx_start_particles_b(int mode) { start(EFFECT_B, mode, gfx_tick_particles_b); }
void gfx_start_particles_c(int mode) { start(EFFECT_C, mode, gfx_tick_particles_c); }
void gfx_stop_particles_a(int mode) { stop(EFFECT_A, mode); }
void gfx_stop_particles_b(int mode) { stop(EFFECT_B, mode); }
void gfx_stop_particles_c(int mode) { stop(EFFECT_C, mode); }

void gfx_stop_all_particles() {
    gfx_stop_particles_a(kParticlesSpread);
    gfx_stop_particles_b(kParticlesSpread);
    gfx_stop_particles_c(kParticlesSpread);
}

void gfx_restore_particles() {
    gfx_stop_all_particles();
    switch (g_game_state.particle_kind) {
        case 1: gfx_start_particles_a(kParticlesSpread); break;
        case 2: gfx_start_particles_a(kParticlesFromAbove); break;
        case 3: gfx_start_particles_b(kParticlesSpread); break;
        case 4: gfx_start_particles_b(kParticlesFromAbove); break;
        case 5: gfx_start_particles_c(kParticlesSpread); break;
        case 6: gfx_start_particles_c(kParticlesFromAbove); break;
        default: break;
    }
}

bool gfx_particles_running(int effect) {
    if (effect < 0 || effect >= EFFECT_COUNT) return false;
    DisplayLock hold;
    return g_running[effect];
}

void gfx_tick_particles_a(u32) { tick(EFFECT_A, kFallParticleCount, tick_fall_particle, g_fall_particle_counts); }
void gfx_tick_particles_b(u32) { tick(EFFECT_B, kSwayParticleCount, tick_sway_particle, g_sway_particle_counts); }
void gfx_tick_particles_c(u32) { tick(EFFECT_C, kSwayParticleCount, tick_arc_particle, g_sway_particle_counts); }

void gfx_reset_particles_state() { reset_to_first_start(g_running); }
