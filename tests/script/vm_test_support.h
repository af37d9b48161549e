// Helpers for the script engine tests: assembled scripts in a buffer or in a
// content folder, fatal stops caught, and game-thread bodies on a clock thread.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/app_frame.h"
#include "app/app_main.h"
#include "plat_file.h"
#include "testing/plat_headless.h"
#include "plat_thread.h"
#include "script/vm_command_table.h"
#include "script/vm_commands.h"
#include "script/vm_game_state.h"
#include "script/vm_interp.h"
#include "vt_asm.h"
#include "support/temp_folder.h"

namespace vt_test {

inline std::vector<u8> assemble(const std::string& source) {
    std::vector<u8> bytes;
    std::string error;
    EXPECT_TRUE(vt_assemble(source, bytes, error)) << error << "\nin:\n" << source;
    return bytes;
}

// Code run on the test's own thread steps no frame; should it stop the script
// anyway, its first frame step ends it instead of looping for ever. Held for a scope.
struct StopAtFirstFrame {
    StopAtFirstFrame() {
        g_app_active = 1;
        g_quit_requested = 1;
    }
    ~StopAtFirstFrame() { g_quit_requested = 0; }
    StopAtFirstFrame(const StopAtFirstFrame&) = delete;
    StopAtFirstFrame& operator=(const StopAtFirstFrame&) = delete;
};

// Makes bytes the current script (not owned) at pc.
inline void use_script(std::vector<u8>& bytes, u32 pc = 0) {
    vm_free_script();
    g_script_code = bytes.data();
    g_script_size = static_cast<u32>(bytes.size());
    g_script_owned = 0;
    g_game_state.pc = pc;
}

inline void release_script() {
    g_script_code = nullptr;
    g_script_size = 0;
}

// Runs body, which must stop the script; returns what it printed.
inline std::string run_to_fatal(const std::function<void()>& body) {
    g_app_active = 1;
    g_quit_requested = 1;  // the first frame step of the fatal loop ends it
    testing::internal::CaptureStdout();
    bool stopped = false;
    try {
        body();
    } catch (const VmThreadExit&) {
        stopped = true;
    }
    std::string printed = testing::internal::GetCapturedStdout();
    g_quit_requested = 0;
    EXPECT_TRUE(stopped) << "the script was not stopped; printed: " << printed;
    return printed;
}

// Runs body on its own thread, which drives the headless virtual clock as the game thread does.
inline void run_on_clock_thread(const std::function<void()>& body) {
    headless_configure(HeadlessConfig{});
    g_app_active = 1;
    g_quit_requested = 0;
    g_frame_deadline = 0;  // the clock starts again with every run; so does the pacing
    PlatThread* thread = plat_thread_start([&body] {
        plat_set_clock_thread();
        try {
            body();
        } catch (const VmThreadExit&) {
        }
    });
    plat_thread_join(thread);
}

// A fresh content folder holding the scripts as loose files; made the game folder.
inline std::string write_scripts(const std::map<int, std::string>& sources) {
    const std::string folder = fresh_temp_folder("vt_scripts").string();
    std::map<int, std::vector<u8>> scripts;
    std::string error;
    EXPECT_TRUE(vt_assemble_scripts(sources, scripts, error)) << error;
    std::filesystem::create_directories(folder + "/data/TAK");
    for (const auto& [number, bytes] : scripts) {
        char name[64];
        std::snprintf(name, sizeof name, "/data/TAK/TAK%05d.BIN", number);
        EXPECT_TRUE(plat_write_all(folder + name, bytes.data(), bytes.size()));
    }
    plat_set_game_folder(folder);
    return folder;
}

// Runs the whole program on the headless backend for a number of frames, fed the
// scripted input events; returns what it printed.
inline std::string run_program(u32 frames, std::vector<HeadlessEvent> events = {}) {
    HeadlessConfig config;
    config.frame_limit = frames;
    config.events = std::move(events);
    headless_configure(config);
    g_app_active = 1;
    g_quit_requested = 0;
    g_logo_shown = 0;
    testing::internal::CaptureStdout();
    app_run();
    return testing::internal::GetCapturedStdout();
}

}  // namespace vt_test
