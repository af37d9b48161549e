// Quick save and load, the rollback ring, and the check that refuses a bad
// record before it replaces the live game.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>

#include "script/vm_fullscreen.h"
#include "script/vm_restore.h"
#include "script/vm_state_check.h"
#include "script/vm_test_support.h"
#include "ui/story_screen_fixture.h"

namespace {

// A record saved on a full-screen page begun in script `page_script` at call
// depth `page_depth`.
void on_a_page(GameState& s, u16 page_script, u8 page_depth) {
    s.fs_mode = 1;
    std::memcpy(s.pad_706, &page_script, sizeof page_script);
    s.pad_703 = page_depth;
}

// The page's choice count as the page keeps it: one more than the count, 0 when not kept.
u8& kept_page_choices(GameState& s) { return s.slot_filter[31]; }

// A sound record resuming in the operand script at its first command, the list
// jumping to its last.
void in_the_operand_script(GameState& s) {
    s.script_no = kOperandScript;
    s.restore_pc = 0;
    s.choice_target[0] = s.choice_target[1] = kEndAfterLet;
}

using QuickSave = StoryScreen;

TEST_F(QuickSave, LoadGivesBackTheSavedRecordByteForByte) {
    g_game_state = loadable_state(11);
    gfx_set_sprite(640, 100, 20, 200, 400, 1, 0, 0);
    gfx_set_sprite(654, 0, 0, 640, 480, 4, 0, 0);
    g_anim_slots[2].shown = 1;
    g_anim_slots[2].frame[0] = 3;
    g_anim_slots[2].tick[0] = 17;
    vm_quick_save();
    GameState saved;
    std::memcpy(&saved, &g_game_state, sizeof saved);
    EXPECT_EQ(std::memcmp(&saved.scene_sprites[0], &g_sprites[640], sizeof(Sprite)), 0);
    EXPECT_EQ(std::memcmp(&saved.scene_anims[1], &g_anim_slots[2], sizeof(AnimSlot)), 0);
    EXPECT_EQ(headless_frame_count(), 45u) << "the notice stays 45 frames";
    EXPECT_EQ(g_sprites[12].active + g_sprites[13].active, 0) << "and is gone after them";

    g_game_state = loadable_state(99);
    g_rollback_count = 5;
    vm_quick_load();
    EXPECT_EQ(std::memcmp(&g_game_state, &saved, sizeof saved), 0);
    EXPECT_EQ(g_restore_flag, 1);
    EXPECT_EQ(g_rollback_count, 0);
}

TEST_F(QuickSave, LoadWithoutASaveDoesNothing) {
    g_game_state = loadable_state(5);
    GameState before = g_game_state;
    vm_quick_load();
    EXPECT_EQ(std::memcmp(&g_game_state, &before, sizeof before), 0);
    EXPECT_EQ(g_restore_flag, 0);
}

using Rollback = StoryScreen;

// Pick p leaves its number in game variable 0 before the snapshot.
void make_picks(int count) {
    for (int pick = 1; pick <= count; ++pick) {
        g_game_state.game_vars[0] = static_cast<s16>(pick);
        vm_rollback_push();
    }
}

TEST_F(Rollback, TheRingKeepsTheLast24Picks) {
    g_game_state = loadable_state(1);
    make_picks(25);
    ASSERT_EQ(g_rollback_count, 24);
    for (int i = 0; i < 24; ++i) EXPECT_EQ(g_rollback_ring[i].game_vars[0], i + 2);

    play("");  // every question is answered yes
    for (int expected = 25; expected >= 2; --expected) {
        g_restore_flag = 0;
        ASSERT_EQ(vm_rollback_pop(), 1);
        EXPECT_EQ(g_game_state.game_vars[0], expected);
        EXPECT_EQ(g_restore_flag, 1);
    }
    EXPECT_EQ(g_rollback_count, 0);
    EXPECT_EQ(vm_rollback_pop(), 0) << "an empty ring asks nothing";
    EXPECT_EQ(headless_message_boxes().size(), 24u);
}

TEST_F(Rollback, NoChangesNothing) {
    g_game_state = loadable_state(1);
    make_picks(3);
    g_game_state.game_vars[0] = 77;
    GameState before = g_game_state;
    play("0 answer no\n");
    EXPECT_EQ(vm_rollback_pop(), 0);
    EXPECT_EQ(std::memcmp(&g_game_state, &before, sizeof before), 0);
    EXPECT_EQ(g_rollback_count, 3);
    EXPECT_EQ(g_restore_flag, 0);
}

struct BadRecord {
    const char* name;
    std::function<void(GameState&)> damage;
    const char* why;
};

const BadRecord kBadRecords[] = {
    {"call depth 129", [](GameState& s) { s.call_depth = 129; }, "call depth out of range"},
    {"13 choices", [](GameState& s) { s.choice_count = 13; }, "choice count out of range"},
    {"321 glyphs", [](GameState& s) { s.glyph_count = 321; }, "glyph count out of range"},
    {"129 parts", [](GameState& s) { s.parts_count = 129; }, "part count out of range"},
    {"text mode 2", [](GameState& s) { s.fs_mode = 2; }, "text mode out of range"},
    {"name without NUL", [](GameState& s) { std::memset(s.name_text, 'a', sizeof s.name_text); }, "texts out of range"},
    {"message without NUL", [](GameState& s) { std::memset(s.message_text, 'a', sizeof s.message_text); }, "texts out of range"},
    {"stored text without NUL", [](GameState& s) { std::memset(s.stored_text, 'a', sizeof s.stored_text); }, "texts out of range"},
    {"choice text without NUL", [](GameState& s) { std::memset(s.choice_text[11], 'a', kChoiceTextBytes); }, "texts out of range"},
    {"filter 4", [](GameState& s) { s.colour_filter = 4; }, "colour filters out of range"},
    {"slot 3 filter 9", [](GameState& s) { s.slot_filter[3] = 9; }, "colour filters out of range"},
    {"sprite slot 16", [](GameState& s) { s.scene_sprites[14].picture_slot = 16; }, "scene out of range"},
    {"sprite slot -1", [](GameState& s) { s.scene_sprites[0].picture_slot = -1; }, "scene out of range"},
    {"sprite kind 13", [](GameState& s) { s.scene_sprites[3].kind = 13; }, "scene out of range"},
    {"particle kind 7", [](GameState& s) { s.particle_kind = 7; }, "scene out of range"},
    {"missing script", [](GameState& s) { s.script_no = 2; }, "script 2 is missing from the content"},
    {"restore point past the end", [](GameState& s) { s.restore_pc = kStoryScriptBytes - 3; }, "script position out of range"},
    {"choice target past the end", [](GameState& s) { s.choice_target[1] = kStoryScriptBytes; }, "script position out of range"},
    {"open list with no choices", [](GameState& s) { s.choice_menu_open = 1, s.choice_count = 0; }, "choice count out of range"},
    {"restore point inside a unit", [](GameState& s) { s.restore_pc = 10; }, "script position out of range"},
    {"page script missing", [](GameState& s) { on_a_page(s, 99, 3); }, "script 99 is missing from the content"},
    {"call stack entry in a missing script", [](GameState& s) { s.call_script[1] = 9999; }, "call stack out of range"},
    {"call stack entry in script 0", [](GameState& s) { s.call_script[0] = 0; }, "call stack out of range"},
    {"call stack entry on the call's label", [](GameState& s) { s.call_pc[0] = kCallerReturnPoint - 4; }, "call stack out of range"},
    {"call stack entry past the script", [](GameState& s) { s.call_pc[2] = 0xFFFFFF; }, "call stack out of range"},
    {"page call depth 129", [](GameState& s) { on_a_page(s, 1, 129); }, "call depth out of range"},
    {"page call depth above the kept entries", [](GameState& s) { on_a_page(s, 1, 5); }, "call stack out of range"},
    {"choice target inside a unit", [](GameState& s) { s.choice_target[0] = 10; }, "script position out of range"},
    {"choice target on the caller's label in the page's script",
     [](GameState& s) {
         on_a_page(s, kCallerScript, 3);
         s.restore_pc = 0;
         s.choice_target[0] = kCallerReturnPoint - 4;
         s.choice_target[1] = 0;
     },
     "script position out of range"},
    {"page resumes on its choice with the page's count 0",
     [](GameState& s) {
         on_a_page(s, kCallerScript, 3);
         s.restore_pc = kCallerChoice;
         s.choice_target[0] = 0;
         s.choice_target[1] = 12;
         kept_page_choices(s) = 1;
     },
     "choice count out of range"},
    {"resume point on a choice-add's text operand",
     [](GameState& s) {
         in_the_operand_script(s);
         s.restore_pc = kChoiceAddTextOperand;
     },
     "script position out of range"},
    {"choice target on a choice-add's text operand",
     [](GameState& s) {
         in_the_operand_script(s);
         s.choice_target[1] = kChoiceAddTextOperand;
     },
     "script position out of range"},
    {"resume point on a message's text",
     [](GameState& s) {
         in_the_operand_script(s);
         s.restore_pc = kMessageTextBytes;
     },
     "script position out of range"},
    {"choice target on an expression operand",
     [](GameState& s) {
         in_the_operand_script(s);
         s.choice_target[0] = kExpressionOperand;
     },
     "script position out of range"},
};

using RecordCheck = StoryScreen;

TEST_F(RecordCheck, ASoundRecordPasses) {
    std::string why = "unset";
    EXPECT_TRUE(vm_game_state_loadable(loadable_state(3), &why));
    EXPECT_EQ(why, "");
}

TEST_F(RecordCheck, EachBadFieldIsRefusedAndTheLiveGameStays) {
    for (const BadRecord& bad : kBadRecords) {
        SCOPED_TRACE(bad.name);
        // Each row starts clean: a row wrongly taken leaves the restore flag
        // set (and the screen faded), which must not be charged to the rows after it.
        g_restore_flag = 0;
        GameState record = loadable_state(3);
        bad.damage(record);
        std::string why;
        EXPECT_FALSE(vm_game_state_loadable(record, &why));
        EXPECT_EQ(why, bad.why);

        // Through the quick slot: refused with the load-failure box, which waits for Enter.
        play(enter_presses(2, 4));
        GameState live = loadable_state(40);
        g_game_state = live;
        g_quick_slot = record;
        g_quick_slot_valid = 1;
        g_rollback_count = 2;
        testing::internal::CaptureStdout();
        vm_quick_load();
        std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_NE(printed.find(std::string("game record refused: ") + bad.why + "\n"), std::string::npos) << printed;
        EXPECT_EQ(std::memcmp(&g_game_state, &live, sizeof live), 0);
        EXPECT_EQ(g_restore_flag, 0);
        EXPECT_EQ(g_rollback_count, 2);
        EXPECT_EQ(g_sprites[kSpriteMessagePicture].active, 0);
    }
}

// Records saved on a page that must load, with the list the page resumes with:
// a record that kept the page's count in slot_filter entry 31 takes it from
// there, whatever game variable 1058 (whose high byte is byte 3599) holds; one
// saved before the count moved there (0 in entry 31) takes byte 3599 as the
// program that wrote it did, when it is not above the list's count.
TEST_F(RecordCheck, APageResumesWithTheListItHolds) {
    const struct {
        const char* what;
        u8 byte_3599;
        u8 kept;
        u8 choices;
    } cases[] = {
        {"written before the count moved: 1 in byte 3599", 1, 0, 1},
        {"written before the count moved: 2 in byte 3599", 2, 0, 2},
        {"written before the count moved: 3 in byte 3599, above the list's count", 3, 0, 2},
        {"v[1058] written on the page", 0, 3, 2},
        {"v[1058] = 0x7F00 on the page", 0x7F, 3, 2},
        {"one choice added on the page", 0, 2, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        GameState record = loadable_state(3);
        on_a_page(record, kCallerScript, 3);
        record.restore_pc = kCallerChoice;
        record.choice_target[0] = 0;
        record.choice_target[1] = 12;
        record.pad_3599 = c.byte_3599;
        kept_page_choices(record) = c.kept;
        std::string why;
        EXPECT_TRUE(vm_game_state_loadable(record, &why)) << why;
        g_game_state = record;
        vm_fs_prepare_restore();
        EXPECT_EQ(g_game_state.choice_count, c.choices);
        EXPECT_EQ(g_game_state.script_no, kCallerScript);
    }
}

// Records saved on a page that kept no count (0 in slot_filter entry 31 and in
// byte 3599, the padding every record of that layout holds there): the page's
// own choices are counted from its script, the choice-add commands a load runs
// again from the page's start to where the game stood, and the choices listed
// before them stay on the list.
TEST_F(RecordCheck, APageThatKeptNoCountKeepsTheChoicesListedBeforeIt) {
    const struct {
        const char* what;
        u16 page_script;
        u8 page_depth;
        u32 page_start;
        u16 saved_script;
        u32 saved_at;
        u8 choices;
    } cases[] = {
        {"no choice-add on the page, resumed on its choice", kCallerScript, 3, kCallerChoice, kCallerScript,
         kCallerChoice + 4, 2},
        {"saved after the page's choice-add", kOperandScript, 3, 0, kOperandScript, kMessageAfterChoiceAdd, 1},
        {"saved at the page's start, before its choice-add ran", kOperandScript, 3, 0, kOperandScript, 0, 2},
        {"saved inside a call the page made after its choice-add", kOperandScript, 2, 0, kCallerScript, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        GameState record = loadable_state(3);
        on_a_page(record, c.page_script, c.page_depth);
        record.pad_3599 = 0;
        kept_page_choices(record) = 0;
        record.restore_pc = c.page_start;
        record.choice_target[0] = c.page_script == kOperandScript ? kEndAfterLet : 0;
        record.choice_target[1] = c.page_script == kOperandScript ? kEndAfterLet : 12;
        record.script_no = c.saved_script;
        record.pc = c.saved_at;
        if (c.page_depth < record.call_depth) {  // the page's call, returning right after its choice-add
            record.call_script[c.page_depth] = c.page_script;
            record.call_pc[c.page_depth] = kMessageAfterChoiceAdd;
        }
        std::string why;
        EXPECT_TRUE(vm_game_state_loadable(record, &why)) << why;
        g_game_state = record;
        vm_fs_prepare_restore();
        EXPECT_EQ(g_game_state.choice_count, c.choices);
        EXPECT_EQ(g_game_state.script_no, c.page_script);
    }
}

// A resume point must be where a unit can begin: not inside a message's text
// nor on a command's operand, though both lie inside the script.
TEST_F(RecordCheck, TheResumePointIsOnAUnitBoundary) {
    const std::vector<u8> script = vt_test::assemble("msg 1 \"あいうえおか\"\nlet v[1], 2\nend");
    ASSERT_EQ(script[20], TOKEN_COMMAND) << "the message token, 12 text bytes and the end token come first";
    write_file(folder_ / "data" / "TAK" / "TAK00001.BIN", script);
    const struct {
        u32 at;
        bool passes;
    } cases[] = {{0, true}, {4, false}, {8, false}, {16, false}, {20, true}, {24, false}, {32, true}};
    for (const auto& c : cases) {
        GameState record = loadable_state(3);
        record.choice_menu_open = 0;
        record.choice_count = 0;
        record.restore_pc = c.at;
        EXPECT_EQ(vm_game_state_loadable(record), c.passes) << "resume point " << c.at;
    }
}

// The resume point and every choice target must be where the interpreter
// reads a unit, the script read command by command with each command's
// operands as its handler reads them: never on an operand (a text operand's
// token looks like a message unit) nor inside a text.
TEST_F(RecordCheck, TheResumePointAndChoiceTargetsAreUnitStarts) {
    ASSERT_EQ(read_file(folder_ / "data" / "TAK" / "TAK00004.BIN"),
              vt_test::assemble("choice_add id=1 @a, \"あ\"\nmsg 2 \"あい\"\nlet v[1], 2 + 3\na: end"));
    const std::vector<u32> unit_starts = {0, kMessageAfterChoiceAdd, kLetAfterMessage, kEndAfterLet};
    for (u32 at = 0; at < kOperandScriptBytes; at += 4) {
        const bool unit_start = std::find(unit_starts.begin(), unit_starts.end(), at) != unit_starts.end();
        GameState record = loadable_state(3);
        in_the_operand_script(record);
        record.restore_pc = at;
        EXPECT_EQ(vm_game_state_loadable(record), unit_start) << "resume point " << at;
        in_the_operand_script(record);
        record.choice_target[1] = at;
        EXPECT_EQ(vm_game_state_loadable(record), unit_start) << "choice target " << at;
    }
}

TEST_F(RecordCheck, ABadRollbackSnapshotIsRefused) {
    g_game_state = loadable_state(3);
    make_picks(1);
    g_rollback_ring[0].call_depth = 500;
    g_game_state = loadable_state(8);
    GameState live = g_game_state;
    play(enter_presses(2, 4));
    testing::internal::CaptureStdout();
    EXPECT_EQ(vm_rollback_pop(), 0);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(std::memcmp(&g_game_state, &live, sizeof live), 0);
    EXPECT_EQ(g_restore_flag, 0);
}

}  // namespace
