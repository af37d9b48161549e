// The demo game's saves end to end, headless, on input journals: a line saved
// in slot 3 through the system menu comes back after the program is quit from
// the menu and started again, and after a return to the title; the frame and
// the game record are those of the line as it was saved. A choice list saved
// from the menu comes back from the menu's load with its pick undone. Quitting
// from the menu asks first and writes the system file.
//
// Each test plays in a folder of its own (its save folder is its own); the
// glyph cache is built by a first empty run, so that frame numbers are the same
// in every run (a run that builds it starts its story later by the real time taken).
#include <cstdio>

#include "app/app_save_file.h"
#include "demo_run_fixture.h"
#include "plat_file.h"
#include "ui/ui_save_screen.h"

namespace {

using namespace demo_run;

// The story's clicks stop at frame 606, while Mio's line 1017 waits; her voice
// is over by frame 766. From then on the waiting line changes only by the wait
// icon, whose two cells swap every 20 frames, and by a blink now and then.
constexpr int kStoryLastClick = 606;
constexpr int kSavedLine = 1017;
constexpr int kNextLine = 1018;  // the narration that follows it
constexpr int kLineBefore = 1016;
constexpr int kLineStillFrame = 778;  // the waiting line, the icon on its first cell, before the menu opens at 806

// The waiting line, voice over, eyes open, the wait icon on its first cell.
constexpr u32 kSavedLineChecksum = 2845390815u;
// The system menu after a cancelled quit: the quit item lit, the music at its third step.
constexpr u32 kMenuAfterCancelChecksum = 1431922047u;
// The first choice's three places, the first row lit (as in the whole-game tests).
constexpr u32 kPlacesFirstLitChecksum = 4078856985u;
// The same list loaded after the shrine was picked: the first row lit, the shrine marked as taken.
constexpr u32 kPlacesLoadedChecksum = 2831072240u;

// Places on the screens (pointer positions inside the items).
constexpr int kMenuX = 100;                           // the menu's command column
constexpr int kMenuSaveY = 156, kMenuLoadY = 196, kMenuTitleY = 356, kMenuQuitY = 396;
constexpr int kBgmStepTwoX = 480, kBgmStepY = 312;    // the music volume's third step
constexpr int kSlotThreeX = 320, kSlotThreeY = 262;   // page 1, third row: the slot shown as 3
constexpr int kSlotThreeIndex = 2;                    // slot numbers count from 0; its file is save03.bin
constexpr int kTitleLoadX = 320, kTitleLoadY = 388;   // the title's second item

const char kQuitPrompt[] = "[message box] 確認: Veltrane を終了しますか？";
const char kTitleQuestion[] = "[message box] 選択: タイトル画面に戻りますか？ -> yes";

struct Journal {
    std::ostringstream out;
    Journal& text(const std::string& lines) {
        out << lines;
        return *this;
    }
    Journal& click(int frame, int x, int y) {
        out << frame << " move " << x << ' ' << y << '\n' << frame + 2 << " press left\n" << frame + 4 << " release left\n";
        return *this;
    }
    Journal& key(int frame, const char* name) {
        out << frame << " key down " << name << '\n' << frame + 1 << " key up " << name << '\n';
        return *this;
    }
    Journal& answer(int frame, const char* word) {
        out << frame << " answer " << word << '\n';
        return *this;
    }
};

// New game, every line up to Mio's line 1017, left waiting.
std::string story_to_the_line() {
    Hand hand = main_story_hand(0);
    hand.last_click = kStoryLastClick;
    return journal_of(hand);
}

// From the waiting line: Esc opens the system menu, its save item the save
// screen; a click on the third row saves into the empty slot at once; Esc leaves
// the screen and the line waits again from about frame 1096.
void save_in_slot_three(Journal& j) {
    j.key(806, "ESCAPE").click(882, kMenuX, kMenuSaveY).click(981, kSlotThreeX, kSlotThreeY).key(1036, "ESCAPE");
}
constexpr int kBackAtTheLineFrame = 1136;  // the line again, the icon on the same cell as at kLineStillFrame

// The label the save list shows for a used slot: number, month/day hour:minute, all full width.
std::string wide(const char* ascii) {
    std::string out;
    for (const char* c = ascii; *c != 0; ++c) {
        if (*c == ' ') out += "\x81\x40";
        else out += std::string("\x82") + static_cast<char>(*c + 0x1F);
    }
    return out;
}
std::string slot_label(int number, const u8* saved_time) {
    char n[8], month[8], day[8], hour[8], minute[8];
    std::snprintf(n, sizeof n, "%2d", number);
    std::snprintf(month, sizeof month, "%2d", saved_time[1]);
    std::snprintf(day, sizeof day, "%2d", saved_time[2]);
    std::snprintf(hour, sizeof hour, "%2d", saved_time[3]);
    std::snprintf(minute, sizeof minute, "%02d", saved_time[4]);
    return wide(n) + "\x81\x44\x81\x40" + wide(month) + "\x81\x5e" + wide(day) + "\x81\x40" + wide(hour) + "\x81\x46" +
           wide(minute);
}

class DemoSaves : public DemoJourney {
protected:
    void SetUp() override {
        DemoJourney::SetUp();
        build_glyph_cache();
    }
    GameState play_journal(const Journal& j, int frames, const std::string& options = "") {
        const fs::path journal = folder_ / "journal.txt";
        std::ofstream(journal) << j.out.str();
        return run(frames, journal, options);
    }
    std::string dump(int frame, const char* name) const {
        return " --dump-frame " + std::to_string(frame) + ":" + shell_quote(png(name).string());
    }
    fs::path png(const char* name) const { return folder_ / (std::string(name) + ".png"); }
    u32 checksum(const char* name) const {
        const u32 sum = frame_checksum(png(name));
        keep_frame(png(name), name, sum);
        return sum;
    }

    // The save file of slot 3 as the save list reads it: used, labelled with
    // its number and the time stamped into it, the only used slot of page 1.
    void expect_slot_three_listed(const GameState& saved) {
        plat_set_game_folder(folder_.string());
        ui_build_save_slot_page(0);
        plat_set_game_folder("");
        for (int row = 0; row < kSaveRowsPerPage; ++row)
            EXPECT_EQ(g_save_slot_labels[row].used, row == kSlotThreeIndex ? 1 : 0) << "row " << row;
        EXPECT_EQ(std::string(g_save_slot_labels[kSlotThreeIndex].label), slot_label(3, saved.saved_time));
        ConfigRecord config{};
        SystemRecord system{};
        ASSERT_TRUE(read_system_file(&config, &system));
        EXPECT_EQ(config.last_save_slot, kSlotThreeIndex) << "the badge marks slot 3";
    }
    GameState saved_record() const {
        std::vector<char> file = read_bytes(folder_ / "save" / "save03.bin");
        GameState state{};
        EXPECT_EQ(file.size(), sizeof(SaveRecord));
        if (file.size() == sizeof(SaveRecord)) std::memcpy(&state, file.data() + offsetof(SaveRecord, game_state), sizeof state);
        return state;
    }
};

// The save's stamp is the run's own local time: the runner's clock starts at
// 2000-01-01 00:00:00 and moves with the frames, and the save comes in the first minute.
bool stamped_in_the_runs_first_minute(const u8* saved_time) {
    const u8 expected[5] = {2000 % 256, 1, 1, 0, 0};
    return std::memcmp(saved_time, expected, sizeof expected) == 0 && saved_time[5] > 0 && saved_time[5] < 60;
}

// Copies the fields a load legitimately changes from one record into another, so
// that the rest can be compared byte for byte.
void take_fields_a_load_changes(const GameState& from, GameState& into) {
    std::memcpy(into.saved_time, from.saved_time, sizeof into.saved_time);
    into.se0_no = from.se0_no;
    into.se1_no = from.se1_no;
    into.plate2_shown = from.plate2_shown;
    into.plate1_shown = from.plate1_shown;
    std::memcpy(into.scene_sprites, from.scene_sprites, sizeof into.scene_sprites);
    std::memcpy(into.scene_anims, from.scene_anims, sizeof into.scene_anims);
}

// Play to a line, save it in slot 3, quit from the menu; start again, load slot 3
// from the title: the same frame and the same game record.
TEST_F(DemoSaves, SlotThreeSurvivesQuittingAndStartingAgain) {
    // The game as it stood at the line before the save: a run that ends there.
    Journal to_line;
    to_line.text(story_to_the_line());
    GameState at_line = play_journal(to_line, kLineStillFrame + 5);
    expect_clean_output();
    ASSERT_EQ(at_line.message_id, kSavedLine);

    // The first run: save, back at the line, then the menu's quit, confirmed.
    fs::remove_all(folder_ / "save");
    Journal first;
    first.text(story_to_the_line());
    save_in_slot_three(first);
    first.key(1206, "ESCAPE").answer(1276, "ok").click(1282, kMenuX, kMenuQuitY);
    constexpr int kAfterTheQuit = 1406;
    const std::string first_frames =
        dump(kLineStillFrame, "line") + dump(kBackAtTheLineFrame, "back") + dump(kAfterTheQuit, "after_quit");
    play_journal(first, 3000, first_frames);
    // The quit ended the run, long before its frame limit.
    expect_output_among({kQuitPrompt, "frame " + std::to_string(kAfterTheQuit) + " was not presented"});
    EXPECT_EQ(output_lines_with(std::string(kQuitPrompt) + " -> ok"), 1);
    EXPECT_EQ(output_lines_with("was not presented"), 1);
    EXPECT_EQ(checksum("line"), kSavedLineChecksum);
    EXPECT_EQ(checksum("back"), checksum("line")) << "the save screen put the scene back";
    const GameState saved = saved_record();
    expect_slot_three_listed(saved);
    EXPECT_TRUE(stamped_in_the_runs_first_minute(saved.saved_time)) << "the local time of the save";
    EXPECT_EQ(saved.plate2_shown, 0) << "the demo shows no plate";
    EXPECT_EQ(saved.plate1_shown, 0);
    EXPECT_EQ(saved.message_id, kSavedLine);

    // The second run: the title's load item, then the third row. Frames 10 to 146
    // click the logo and the opening pictures away; the title waits from 150.
    Journal second;
    second.text("1 move " + std::to_string(kTitleLoadX) + " " + std::to_string(kTitleLoadY) + "\n");
    for (int frame = 10; frame < 150; frame += 6) second.text(std::to_string(frame) + " press left\n" + std::to_string(frame + 2) + " release left\n");
    second.click(196, kTitleLoadX, kTitleLoadY).click(366, kSlotThreeX, kSlotThreeY);
    // The load replays the line's voice; by frame 570 it is over and the icon
    // is on the cell it had at kLineStillFrame of the first run.
    constexpr int kLoadedStillFrame = 570;
    GameState loaded = play_journal(second, kLoadedStillFrame + 10, dump(kLoadedStillFrame, "loaded"));
    expect_clean_output();
    EXPECT_EQ(checksum("loaded"), checksum("line")) << "the loaded line looks as it did when it was saved";

    // The record: that of the line before the save, but for what the save and
    // the load change on purpose: the time stamp, the two effect channels'
    // last numbers (the menu stops channel 1, the rebuild stops both, which
    // records 0) and the scene snapshot, taken at the save only.
    EXPECT_EQ(loaded.message_id, kSavedLine);
    EXPECT_EQ(loaded.se0_no, 0);
    EXPECT_EQ(loaded.se1_no, 0);
    EXPECT_EQ(std::memcmp(loaded.saved_time, saved.saved_time, sizeof saved.saved_time), 0);
    EXPECT_EQ(std::memcmp(loaded.scene_sprites, saved.scene_sprites, sizeof saved.scene_sprites), 0);
    EXPECT_EQ(std::memcmp(loaded.scene_anims, saved.scene_anims, sizeof saved.scene_anims), 0);
    GameState expected = at_line;
    take_fields_a_load_changes(loaded, expected);
    EXPECT_EQ(std::memcmp(&expected, &loaded, sizeof loaded), 0) << "the record of the line before the save";
    EXPECT_EQ(loaded.parts_count, at_line.parts_count) << "one window frame, as before the save";
    EXPECT_EQ(loaded.glyph_count, at_line.glyph_count);
}

// The menu's title item, answered yes, then the title's load: the saved line
// comes back and the story goes on from it.
TEST_F(DemoSaves, ReturnToTitleThenLoadGoesOnFromTheSavedLine) {
    Journal j;
    j.text(story_to_the_line());
    save_in_slot_three(j);
    j.key(1206, "ESCAPE").answer(1276, "yes").click(1282, kMenuX, kMenuTitleY);
    // The opening pictures again; the title waits from about frame 1576.
    j.click(1606, kTitleLoadX, kTitleLoadY).click(1796, kSlotThreeX, kSlotThreeY);
    // By frame 2006 the replayed voice is over and the icon is on the cell it has in kSavedLineChecksum.
    constexpr int kLoadedStillFrame = 2006;
    j.click(2056, kTitleLoadX, kTitleLoadY);  // the next line
    GameState state = play_journal(j, 2126, dump(kLoadedStillFrame, "loaded"));
    expect_output_among({kQuitPrompt, kTitleQuestion});
    EXPECT_EQ(output_lines_with(kTitleQuestion), 1);
    EXPECT_EQ(checksum("loaded"), kSavedLineChecksum);
    EXPECT_EQ(state.script_no, 100);
    EXPECT_EQ(state.message_id, kNextLine);
    EXPECT_EQ(state.name_text[0], 0) << "narration, no speaker";
    EXPECT_TRUE(message_read(kSavedLine)) << "the loaded line was passed";
    EXPECT_FALSE(message_read(kNextLine)) << "it still waits";
}

// A save while the first choice waits; the shrine is picked and the story goes
// on; the menu's load brings the list back, the pick undone, and the shop is
// picked instead.
TEST_F(DemoSaves, AChoiceSavedComesBackFromTheMenusLoad) {
    Hand hand = main_story_hand(0);
    hand.last_click = 1020;  // the last click passes the question: the list opens at frame 1019, its first row under the pointer
    Journal j;
    j.text(journal_of(hand));
    constexpr int kListFrame = 1146;
    j.key(1156, "ESCAPE").click(1232, kMenuX, kMenuSaveY).click(1331, kSlotThreeX, kSlotThreeY).key(1386, "ESCAPE");
    j.click(1506, 100, choice_row_y(1)).click(1566, 100, 200).click(1606, 100, 200);  // the shrine, two lines of it
    j.key(1706, "ESCAPE").click(1782, kMenuX, kMenuLoadY).click(1881, kSlotThreeX, kSlotThreeY);
    j.text("1966 move 100 " + std::to_string(choice_row_y(0)) + "\n");
    constexpr int kLoadedListFrame = 1996;
    j.click(2012, 100, choice_row_y(2));  // the shop
    GameState state = play_journal(j, 2206, dump(kListFrame, "list") + dump(kLoadedListFrame, "loaded"));
    expect_clean_output();
    EXPECT_EQ(checksum("list"), kPlacesFirstLitChecksum);
    EXPECT_EQ(checksum("loaded"), kPlacesLoadedChecksum);

    const GameState saved = saved_record();
    EXPECT_EQ(saved.choice_menu_open, 1);
    EXPECT_EQ(saved.choice_count, 3);
    EXPECT_EQ(saved.message_id, 1038);  // the question
    EXPECT_EQ(saved.game_vars[30], 0);
    EXPECT_EQ(state.game_vars[30], 3) << "the pick after the load";
    EXPECT_EQ(state.message_id, 1300);  // the shop's first line
    EXPECT_EQ(state.choice_menu_open, 0);
    EXPECT_TRUE(choice_taken(2)) << "the shrine, picked before the load";
    EXPECT_TRUE(choice_taken(3));
    EXPECT_FALSE(choice_taken(1));
    EXPECT_TRUE(message_read(1200)) << "the shrine's first line";
}

// Quit from the menu: cancelled, the menu stays; confirmed, the program
// ends with code 0 and writes the system file with the read marks and the
// option changed in the menu.
TEST_F(DemoSaves, QuitFromTheMenuAsksAndWritesTheSystemFile) {
    Journal j;
    j.text(story_to_the_line());
    j.key(806, "ESCAPE").click(882, kBgmStepTwoX, kBgmStepY);
    j.answer(906, "cancel").click(912, kMenuX, kMenuQuitY);
    j.answer(1006, "ok").click(1012, kMenuX, kMenuQuitY);
    constexpr int kMenuAfterCancel = 986, kAfterTheQuit = 1106;
    GameState state = play_journal(j, 3000, dump(kMenuAfterCancel, "menu") + dump(kAfterTheQuit, "after_quit"));
    expect_output_among({kQuitPrompt, "frame " + std::to_string(kAfterTheQuit) + " was not presented"});
    EXPECT_EQ(output_lines_with(std::string(kQuitPrompt) + " -> cancel"), 1);
    EXPECT_EQ(output_lines_with(std::string(kQuitPrompt) + " -> ok"), 1);
    EXPECT_EQ(output_lines_with("was not presented"), 1) << "the quit ended the run";
    // The menu went on after the cancel: the quit item lit, the music at its third step.
    EXPECT_EQ(checksum("menu"), kMenuAfterCancelChecksum);
    EXPECT_EQ(state.message_id, kSavedLine);

    ConfigRecord config{};
    SystemRecord system{};
    ASSERT_TRUE(read_system_file(&config, &system));
    EXPECT_EQ(system.bgm_step, 2);
    EXPECT_EQ(system.bgm_volume, 90);
    EXPECT_EQ(config.last_save_slot, -1);
    for (int id : {3, 9, kLineBefore}) EXPECT_TRUE(message_read(id)) << id;
    EXPECT_FALSE(message_read(kSavedLine)) << "its wait never ended";
    EXPECT_FALSE(fs::exists(folder_ / "save" / "save01.bin"));
}

}  // namespace
