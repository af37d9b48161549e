// The particle commands: mode defaults, the recorded kind, skip mode and
// which effect opcode 137 stops.
#include <map>

#include "app/app_window_timers.h"
#include "gfx/gfx_particles.h"
#include "script/vm_message.h"
#include "script/vm_test_support.h"

using namespace vt_test;

namespace {

std::map<u32, PlatTimerProc> g_timers;
void fake_set(u32 id, u32, PlatTimerProc proc) { g_timers[id] = proc; }
void fake_kill(u32 id) { g_timers.erase(id); }
constexpr AppTimerService kFakeTimers{fake_set, fake_kill};

class ParticleCommands : public testing::Test {
protected:
    void SetUp() override {
        plat_set_game_folder(testing::TempDir());  // no sheet: the effects run on an empty slot
        headless_configure(HeadlessConfig{});
        app_use_timer_service(&kFakeTimers);
        g_timers.clear();
        g_game_state = GameState{};
        g_particle_bc_effect = 0;
        g_skip_mode = 0;
    }
    void TearDown() override {
        gfx_stop_all_particles();
        release_script();
        g_skip_mode = 0;
        plat_set_game_folder("");
    }
    void run(const std::string& source) {
        script_ = assemble(source);
        use_script(script_, 4);
        g_opcode_table.at(script_[1]).handler();
        EXPECT_EQ(g_game_state.pc, script_.size()) << source;
    }
    std::vector<u8> script_;
};

TEST_F(ParticleCommands, StartsRecordTheKindAndRunOneEffect) {
    struct Case {
        const char* source;
        u8 kind;
        u32 timer;
        u16 bc_effect;
    } cases[] = {
        {"particles_a 238", 1, kParticleTimerA, 0},
        {"particles_a 239", 2, kParticleTimerA, 0},
        {"particles_a 5", 2, kParticleTimerA, 0},  // anything else enters from above
        {"particles_bc 241, 238", 3, kParticleTimerB, 241},
        {"particles_bc 241, 1", 4, kParticleTimerB, 241},
        {"particles_bc 242, 238", 5, kParticleTimerC, 242},
        {"particles_bc 242, 239", 6, kParticleTimerC, 242},
        {"particles_bc 7, 239", 4, kParticleTimerB, 241},  // an unknown effect is B
    };
    for (const Case& c : cases) {
        g_particle_bc_effect = 0;
        run(c.source);
        EXPECT_EQ(g_game_state.particle_kind, c.kind) << c.source;
        EXPECT_EQ(g_timers.size(), 1u) << c.source;  // the earlier effect was stopped
        EXPECT_EQ(g_timers.count(c.timer), 1u) << c.source;
        EXPECT_EQ(g_particle_bc_effect, c.bc_effect) << c.source;
    }
}

TEST_F(ParticleCommands, StopsFollowTheRecordedKindAndSkipMode) {
    struct Case {
        const char* start;
        const char* stop;
        bool skip_mode;
        bool timer_left;  // still running (soft stop)
    } cases[] = {
        {"particles_a 238", "particles_a_stop 238", false, false},
        {"particles_a 238", "particles_a_stop 240", false, true},
        {"particles_a 238", "particles_a_stop 240", true, false},  // skip mode stops at once
        {"particles_a 238", "particles_a_stop 9", false, false},
        {"particles_bc 242, 238", "particles_bc_stop 238", false, false},
        {"particles_bc 241, 238", "particles_bc_stop 240", false, true},
        {"particles_bc 242, 238", "particles_bc_stop 240", true, false},
        {"particles_a 238", "particles_bc_stop 238", false, true},  // 137 leaves effect A alone
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.start) + " / " + c.stop);
        gfx_stop_all_particles();
        g_particle_stop_mode = 0;
        run(c.start);
        g_skip_mode = c.skip_mode ? 1 : 0;
        run(c.stop);
        g_skip_mode = 0;
        EXPECT_EQ(g_game_state.particle_kind, 0);
        EXPECT_EQ(g_timers.size(), c.timer_left ? 1u : 0u);
    }
}

TEST_F(ParticleCommands, StopOfBOrCFollowsTheGameStateAfterALoad) {
    run("particles_bc 241, 238");
    // A load restarts effect C from the saved kind; 137 must stop C, not the B of this run.
    g_game_state.particle_kind = 5;
    gfx_restore_particles();
    ASSERT_EQ(g_timers.count(kParticleTimerC), 1u);
    run("particles_bc_stop 238");
    EXPECT_TRUE(g_timers.empty());
    EXPECT_FALSE(gfx_particles_running(2));

    run("particles_bc_stop 238");  // nothing runs: only the kind is cleared
    EXPECT_EQ(g_game_state.particle_kind, 0);
}

}  // namespace
