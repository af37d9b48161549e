// The save and load screen: labels, pages, saving with the overwrite question,
// loading with the record check, and the message pictures on failure.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "app/app_save_file.h"
#include "gfx/gfx_sprites.h"
#include "ui/story_screen_fixture.h"
#include "ui/ui_save_screen.h"
#include "support/folder_rights.h"
#include "vt_demo_messages.h"
#include "vt_picture.h"

namespace {

// "データがありません"
const std::string kEmptyLabel = "\x83\x66\x81\x5b\x83\x5e\x82\xaa\x82\xa0\x82\xe8\x82\xdc\x82\xb9\x82\xf1";

// Full-width digits for an ASCII run of digits and spaces.
std::string wide(const std::string& ascii) {
    // Builds expected labels independently of ui_to_fullwidth. A digit gets lead byte 0x82 and its
    // code plus 0x1F, so '0' (0x30) becomes 0x82 0x4F. A space becomes 0x81 0x40, and other bytes
    // are copied as they are.
    std::string out;
    for (char c : ascii) {
        if (c == ' ') out += "\x81\x40";
        else if (c >= '0' && c <= '9') out += std::string("\x82") + static_cast<char>(c + 0x1F);
        else out += c;
    }
    return out;
}

// The cases fix three edge rules. A two-byte pair is kept whole even when its trail byte is a
// digit code. A final lead byte with no trail is dropped. An empty string stays empty.
TEST(FullWidth, ConvertsSpacesAndDigitsAndKeepsTheRest) {
    const struct {
        const char* name;
        std::string in;
        std::string out;
    } cases[] = {
        {"digits", "09", "\x82\x4f\x82\x58"},
        {"space", " 5", "\x81\x40\x82\x54"},
        {"double-byte kept whole", "\x82\x30x", "\x82\x30x"},  // the trail byte 0x30 is no digit
        {"other bytes", "a:/", "a:/"},
        {"lead byte without trail", "1\x82", "\x82\x50"},
        {"empty", "", ""},
    };
    for (const auto& c : cases) {
        char buffer[kSaveLabelBytes] = {};
        std::memcpy(buffer, c.in.data(), c.in.size());
        ui_to_fullwidth(buffer, sizeof buffer);
        EXPECT_EQ(std::string(buffer), c.out) << c.name;
    }
}

// Four wide digits would need 8 bytes plus a terminator, which is 9, so only three fit in 8 bytes.
// The 'X' at index 8 checks that nothing is written past the given size.
TEST(FullWidth, StopsAtTheBufferEnd) {
    // Eight bytes of digits and no NUL in a buffer of 8: the result ends inside it.
    char buffer[12];
    std::memset(buffer, '7', sizeof buffer);
    buffer[8] = 'X';
    ui_to_fullwidth(buffer, 8);
    EXPECT_EQ(std::string(buffer), wide("777"));
    EXPECT_EQ(buffer[8], 'X') << "nothing past the buffer";

    char long_text[kSaveLabelBytes];
    std::memset(long_text, '1', sizeof long_text - 1);
    long_text[sizeof long_text - 1] = 0;
    ui_to_fullwidth(long_text, sizeof long_text);
    // A full buffer of ASCII ones must end shorter than the buffer and at an even length, so no
    // character is split.
    EXPECT_LT(std::strlen(long_text), static_cast<size_t>(kSaveLabelBytes));
    EXPECT_EQ(std::strlen(long_text) % 2, 0u) << "cut on a whole character";
}

class SaveScreen : public StoryScreen {
protected:
    void SetUp() override {
        StoryScreen::SetUp();
        // Picture 30011 is written before every test.
        write_picture(30011);  // the screen's background
    }
    void write_picture(int number) {
        vt_tools::RgbaImage image;
        image.width = image.height = 8;
        // An 8 × 8 image with every RGBA byte 255, written as data/VIS/VIS<number>.TM2 under the
        // test folder.
        image.rgba.assign(8 * 8 * 4, 255);
        write_file(folder_ / "data" / "VIS" / ("VIS" + std::to_string(number) + ".TM2"), vt_tools::encode_tx(image, 4));
    }
    // A save file for slot (0-44) holding a record saved at month/day hour:minute.
    void write_slot(int slot, int month, int day, int hour, int minute, const GameState& state) {
        // The record starts zeroed. Bytes 1 to 4 of saved_time take month, day, hour and minute,
        // while byte 0 keeps the state's value. Slot n goes to save_file(n + 1), so slot 0 is file
        // 1, printed below as save/save01.bin.
        SaveRecord record{};
        record.game_state = state;
        u8* t = record.game_state.saved_time;
        t[1] = static_cast<u8>(month), t[2] = static_cast<u8>(day), t[3] = static_cast<u8>(hour);
        t[4] = static_cast<u8>(minute);
        const auto* bytes = reinterpret_cast<const u8*>(&record);
        write_file(save_file(slot + 1), std::vector<u8>(bytes, bytes + sizeof record));
    }
    // The slot's file cut to its first size bytes.
    void cut_slot(int slot, size_t size) {
        std::vector<u8> bytes = read_file(save_file(slot + 1));
        bytes.resize(size);
        write_file(save_file(slot + 1), bytes);
    }
    // Message sheets as loose pictures, so that the box is drawn.
    void provide_message_sheets() {
        for (int number : {31004, 31005}) write_picture(number);
    }
    static bool box_drawn() {
        // A quad with its left edge at 128 and top at 112 is taken as the message box.
        for (const PushedQuad& q : pushed_quads())
            if (q.left() == 128 && q.top() == 112) return true;
        return false;
    }
    std::string label(int row) const { return g_save_slot_labels[row].label; }
};

// Page 2 holds slots 10 to 14, and labels show the slot plus one. Slot 10 is empty. Slot 12's cut
// file still holds the minute. Slot 13's file holds only the month, so day, hour and minute show
// 0. Month, day and hour are padded with a wide space, and the minute with a zero.
TEST_F(SaveScreen, LabelsShowTheSlotAndTheSavedTimeInFullWidth) {
    write_slot(11, 12, 25, 23, 59, loadable_state(1));
    write_slot(14, 1, 3, 7, 5, loadable_state(1));
    write_slot(12, 6, 7, 8, 9, loadable_state(1));
    cut_slot(12, 821);  // ends right after the saved time
    write_slot(13, 6, 7, 8, 9, loadable_state(1));
    cut_slot(13, 818);  // holds the month and nothing after it
    ui_build_save_slot_page(2);
    EXPECT_EQ(g_save_slot_labels[0].used, 0);
    EXPECT_EQ(label(0), kEmptyLabel);
    EXPECT_EQ(g_save_slot_labels[1].used, 1);
    EXPECT_EQ(label(1), wide("12") + "\x81\x44\x81\x40" + wide("12") + "\x81\x5e" + wide("25") + "\x81\x40" +
                            wide("23") + "\x81\x46" + wide("59"));
    EXPECT_EQ(g_save_slot_labels[2].used, 1) << "a short file is a used slot";
    EXPECT_EQ(label(2), wide("13") + "\x81\x44\x81\x40" + wide(" 6") + "\x81\x5e" + wide(" 7") + "\x81\x40" +
                            wide(" 8") + "\x81\x46" + wide("09"));
    EXPECT_EQ(label(3), wide("14") + "\x81\x44\x81\x40" + wide(" 6") + "\x81\x5e" + wide(" 0") + "\x81\x40" +
                            wide(" 0") + "\x81\x46" + wide("00"))
        << "what the file does not hold reads as 0";
    EXPECT_EQ(label(4), wide("15") + "\x81\x44\x81\x40" + wide(" 1") + "\x81\x5e" + wide(" 3") + "\x81\x40" +
                            wide(" 7") + "\x81\x46" + wide("05"));
}

TEST_F(SaveScreen, TheBadgeShowsOnlyOnThePageOfTheLastSave) {
    write_slot(7, 1, 1, 1, 1, loadable_state(1));
    // Slot 7 is on page 1 (slots 5 to 9) in row 2, so the badge sits at y 82 + 72 × 2 = 226. Only
    // the shown page's tab, sprite 404 + page, reads from source row 80.
    g_config_record.last_save_slot = 7;
    const struct {
        int page;
        bool shown;
    } cases[] = {{0, false}, {1, true}, {2, false}};
    for (const auto& c : cases) {
        ui_build_save_slot_page(c.page);
        ui_draw_save_slot_frames(c.page, -1);
        EXPECT_EQ(g_sprites[384].active == 1, c.shown) << "page " << c.page;
        if (c.shown) {
            EXPECT_EQ(g_sprites[384].y, 82 + 72 * 2);
        }
        EXPECT_EQ(g_sprites[404 + c.page].src_y, 80) << "the tab of the page shown";
    }
    // save_file(8) is slot 7's file; with it gone, the badge must be off even though the last-save
    // slot still names it.
    std::filesystem::remove(save_file(8));
    ui_build_save_slot_page(1);
    ui_draw_save_slot_frames(1, -1);
    EXPECT_EQ(g_sprites[384].active, 0) << "no badge on an empty slot";
}

// Keys turn pages with wrap-around; row 0 of a page then shows its first slot.
TEST_F(SaveScreen, PagesTurnAndWrap) {
    // Pages hold five slots each. From page 0, LEFT or NEXT wraps to page 8, whose first slot is
    // labelled 41. RIGHT or PRIOR goes to page 1, labelled 6. LEFT LEFT RIGHT goes 0 → 8 → 7 → 8.
    for (int slot : {0, 5, 40}) write_slot(slot, 2, 2, 2, 2, loadable_state(1));
    const struct {
        const char* keys;
        const char* first_slot;
    } cases[] = {
        {"LEFT", "41"}, {"NEXT", "41"}, {"RIGHT", "6"}, {"PRIOR", "6"}, {"LEFT LEFT RIGHT", "41"},
    };
    for (const auto& c : cases) {
        // The pointer is placed at (620, 470) before the keys, which are tapped 4 frames apart
        // from frame 30.
        std::string journal = "1 move 620 470\n";
        u32 frame = 30;
        std::string keys = c.keys;
        for (size_t at = 0; at < keys.size();) {
            size_t end = keys.find(' ', at);
            if (end == std::string::npos) end = keys.size();
            journal += tap(frame, keys.substr(at, end - at).c_str());
            frame += 4;
            at = end + 1;
        }
        journal += tap(frame, "ESCAPE");
        play(journal);
        EXPECT_EQ(ui_run_save_load_screen(1), -1) << c.keys;
        // One-digit slot numbers are padded with a space before widening, matching the labels'
        // format.
        std::string number = wide(std::strlen(c.first_slot) == 1 ? std::string(" ") + c.first_slot : c.first_slot);
        EXPECT_EQ(label(0).substr(0, number.size()), number) << c.keys;
    }
}

// The "answer" line supplies the reply to the question box. Pointer y 110 is row 0, and the rows
// below are 72 apart. A full-size and a 1000-byte old file must both stay byte for byte on "no".
// "Yes" writes a whole record holding game_vars[5] and sets the last-save slot to 0.
TEST_F(SaveScreen, OverwriteAsksAndNoKeepsTheFile) {
    const struct {
        const char* answer;
        bool written;
        size_t old_size;
    } cases[] = {{"no", false, sizeof(SaveRecord)}, {"yes", true, sizeof(SaveRecord)}, {"no", false, 1000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.old_size);
        write_slot(0, 4, 4, 4, 4, loadable_state(1));
        cut_slot(0, c.old_size);
        const std::vector<u8> old_file = read_file(save_file(1));
        g_game_state = loadable_state(60);
        g_game_state.game_vars[5] = 1234;
        play(std::string("0 answer ") + c.answer + "\n1 move 300 110\n" + tap(30, "RETURN") + tap(40, "ESCAPE"));
        EXPECT_EQ(ui_run_save_load_screen(0), -1) << "a save screen is only left by cancelling";
        auto boxes = headless_message_boxes();
        // Exactly one question is asked per overwrite, whatever the answer.
        ASSERT_EQ(boxes.size(), 1u) << c.answer;
        std::vector<u8> now = read_file(save_file(1));
        EXPECT_EQ(now == old_file, !c.written) << c.answer;
        if (c.written) {
            SaveRecord record;
            ASSERT_EQ(now.size(), sizeof record);
            std::memcpy(&record, now.data(), sizeof record);
            EXPECT_EQ(record.game_state.game_vars[5], 1234);
            EXPECT_EQ(g_config_record.last_save_slot, 0);
        }
    }
}

TEST_F(SaveScreen, AnEmptySlotIsWrittenWithoutAQuestion) {
    g_game_state = loadable_state(60);
    // Pointer y 182 is row 1, slot 1, which has no file, so the save goes straight to
    // save_file(2).
    play("1 move 300 182\n" + tap(30, "RETURN") + tap(40, "ESCAPE"));
    ui_run_save_load_screen(0);
    EXPECT_TRUE(headless_message_boxes().empty());
    EXPECT_EQ(read_file(save_file(2)).size(), sizeof(SaveRecord));
    EXPECT_EQ(g_save_slot_labels[1].used, 1) << "the page is built again after the save";
    EXPECT_EQ(g_config_record.last_save_slot, 1);
}

TEST_F(SaveScreen, AFailedWriteShowsMessage12AndKeepsTheLabel) {
    provide_message_sheets();
    // A plain file named "save" sits where the save folder would go. The save fails, the label
    // stays empty and the last-save slot keeps -1.
    write_file(folder_ / "save", {1, 2, 3});  // no folder can be made there
    g_game_state = loadable_state(60);
    play("1 move 300 110\n" + tap(30, "RETURN") + tap(50, "RETURN") + tap(70, "ESCAPE"));
    capture();
    ui_run_save_load_screen(0);
    EXPECT_TRUE(box_drawn());
    EXPECT_EQ(g_save_slot_labels[0].used, 0);
    EXPECT_EQ(label(0), kEmptyLabel);
    EXPECT_EQ(g_config_record.last_save_slot, -1);
    EXPECT_EQ(g_picture_slots[8].shown.tiles[0], nullptr) << "the box releases its sheet";
}

// A save into a read-only save folder says so in a line and shows the failed-save
// message, from the demo's own sheet.
TEST_F(SaveScreen, ASaveIntoAReadOnlyFolderSaysSoAndShowsItsMessage) {
    // The failed-save message is drawn from sheet 31004, built from the demo's message sheet
    // image.
    write_file(folder_ / "data" / "VIS" / "VIS31004.TM2",
               vt_tools::encode_tx(vt_tools::demo_message_sheet_image(31004), 4));
    std::filesystem::create_directories(folder_ / "save");
    g_game_state = loadable_state(60);
    play("1 move 300 110\n" + tap(30, "RETURN") + tap(50, "RETURN") + tap(70, "ESCAPE"));
    capture();
    std::string printed;
    {
        // The folder is read-only only within this scope, which covers the screen's run and the
        // capture of its printed line.
        ReadOnlyFolder read_only(folder_ / "save");
        testing::internal::CaptureStdout();
        ui_run_save_load_screen(0);
        printed = testing::internal::GetCapturedStdout();
    }
    EXPECT_EQ(printed, "save/save01.bin cannot be written (a read-only folder): the game is not saved\n");
    EXPECT_FALSE(std::filesystem::exists(save_file(1)));
    const PushedQuad* box = nullptr;
    for (const PushedQuad& q : pushed_quads())
        if (q.left() == 128 && q.top() == 112) box = &q;
    ASSERT_NE(box, nullptr) << "the message was not shown";
    EXPECT_NE(box->texture, nullptr) << "drawn from the sheet";
    // Texture coordinates of 0 and 0 place message 12 in the sheet's first cell.
    EXPECT_FLOAT_EQ(box->u0(), 0);  // message 12: the sheet's first cell
    EXPECT_FLOAT_EQ(box->v0(), 0);
}

TEST_F(SaveScreen, LoadingReplacesTheGameOrRefusesABadRecord) {
    // Slot 1's record has a choice count of 40 and is refused. Slot 2 has no file. Slot 3 is cut
    // to 1000 bytes, and slot 4 runs 4 bytes past a record. Rows are picked by pointer y: 110,
    // 182, 254, 326 and 398.
    GameState good = loadable_state(20);
    GameState bad = loadable_state(21);
    bad.choice_count = 40;
    write_slot(0, 1, 1, 1, 1, good);
    write_slot(1, 1, 1, 1, 1, bad);
    write_slot(3, 1, 1, 1, 1, good);
    cut_slot(3, 1000);
    write_slot(4, 1, 1, 1, 1, good);
    cut_slot(4, sizeof(SaveRecord) + 4);
    provide_message_sheets();
    const struct {
        const char* name;
        int pointer_y;
        int result;
        bool box;
    } cases[] = {{"good", 110, 0, false},        {"bad", 182, -1, true},       {"empty then cancel", 254, -1, false},
                 {"short file", 326, -1, true}, {"long file", 398, -1, true}};
    for (const auto& c : cases) {
        GameState live = loadable_state(90);
        g_game_state = live;
        play("1 move 300 " + std::to_string(c.pointer_y) + "\n" + tap(30, "RETURN") + tap(50, "RETURN") +
             tap(70, "ESCAPE"));
        capture();
        // The screen may print lines while loading; they are captured only so that they stay out
        // of the test output.
        testing::internal::CaptureStdout();
        EXPECT_EQ(ui_run_save_load_screen(1), c.result) << c.name;
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(box_drawn(), c.box) << c.name;
        // A good load returns 0 and replaces the game variables. Every failure returns -1 and
        // leaves the game state equal to the live one, except for the two counts the screen clears
        // on leaving.
        if (c.result == 0) {
            EXPECT_EQ(std::memcmp(g_game_state.game_vars, good.game_vars, sizeof good.game_vars), 0);
            EXPECT_EQ(g_sprites[414].active, 1) << "a load leaves the screen for the caller's rebuild";
        } else {
            live.glyph_count = 0;  // the screen's own text and parts are gone once it is left
            live.parts_count = 0;
            EXPECT_EQ(std::memcmp(&g_game_state, &live, sizeof live), 0) << c.name;
            EXPECT_EQ(g_sprites[414].active, 0) << c.name;
        }
    }
}

}  // namespace
