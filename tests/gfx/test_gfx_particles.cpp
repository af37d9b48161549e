// The particle weather effects on a fake timer service: seeding, the three
// motions, soft and hard stops, the restart after a load, stale ticks, and
// ticks on another thread against the frame render.
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/app_window_timers.h"
#include "gfx/gfx_particles.h"
#include "gfx_scene_fixture.h"
#include "plat_file.h"
#include "support/temp_folder.h"
#include "vt_particle_sheet.h"

namespace fs = std::filesystem;

namespace {

// The timers the effects set, by id.
std::map<u32, PlatTimerProc> g_fake_timers;
std::map<u32, u32> g_fake_periods;
void fake_set(u32 id, u32 period, PlatTimerProc proc) {
    g_fake_timers[id] = proc;
    g_fake_periods[id] = period;
}
void fake_kill(u32 id) { g_fake_timers.erase(id); }
constexpr AppTimerService kFakeTimers{fake_set, fake_kill};

class Particles : public GfxScene {
protected:
    void SetUp() override {
        GfxScene::SetUp();
        folder_ = fresh_temp_folder("vt_particles");
        fs::create_directories(folder_ / "data/VIS");
        std::vector<u8> sheet = vt_tools::encode_tx(vt_tools::particle_sheet_image(), 4);
        ASSERT_TRUE(plat_write_all((folder_ / "data/VIS/VIS30070.TM2").string(), sheet.data(), sheet.size()));
        plat_set_game_folder(folder_.string());
        g_fake_timers.clear();
        app_use_timer_service(&kFakeTimers);
        g_game_state = GameState{};
    }
    void TearDown() override {
        gfx_stop_all_particles();
        plat_set_game_folder("");
        GfxScene::TearDown();
    }
    static bool tick(u32 id) {
        auto it = g_fake_timers.find(id);
        if (it == g_fake_timers.end()) return false;
        it->second(id);
        return true;
    }
    static int active_particle_sprites() {
        int n = 0;
        for (int s = kSpriteFirstParticle; s < kSpriteCount; ++s) n += g_sprites[s].active;
        return n;
    }
    static bool sheet_loaded() {
        const PictureSlot& slot = g_picture_slots[kParticleSlot];
        return slot.shown.cols != 0 || slot.pending.cols != 0;
    }
    fs::path folder_;
};

struct EffectCase {
    const char* name;
    void (*start)(int);
    void (*stop)(int);
    u32 timer;
    int count;  // particles per layer
    int sheet_row;
    PlatTimerProc tick;
};
const EffectCase kEffects[] = {
    {"A", gfx_start_particles_a, gfx_stop_particles_a, kParticleTimerA, kFallParticleCount, 0, gfx_tick_particles_a},
    {"B", gfx_start_particles_b, gfx_stop_particles_b, kParticleTimerB, kSwayParticleCount, 1, gfx_tick_particles_b},
    {"C", gfx_start_particles_c, gfx_stop_particles_c, kParticleTimerC, kSwayParticleCount, 1, gfx_tick_particles_c},
};

TEST_F(Particles, EachEffectTicksBothLayersAndStopsAtOnce) {
    for (const EffectCase& e : kEffects) {
        SCOPED_TRACE(e.name);
        e.start(kParticlesSpread);
        ASSERT_EQ(g_fake_timers.count(e.timer), 1u);
        EXPECT_EQ(g_fake_periods[e.timer], kParticleTickMs);
        EXPECT_TRUE(sheet_loaded());
        ASSERT_TRUE(tick(e.timer));
        EXPECT_EQ(active_particle_sprites(), 2 * e.count);
        for (int layer = 0; layer < 2; ++layer) {
            const Sprite& s = g_sprites[(layer == 0 ? kSpriteFirstParticle : kSpriteFirstRearParticle) + 1];
            EXPECT_EQ(s.picture_slot, kParticleSlot);
            EXPECT_EQ(s.w, 16);
            EXPECT_EQ(s.h, 16);
            EXPECT_EQ(s.src_y, 16 * e.sheet_row);
            EXPECT_GE(s.src_x, layer * 48);
            EXPECT_LT(s.src_x, layer * 48 + 48);
        }
        e.stop(kParticlesSpread);
        EXPECT_EQ(g_fake_timers.count(e.timer), 0u);
        EXPECT_EQ(active_particle_sprites(), 0);
        EXPECT_FALSE(sheet_loaded());
        // A tick that was already on its way changes nothing.
        e.tick(e.timer);
        EXPECT_EQ(active_particle_sprites(), 0);
    }
}

TEST_F(Particles, EqualSeedsPutTheRearLayerFiftyPixelsAboveTheFront) {
    for (int mode : {kParticlesSpread, kParticlesFromAbove}) {
        gfx_start_particles_a(mode);
        for (int i = 0; i < kFallParticleCount; ++i) {
            const FallParticle& front = g_fall_particles[0][i];
            const FallParticle& rear = g_fall_particles[1][i];
            EXPECT_EQ(rear.x, front.x);
            EXPECT_EQ(rear.speed, front.speed);
            EXPECT_EQ(rear.y, front.y - 50);
            int top = mode == kParticlesFromAbove ? -480 : 0;
            EXPECT_GE(front.y, top);
            EXPECT_LT(front.y, top + 480);
            EXPECT_GE(front.speed, 1);
            EXPECT_LE(front.speed, 3);
        }
        gfx_stop_all_particles();
    }
}

TEST_F(Particles, SeededFieldsStayInTheirRanges) {
    gfx_start_particles_b(kParticlesFromAbove);
    for (int layer = 0; layer < 2; ++layer)
        for (const SwayParticle& p : g_sway_particles[layer]) {
            EXPECT_LT(p.y, 0);
            EXPECT_GE(p.amplitude, layer == 0 ? 10 : 20);
            EXPECT_LE(p.amplitude, layer == 0 ? 19 : 29);
            EXPECT_EQ(p.frame_step, p.frame == 0 ? 1 : -1);
        }
    gfx_start_particles_c(kParticlesSpread);
    for (int layer = 0; layer < 2; ++layer)
        for (const ArcParticle& p : g_arc_particles[layer]) {
            EXPECT_TRUE((p.angle_deg == 90 && p.angle_step >= 5 && p.angle_step <= 7) ||
                        (p.angle_deg == 270 && p.angle_step <= -5 && p.angle_step >= -7));
            EXPECT_GE(p.rx, 45);
            EXPECT_LE(p.rx, 54);
            EXPECT_GE(p.ry, 20);
            EXPECT_LE(p.ry, 29);
        }
}

TEST_F(Particles, ParticleLeavingTheBottomComesBackAtMinusTwenty) {
    gfx_start_particles_a(kParticlesSpread);
    FallParticle& p = g_fall_particles[0][5];
    p.y = 479;
    p.speed = 2;
    p.frame = 2;
    ASSERT_TRUE(tick(kParticleTimerA));
    EXPECT_EQ(p.y, -20);
    EXPECT_EQ(p.frame, 0);  // 0, 1, 2, 0
    EXPECT_EQ(g_sprites[kSpriteFirstParticle + 5].y, -20);
    EXPECT_EQ(g_sprites[kSpriteFirstParticle + 5].src_x, 0);
    EXPECT_EQ(g_fall_particle_counts[0], kFallParticleCount);
}

TEST_F(Particles, SwayAndArcMotions) {
    gfx_start_particles_b(kParticlesSpread);
    SwayParticle& s = g_sway_particles[0][0];
    s = SwayParticle{1, 1, 1, 100, 100, 3, 2, 9, 10};
    ASSERT_TRUE(tick(kParticleTimerB));
    EXPECT_EQ(s.x, 103);
    EXPECT_EQ(s.sway_offset, 12);
    EXPECT_EQ(s.sway_step, -3);  // past the amplitude: turns
    EXPECT_EQ(s.y, 102);
    EXPECT_EQ(s.frame, 2);
    EXPECT_EQ(s.frame_step, -1);  // 0, 1, 2, 1, 0
    EXPECT_EQ(g_sprites[kSpriteFirstParticle].x, 103);

    gfx_start_particles_c(kParticlesSpread);
    ArcParticle& a = g_arc_particles[1][0];
    a = ArcParticle{1, 0, 1, 200.0f, 100.0f, 175, 5, 50, 20};
    ASSERT_TRUE(tick(kParticleTimerC));
    // The angle reached 180: the next arc starts at 270 from a centre one radius on.
    EXPECT_EQ(a.angle_deg, 270);
    EXPECT_EQ(a.angle_step, -5);
    EXPECT_FLOAT_EQ(a.cx, 250.0f);
    EXPECT_FLOAT_EQ(a.cy, 120.0f);
    EXPECT_EQ(g_sprites[kSpriteFirstRearParticle].x, 200);  // 250 + sin(270°) * 50, truncated
    EXPECT_EQ(g_sprites[kSpriteFirstRearParticle].y, 120);
    a.angle_deg = 185;
    a.angle_step = -7;
    ASSERT_TRUE(tick(kParticleTimerC));
    EXPECT_EQ(a.angle_deg, 90);
    EXPECT_EQ(a.angle_step, 7);
    EXPECT_FLOAT_EQ(a.cx, 200.0f);
    EXPECT_FLOAT_EQ(a.cy, 140.0f);
    EXPECT_EQ(g_sprites[kSpriteFirstRearParticle].x, 249);  // 200 + sin(90°) * 50 just under 250
}

TEST_F(Particles, SoftStopEndsByItselfOnceTheScreenIsEmpty) {
    for (const EffectCase& e : kEffects) {
        SCOPED_TRACE(e.name);
        e.start(kParticlesSpread);
        ASSERT_TRUE(tick(e.timer));
        e.stop(kParticlesSoftStop);
        EXPECT_EQ(g_particle_stop_mode.load(), 2);
        int ticks = 0;
        while (tick(e.timer) && ticks < 2000) ++ticks;
        EXPECT_LT(ticks, 2000);
        EXPECT_GT(ticks, 100);  // the slowest particles take their time
        EXPECT_EQ(g_fake_timers.count(e.timer), 0u);
        EXPECT_EQ(active_particle_sprites(), 0);
        EXPECT_FALSE(sheet_loaded());
    }
}

TEST_F(Particles, RestoreStartsTheRecordedEffect) {
    struct Case {
        u8 kind;
        u32 timer;  // 0: none
        bool from_above;
    } cases[] = {
        {0, 0, false}, {1, kParticleTimerA, false}, {2, kParticleTimerA, true}, {3, kParticleTimerB, false},
        {4, kParticleTimerB, true}, {5, kParticleTimerC, false}, {6, kParticleTimerC, true}, {7, 0, false},
    };
    gfx_start_particles_b(kParticlesSpread);  // whatever ran before the load goes
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        g_game_state.particle_kind = c.kind;
        gfx_restore_particles();
        EXPECT_EQ(g_fake_timers.size(), c.timer != 0 ? 1u : 0u);
        if (c.timer == 0) continue;
        EXPECT_EQ(g_fake_timers.count(c.timer), 1u);
        s16 y = c.timer == kParticleTimerA   ? g_fall_particles[0][0].y
                : c.timer == kParticleTimerB ? g_sway_particles[0][0].y
                                             : static_cast<s16>(g_arc_particles[0][0].cy);
        EXPECT_EQ(y < 0, c.from_above);
    }
}

// The process's time zone for a while, the one before it put back at the end.
class TimeZoneFor {
public:
    explicit TimeZoneFor(const char* zone) {
        if (const char* before = std::getenv("TZ")) before_ = before;
        setenv("TZ", zone, 1);
        tzset();
    }
    ~TimeZoneFor() {
        if (before_) setenv("TZ", before_->c_str(), 1);
        else unsetenv("TZ");
        tzset();
    }
    TimeZoneFor(const TimeZoneFor&) = delete;
    TimeZoneFor& operator=(const TimeZoneFor&) = delete;

private:
    std::optional<std::string> before_;
};

// Seconds east of UTC the local time is now.
long local_offset_seconds() {
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    localtime_r(&now, &parts);
    return parts.tm_gmtoff;
}

// The effects seed from the clock's seconds since 1970, a count that is the
// same in every time zone: a machine set to Tokyo lays the rain out as one set
// to UTC does in the same second. Each loop of A reseeds with the same value,
// so the front layer's x positions are the first values of that seed. The
// zones are written out (name, offset west of UTC), so no zone file is needed
// and Tokyo's is nine hours off UTC on every machine.
TEST_F(Particles, TheSeedIsTheSameInEveryTimeZone) {
    auto x_positions = [](u32 seed) {
        plat_random_seed(seed);
        std::vector<int> xs;
        for (int i = 0; i < kFallParticleCount; ++i) xs.push_back(plat_random15() % 640);
        return xs;
    };
    struct Zone {
        const char* tz;
        long offset_seconds;  // east of UTC
    };
    for (const Zone& zone : {Zone{"UTC0", 0}, Zone{"JST-9", 9 * 3600}}) {
        SCOPED_TRACE(zone.tz);
        const TimeZoneFor in_zone(zone.tz);
        // A zone read as another would make any seed pass.
        ASSERT_EQ(local_offset_seconds(), zone.offset_seconds);
        const u32 before = static_cast<u32>(std::time(nullptr));
        gfx_start_particles_a(kParticlesSpread);
        const u32 after = static_cast<u32>(std::time(nullptr));
        std::vector<int> xs;
        for (const FallParticle& p : g_fall_particles[0]) xs.push_back(p.x);
        // The start may straddle a second: its seed is one of the two.
        EXPECT_TRUE(xs == x_positions(before) || xs == x_positions(after));
        gfx_stop_all_particles();
    }
}

// A drawn frame of each effect: every particle that no other one overlaps shows
// its sheet cell, the front layer white and the rear layer grey, over black.
TEST_F(Particles, GoldenFrameOfEachEffect) {
    PlatLocalTime fixed{2026, 12, 15, 21, 0, 0};
    plat_set_fixed_local_time(&fixed);
    vt_tools::RgbaImage sheet = vt_tools::particle_sheet_image();
    for (const EffectCase& e : kEffects) {
        SCOPED_TRACE(e.name);
        e.start(kParticlesSpread);
        ASSERT_TRUE(tick(e.timer));
        gfx_render_frame();
        int checked = 0;
        for (int layer = 0; layer < 2; ++layer)
            for (int i = 0; i < e.count; ++i) {
                const Sprite& s = g_sprites[(layer == 0 ? kSpriteFirstParticle : kSpriteFirstRearParticle) + i];
                if (s.x < 0 || s.y < 0 || s.x + 16 > 640 || s.y + 16 > 480) continue;
                bool alone = true;
                for (int o = kSpriteFirstParticle; o < kSpriteCount && alone; ++o) {
                    const Sprite& t = g_sprites[o];
                    if (&t == &s || t.active == 0) continue;
                    alone = t.x >= s.x + 16 || t.x + 16 <= s.x || t.y >= s.y + 16 || t.y + 16 <= s.y;
                }
                if (!alone) continue;
                const u8* cell = &sheet.rgba[(static_cast<size_t>(s.src_y + 8) * sheet.width + s.src_x + 8) * 4];
                u32 expected = 0xFF000000u | u32{cell[0]} << 16 | u32{cell[1]} << 8 | cell[2];
                EXPECT_EQ(pixel(s.x + 8, s.y + 8) | 0xFF000000u, expected) << "layer " << layer + 1 << " particle " << i;
                EXPECT_EQ(pixel(s.x, s.y) & 0xFFFFFFu, 0u);  // the cell's transparent corner
                ++checked;
            }
        EXPECT_GT(checked, e.count / 4);
        gfx_stop_all_particles();
    }
    plat_set_fixed_local_time(nullptr);
}

// Ticks on another thread while this one renders frames: both take the display
// lock, so a sanitizer run sees no race on the sprite table. The ticks begin
// only once a frame has been drawn, so the two always overlap.
TEST_F(Particles, TicksOnAnotherThreadAgainstTheRender) {
    gfx_start_particles_a(kParticlesSpread);
    std::atomic<int> frames{0};
    std::atomic<bool> done{false};
    std::thread window([&] {
        while (frames.load() == 0) std::this_thread::yield();
        for (int i = 0; i < 200; ++i) gfx_tick_particles_a(kParticleTimerA);
        gfx_stop_particles_a(kParticlesSoftStop);
        while (gfx_particles_running(0)) gfx_tick_particles_a(kParticleTimerA);
        done = true;
    });
    do {
        PlatLockGuard hold(g_display_lock);
        gfx_render_frame();
        ++frames;
    } while (!done);
    window.join();
    EXPECT_EQ(active_particle_sprites(), 0);
    EXPECT_FALSE(gfx_particles_running(0));
}

}  // namespace
