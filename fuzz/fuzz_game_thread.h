// Shared by the fuzz targets that run game code: the demo content in a game
// folder of this process's own, the headless device started as the game starts
// it, and a game thread that runs for a frame budget on a journal of Enter taps.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "app/app_frame.h"
#include "app/app_main.h"
#include "app/app_system_file.h"
#include "fuzz_support.h"
#include "gfx/gfx_device.h"
#include "gfx/gfx_particles.h"
#include "gfx/gfx_pictures.h"
#include "gfx/gfx_sprites.h"
#include "input/inp_keys.h"
#include "plat_thread.h"
#include "plat_window.h"
#include "script/vm_interp.h"
#include "script/vm_message.h"
#include "script/vm_restore.h"
#include "testing/plat_headless.h"
#include "testing/plat_headless_device.h"
#include "ui/ui_history.h"
#include "ui/ui_title.h"

namespace vt_fuzz {

struct GameRunState {
    ConfigRecord first_config;
    SystemRecord first_system;
    std::vector<HeadlessEvent> journal;
    u32 frame_budget = 0;
};

inline GameRunState& game_run_state() {
    static GameRunState state;
    return state;
}

// The demo content linked into folder, every data folder but those in own_data;
// the save folder stays the target's own.
inline void link_demo_content(const std::filesystem::path& folder, const std::vector<std::string>& own_data = {}) {
    namespace fs = std::filesystem;
    const fs::path content = VT_DEMO_CONTENT_DIR;
    fs::create_directories(folder / "data");
    for (const auto& entry : fs::directory_iterator(content)) {
        const std::string name = entry.path().filename().string();
        if (name == "save" || name == "data" || name[0] == '.') continue;
        fs::create_symlink(entry.path(), folder / name);
    }
    for (const auto& entry : fs::directory_iterator(content / "data")) {
        const std::string name = entry.path().filename().string();
        bool own = false;
        for (const std::string& o : own_data) own = own || o == name;
        if (!own) fs::create_symlink(entry.path(), folder / "data" / name);
    }
    for (const std::string& o : own_data) fs::create_directories(folder / "data" / o);
}

// Enter tapped every six frames (messages and the load-failure picture wait for
// it) and yes to the first question.
inline std::vector<HeadlessEvent> enter_taps(u32 frame_budget) {
    std::string journal = "0 answer yes\n";
    for (u32 frame = 3; frame < frame_budget; frame += 6)
        journal += std::to_string(frame) + " key down RETURN\n" + std::to_string(frame + 1) + " key up RETURN\n";
    std::vector<HeadlessEvent> events;
    std::string error;
    if (!headless_parse_journal(journal, events, error)) std::abort();
    return events;
}

// Once per process: the folder, the device, the settings of a first start and
// the three system pictures the game thread loads before anything else.
inline std::filesystem::path start_game_backend(const char* target, u32 frame_budget,
                                                const std::vector<std::string>& own_data = {}) {
    silence_stdout();
    const std::filesystem::path folder = make_game_folder(target);
    link_demo_content(folder, own_data);
    GameRunState& run = game_run_state();
    run.frame_budget = frame_budget;
    run.journal = enter_taps(frame_budget);
    headless_configure(HeadlessConfig{});
    headless_configure_device(HeadlessDeviceConfig{});
    app_reset_run_state();
    if (gfx_init_direct3d() != 0) std::abort();
    g_display_lock = plat_lock_create();
    app_reset_settings();
    app_apply_system_defaults();
    run.first_config = g_config_record;
    run.first_system = g_system_record;
    const int system_slots[] = {10, 11, 12};
    const int system_pictures[] = {30001, 30002, 30003};
    for (int i = 0; i < 3; ++i) gfx_load_picture(system_slots[i], system_pictures[i]);
    return folder;
}

// What every input starts from: the settings of the first start, an empty
// scene, no picture but the system sheets, no quick slot, no snapshots.
inline void reset_game_run() {
    GameRunState& run = game_run_state();
    g_config_record = run.first_config;
    g_system_record = run.first_system;
    gfx_stop_all_particles();
    gfx_clear_all_sprites();
    for (int slot = 0; slot < 16; ++slot)
        if (slot < 10 || slot > 12) gfx_release_picture_slot(slot);
    ui_clear_line_history();
    g_quick_slot_valid = 0;
    g_rollback_count = 0;
    g_restore_flag = 0;
    g_return_to_title = 0;
    g_extra_scenario = 0;
    g_skip_mode = 0;
    g_auto_mode = 0;
    g_input_pressed = g_input_held = g_input_released = 0;
    g_effects_unskippable = 0;
    HeadlessConfig config;
    config.events = run.journal;
    config.capture_sound = false;
    headless_configure(config);
}

// Runs body as the game thread (window messages sent from it are served on it)
// until it returns or the frame budget is spent; the budget ends it as a
// confirmed quit ends the game thread. A script that loops without waiting
// steps no frame: two seconds of real time end it the same way.
inline void run_game_thread(const std::function<void()>& body) {
    reset_game_run();
    g_app_active = 1;
    g_quit_requested = 0;
    std::atomic<bool> done{false};
    PlatThread* game = plat_thread_start([&] {
        plat_set_clock_thread();
        plat_set_window_proc(app_window_proc);
        try {
            body();
        } catch (const VmThreadExit&) {
        }
        done.store(true);
    });
    if (game == nullptr) std::abort();
    const auto started = std::chrono::steady_clock::now();
    while (!done.load()) {
        if (headless_frame_count() > game_run_state().frame_budget ||
            std::chrono::steady_clock::now() - started > std::chrono::seconds(2))
            g_quit_requested = 1;
        std::this_thread::yield();
    }
    plat_thread_join(game);
    g_quit_requested = 0;
    gfx_stop_all_particles();
}

}  // namespace vt_fuzz
