// Helpers for the message and choice tests: a content folder with a speaker
// table, and code run on a clock thread against an input journal.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/app_frame.h"
#include "app/app_main.h"
#include "app/app_system_file.h"
#include "content/arc_content_table.h"
#include "gfx/gfx_sprites.h"
#include "input/inp_keys.h"
#include "plat_file.h"
#include "plat_text.h"
#include "plat_thread.h"
#include "script/vm_game_state.h"
#include "script/vm_interp.h"
#include "script/vm_message.h"
#include "support/temp_folder.h"
#include "testing/plat_headless.h"
#include "ui/ui_history.h"
#include "vt_asm.h"
#include "vt_pack.h"

namespace vt_test {

inline std::string sjis(const std::string& utf8) {
    std::string out;
    EXPECT_TRUE(plat_utf8_to_sjis(utf8, out)) << utf8;
    return out;
}

// The speakers of the tests' table, rows 0 to 3.
inline const std::vector<std::string>& test_speakers() {
    static const std::vector<std::string> names = {"一郎", "花子", "次郎", "桜"};
    return names;
}

// A game folder holding only a content table with the test speakers; made current.
inline std::string speaker_folder() {
    const std::string folder = fresh_temp_folder("vt_speakers").string();
    std::vector<u8> table;
    std::string error;
    EXPECT_TRUE(vt_speaker_table_from_names(test_speakers(), table, error)) << error;
    EXPECT_TRUE(vt_write_content(folder, {}, table.data(), error)) << error;
    plat_set_game_folder(folder);
    arc_reset_content_table();
    return folder;
}

// Clean per-game state for a message test: options at their defaults, no text delay.
inline void reset_message_state() {
    g_game_state = GameState{};
    std::memset(&g_system_record, 0, sizeof g_system_record);
    app_apply_system_defaults();
    g_system_record.text_delay = 0;
    g_skip_mode = g_auto_mode = g_skip_hold = 0;
    g_restore_flag = g_return_to_title = 0;
    g_input_pressed = g_input_held = g_input_released = 0;
    std::memset(g_key_state, 0, 256);
    std::memset(g_key_state_prev, 0, 256);
    gfx_clear_all_sprites();
    ui_clear_line_history();
}

// Runs body on a clock thread with the journal's input (frames counted from 1
// at the first frame step); returns the frame steps the body took.
inline u32 run_with_journal(const std::string& journal, const std::function<void()>& body) {
    HeadlessConfig config;
    std::string error;
    EXPECT_TRUE(headless_parse_journal(journal, config.events, error)) << error;
    headless_configure(config);
    g_app_active = 1;
    g_quit_requested = 0;
    u32 frames = 0;
    PlatThread* thread = plat_thread_start([&] {
        plat_set_clock_thread();
        try {
            u32 first = headless_frame_count();
            body();
            frames = headless_frame_count() - first;
        } catch (const VmThreadExit&) {
        }
    });
    plat_thread_join(thread);
    return frames;
}

// Makes an assembled script current at pc 0 (not owned).
inline void use_bytes(std::vector<u8>& bytes) {
    vm_free_script();
    g_script_code = bytes.data();
    g_script_size = static_cast<u32>(bytes.size());
    g_script_owned = 0;
    g_game_state.pc = 0;
}

inline std::vector<u8> assemble_script(const std::string& source) {
    std::vector<u8> bytes;
    std::string error;
    EXPECT_TRUE(vt_assemble(source, bytes, error)) << error << "\nin:\n" << source;
    return bytes;
}

inline void drop_script() {
    g_script_code = nullptr;
    g_script_size = 0;
}

}  // namespace vt_test

#include "support/system_pictures_folder.h"

namespace vt_test {

// The title passed on "new game": the pointer on its item, Enter to skip the
// opening hold, Enter again once the menu has dissolved in; then its fade out.
inline const char* const kPassTitleJournal =
    "1 move 320 350\n2 key down RETURN\n3 key up RETURN\n100 key down RETURN\n101 key up RETURN\n";
// The frames the title takes with that input: script 1 steps its first frame after them.
constexpr u32 kTitleFrames = 164;

// Runs the whole program on the headless backend with script 1 assembled from
// source, the journal's input and a frame limit (the logo is skipped, the title
// passed; the journal's frames and the limit count from the first frame the
// script steps). Returns what it printed.
inline std::string run_game(const std::string& source, const std::string& journal, u32 frames) {
    std::string folder = system_pictures_folder();
    std::filesystem::remove_all(folder + "/save");  // no system file of an earlier run
    std::filesystem::create_directories(folder + "/data/TAK");
    std::vector<u8> bytes = assemble_script(source);
    EXPECT_TRUE(plat_write_all(folder + "/data/TAK/TAK00001.BIN", bytes.data(), bytes.size()));
    plat_set_game_folder(folder);
    arc_reset_content_table();
    HeadlessConfig config;
    std::string error;
    EXPECT_TRUE(headless_parse_journal(kPassTitleJournal, config.events, error)) << error;
    std::vector<HeadlessEvent> events;
    EXPECT_TRUE(headless_parse_journal(journal, events, error)) << error;
    for (HeadlessEvent& event : events) {
        event.frame += kTitleFrames;
        config.events.push_back(event);
    }
    config.frame_limit = frames + kTitleFrames;
    headless_configure(config);
    g_app_active = 1;
    g_quit_requested = 0;
    g_logo_shown = 1;
    testing::internal::CaptureStdout();
    app_run();
    std::string printed = testing::internal::GetCapturedStdout();
    plat_set_game_folder("");
    return printed;
}

}  // namespace vt_test
