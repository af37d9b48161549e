// A fixture for the screens that open over the story: the headless device and
// window procedure on the test thread (questions are answered from the
// journal), a fresh game folder with a small script 1, and the records these
// screens change put back afterwards.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/app_main.h"
#include "app/app_system_file.h"
#include "gfx/gfx_anims.h"
#include "gfx/gfx_scene_fixture.h"
#include "plat_file.h"
#include "plat_window.h"
#include "script/vm_game_state.h"
#include "script/vm_interp.h"
#include "script/vm_restore.h"
#include "testing/plat_headless.h"
#include "support/temp_folder.h"

constexpr u32 kStoryScriptBytes = 256;
// Script 3: a call of a label alone, a choice command and the end. The call
// stack of a sound record returns right after the call's label, onto the choice.
constexpr u16 kCallerScript = 3;
constexpr u32 kCallerReturnPoint = 8;
constexpr u32 kCallerChoice = 8;
// Script 4: commands with operands of each kind, as the assembler writes
//   choice_add id=1 @a, "あ"  /  msg 2 "あい"  /  let v[1], 2 + 3  /  a: end
// The units start at 0, 20, 32 and 52; everything between is operands or text.
constexpr u16 kOperandScript = 4;
constexpr u32 kOperandScriptBytes = 56;
constexpr u32 kChoiceAddTextOperand = 8;  // the text operand's token
constexpr u32 kMessageAfterChoiceAdd = 20;
constexpr u32 kMessageTextBytes = 24;
constexpr u32 kLetAfterMessage = 32;
constexpr u32 kExpressionOperand = 40;    // the value 2 + 3, after the variable at 36
constexpr u32 kEndAfterLet = 52;

class StoryScreen : public GfxScene {
protected:
    void SetUp() override {
        saved_config_ = g_config_record;
        saved_system_ = g_system_record;
        folder_ = fresh_temp_folder("vt_story");
        std::filesystem::create_directories(folder_ / "data" / "TAK");
        write_file(folder_ / "data" / "TAK" / "TAK00001.BIN", std::vector<u8>(kStoryScriptBytes, 0));
        write_file(folder_ / "data" / "TAK" / "TAK00003.BIN",
                   {TOKEN_COMMAND, 7, 0, 0, TOKEN_LABEL, 0, 0, 0, TOKEN_COMMAND, 43, 0, 0, TOKEN_COMMAND, 40, 0, 0});
        write_file(folder_ / "data" / "TAK" / "TAK00004.BIN",
                   {TOKEN_COMMAND, 3, 1, 0,    TOKEN_LABEL, kEndAfterLet, 0, 0,    // choice_add id=1 @a,
                    TOKEN_MESSAGE_TEXT, 0, 0, 0, 0x82, 0xA0, 0, 0, TOKEN_MESSAGE_END, 0, 0, 0,  // "あ"
                    TOKEN_MESSAGE_TEXT, 0, 2, 0, 0x82, 0xA0, 0x82, 0xA2, TOKEN_MESSAGE_END, 0, 0, 0,  // msg 2 "あい"
                    TOKEN_COMMAND, 47, 0, 0,   TOKEN_GAME_VAR, 0, 1, 0,            // let v[1],
                    TOKEN_IMMEDIATE, 0, 2, 0,  0xB2, 0, 0, 0, TOKEN_IMMEDIATE, 0, 3, 0,  // 2 + 3
                    TOKEN_COMMAND, 40, 0, 0});                                     // a: end
        plat_set_game_folder(folder_.string());
        play("");
        std::memset(&g_game_state, 0, sizeof g_game_state);
        g_game_state.script_no = 1;
        g_quick_slot_valid = 0;
        g_rollback_count = 0;
        g_restore_flag = 0;
        g_config_record.last_save_slot = -1;
    }

    void TearDown() override {
        vm_free_script();
        plat_set_game_folder("");
        g_config_record = saved_config_;
        g_system_record = saved_system_;
        g_quick_slot_valid = 0;
        g_rollback_count = 0;
        g_restore_flag = 0;
        g_return_to_title = 0;
        GfxScene::TearDown();
    }

    // Restarts the headless run with an input journal (see README); frames count from 1 again.
    void play(const std::string& journal) {
        std::vector<HeadlessEvent> events;
        std::string error;
        ASSERT_TRUE(headless_parse_journal(journal, events, error)) << error;
        start(events, HeadlessDeviceConfig{});
        plat_set_window_proc(app_window_proc);  // questions are answered on this thread
    }

    // A journal line pair that presses and releases a key at frame f.
    static std::string tap(u32 f, const char* key) {
        return std::to_string(f) + " key down " + key + "\n" + std::to_string(f + 1) + " key up " + key + "\n";
    }
    // Enter pressed every other frame from frame `from` for `count` presses.
    static std::string enter_presses(u32 from, int count) {
        std::string journal;
        for (int i = 0; i < count; ++i) journal += tap(from + 2 * static_cast<u32>(i), "RETURN");
        return journal;
    }

    static void write_file(const std::filesystem::path& path, const std::vector<u8>& bytes) {
        std::filesystem::create_directories(path.parent_path());
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    static std::vector<u8> read_file(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::vector<u8>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::filesystem::path save_file(int number) const {
        char name[16];
        std::snprintf(name, sizeof name, "save%02d.bin", number);
        return folder_ / "save" / name;
    }

    std::filesystem::path folder_;

private:
    ConfigRecord saved_config_;
    SystemRecord saved_system_;
};

// Every byte of a record, padding included, set from a running pattern.
inline void fill_pattern(GameState& state, u8 seed) {
    auto* bytes = reinterpret_cast<u8*>(&state);
    for (size_t i = 0; i < sizeof state; ++i) bytes[i] = static_cast<u8>(seed + i * 7);
}

// A record that passes the check: the pattern with every checked field made sound.
inline GameState loadable_state(u8 seed) {
    GameState s;
    fill_pattern(s, seed);
    s.call_depth = 3;
    for (int i = 0; i < s.call_depth; ++i) {
        s.call_script[i] = kCallerScript;
        s.call_pc[i] = kCallerReturnPoint;
    }
    s.choice_count = 2;
    s.glyph_count = 10;
    s.parts_count = 5;
    s.fs_mode = 0;
    s.colour_filter = 1;
    for (u8& f : s.slot_filter) f = 0;
    s.name_text[sizeof s.name_text - 1] = 0;
    s.message_text[sizeof s.message_text - 1] = 0;
    s.stored_text[sizeof s.stored_text - 1] = 0;
    for (auto& text : s.choice_text) text[kChoiceTextBytes - 1] = 0;
    s.script_no = 1;
    s.restore_pc = 8;
    s.choice_target[0] = 16;
    s.choice_target[1] = kStoryScriptBytes - 4;
    for (Sprite& sprite : s.scene_sprites) {
        sprite.picture_slot = 3;
        sprite.kind = SPRITE_PICTURE;
    }
    s.particle_kind = 2;
    return s;
}
