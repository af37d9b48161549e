// The demo game's screens end to end, headless, on input journals: the step back
// to the last choice, every setting of the system menu kept in the system file,
// the gallery with its viewer, and the music room.
//
// Every test builds the glyph cache first with a run of its own, so that the
// frames of the runs that follow keep to the virtual clock.
#include "demo_run_fixture.h"

namespace {

using namespace demo_run;

class DemoScreens : public DemoJourney {
protected:
    void SetUp() override {
        DemoJourney::SetUp();
        build_glyph_cache();
    }
    GameState run_journal(const std::string& text, int frames, const std::string& options = "") {
        const fs::path journal = folder_ / "journal.txt";
        std::ofstream(journal) << text;
        return run(frames, journal, options);
    }
    fs::path frame_file(int frame) const { return folder_ / ("f" + std::to_string(frame) + ".png"); }
    std::string dump(int frame) const { return " --dump-frame " + std::to_string(frame) + ":" + shell_quote(frame_file(frame).string()); }
};

// The system menu's commands are 40 pixels apart from y 96 in a column 184 wide.
int menu_command_y(int command) { return 116 + 40 * command; }
constexpr int kMenuX = 100;
constexpr int kMenuRollback = 3;

// ---------------------------------------------------------------------------
// Rollback: the first choice is taken, the story goes on to the evening; Esc
// opens the system menu over the waiting line and its "back to the last
// choice" item asks first.

constexpr int kChoiceTakenLastClick = 1150;  // the branch played, the evening line waits
constexpr int kMenuOpenFrame = 1200;
constexpr int kRollbackClickFrame = 1280;
constexpr int kChoiceBackFrame = 1400;

std::string rollback_journal(const char* answer) {
    Hand hand = main_story_hand(0);
    hand.last_click = kChoiceTakenLastClick;
    std::ostringstream out;
    out << journal_of(hand) << tap_key(kMenuOpenFrame, "ESCAPE") << kRollbackClickFrame - 5 << " answer " << answer << '\n'
        << click_at(kRollbackClickFrame, kMenuX, menu_command_y(kMenuRollback));
    return out.str();
}

// Yes: the list of the first choice is back as it was before the pick (the
// taken row in the read colour), and another row takes its branch.
TEST_F(DemoScreens, RollbackBringsTheChoiceBackForAnotherPick) {
    const GoldenFrame goldens[] = {{kChoiceBackFrame - 1, "the three places again, the beach taken", 969000995u}};
    const std::string journal = rollback_journal("yes");
    GameState back = run_journal(journal, kChoiceBackFrame, dump_options(folder_, goldens, std::size(goldens)));
    expect_boxes({"前の選択肢に戻りますか？ -> yes"});
    EXPECT_EQ(back.script_no, 100);
    EXPECT_EQ(back.choice_menu_open, 1);
    EXPECT_EQ(back.choice_count, 3);
    EXPECT_EQ(back.message_id, 1038);  // the question
    EXPECT_EQ(back.game_vars[30], 0);  // as before the pick
    expect_golden_frames(folder_, goldens, std::size(goldens));

    std::ostringstream other;
    other << journal << kChoiceBackFrame + 10 << " move 100 " << choice_row_y(1) << '\n';
    for (int frame = kChoiceBackFrame + 20; frame < kChoiceBackFrame + 120; frame += 6)
        other << frame << " press left\n" << frame + 2 << " release left\n";
    GameState shrine = run_journal(other.str(), kChoiceBackFrame + 150);
    expect_boxes({"前の選択肢に戻りますか？ -> yes"});
    EXPECT_EQ(shrine.script_no, 100);
    EXPECT_EQ(shrine.choice_menu_open, 0);
    EXPECT_EQ(shrine.game_vars[30], 2);  // the shrine
    EXPECT_TRUE(message_read(1200));     // its first line
    EXPECT_TRUE(choice_taken(1));        // both picks are marked
    EXPECT_TRUE(choice_taken(2));
    EXPECT_FALSE(choice_taken(3));
}

// No: the menu stays; Esc goes back to the same waiting line of the branch taken.
TEST_F(DemoScreens, RollbackAnsweredNoChangesNothing) {
    Hand hand = main_story_hand(0);
    hand.last_click = kChoiceTakenLastClick;
    GameState before = play(hand, kMenuOpenFrame - 1);
    expect_clean_output();
    GameState after = run_journal(rollback_journal("no") + tap_key(kRollbackClickFrame + 40, "ESCAPE"), kChoiceBackFrame);
    expect_boxes({"前の選択肢に戻りますか？ -> no"});
    EXPECT_EQ(after.choice_menu_open, 0);
    EXPECT_EQ(after.game_vars[30], 1);  // the beach
    EXPECT_EQ(after.message_id, before.message_id);
    EXPECT_EQ(after.pc, before.pc);
    EXPECT_TRUE(choice_taken(1));
    EXPECT_FALSE(choice_taken(2));
}

// ---------------------------------------------------------------------------
// The system menu's settings: Ctrl held from the prologue skips to the first
// choice, whose list waits; Esc opens the menu over it.

// Pixels of a dumped frame brighter than mid grey (the text on a dark page).
int lit_pixels(const fs::path& png) {
    vt_tools::RgbaImage image;
    std::string error;
    if (!vt_tools::read_png(png.string(), image, error)) {
        ADD_FAILURE() << png << ": " << error;
        return -1;
    }
    int lit = 0;
    for (size_t i = 0; i + 3 < image.rgba.size(); i += 4)
        if (image.rgba[i] + image.rgba[i + 1] + image.rgba[i + 2] > 3 * 128) ++lit;
    return lit;
}

constexpr int kSkipKeyDown = 306, kSkipKeyUp = 626, kSettingsMenuFrame = 656;

std::string skip_to_the_choice_and_open_the_menu() {
    std::ostringstream out;
    out << journal_of(Hand{kTitleNewGameX, kTitleNewGameY, 0, 0, 0, 200}) << kSkipKeyDown << " key down LCONTROL\n"
        << kSkipKeyUp << " key up LCONTROL\n" << tap_key(kSettingsMenuFrame, "ESCAPE");
    return out.str();
}

struct Setting {
    const char* what;
    int x, y;  // the button clicked
    int (*field)(const SystemRecord&);
    int expected;
};

// One button of every group but the display mode, none of them the default.
const Setting kSettings[] = {
    {"text speed: at once", 520, 168, [](const SystemRecord& r) { return int{r.text_delay}; }, 0},
    {"auto wait: longest", 424, 192, [](const SystemRecord& r) { return int{r.auto_wait}; }, 2},
    {"read colour: off", 519, 216, [](const SystemRecord& r) { return int{r.mark_read}; }, 0},
    {"skip stops at unread: off", 504, 240, [](const SystemRecord& r) { return int{r.stop_at_unread}; }, 0},
    {"music volume: second step", 448, 312, [](const SystemRecord& r) { return int{r.bgm_step}; }, 1},
    {"effect volume: middle step", 480, 336, [](const SystemRecord& r) { return int{r.se_step}; }, 2},
    {"voice volume: silent step", 416, 360, [](const SystemRecord& r) { return int{r.voice_step}; }, 0},
    {"effects: off", 472, 384, [](const SystemRecord& r) { return int{r.se_on}; }, 0},
    {"voices: off", 472, 408, [](const SystemRecord& r) { return int{r.voice_on}; }, 0},
};
constexpr int kFullScreenX = 431, kFullScreenY = 96;

void expect_settings(const SystemRecord& r, const char* when) {
    for (const Setting& s : kSettings) EXPECT_EQ(s.field(r), s.expected) << s.what << " " << when;
    EXPECT_EQ(r.bgm_volume, 70) << when;  // the volumes of the steps
    EXPECT_EQ(r.se_volume, 90) << when;
    EXPECT_EQ(r.voice_volume, 0) << when;
    EXPECT_EQ(r.mark_chosen, 1) << when;  // no button of its own
}

// Each group's button is clicked in the menu, the last one full screen; the
// system file keeps every choice. The next start reads them back: the menu
// shows them, the prologue's first page appears at once and its music is quieter.
TEST_F(DemoScreens, SystemMenuSettingsAreKeptInTheSystemFile) {
    constexpr int kFirstClick = 726, kClickStep = 20;  // a click holds the menu's input for ten frames
    constexpr int kPageAppearing = 222, kPageShown = 240;
    std::ostringstream changes;
    changes << skip_to_the_choice_and_open_the_menu();
    int frame = kFirstClick;
    for (const Setting& s : kSettings) changes << click_at(frame, s.x, s.y), frame += kClickStep;
    changes << click_at(frame, kFullScreenX, kFullScreenY) << frame + 40 << " move 600 20\n";
    const int changed_panel = frame + 90;
    changes << tap_key(changed_panel + 20, "ESCAPE");
    const fs::path first_wav = folder_ / "first.wav", second_wav = folder_ / "second.wav";
    GameState first = run_journal(changes.str(), changed_panel + 100,
                                  " --wav " + shell_quote(first_wav.string()) + dump(changed_panel) + dump(kPageAppearing) + dump(kPageShown));
    expect_clean_output();
    EXPECT_EQ(first.choice_menu_open, 1);  // the list waits again
    EXPECT_EQ(first.message_id, 1038);
    expect_settings(system_record(), "after the changes");
    EXPECT_EQ(config_record().windowed, 0);  // left full screen
    const int default_page_appearing = lit_pixels(frame_file(kPageAppearing));
    const int page_shown = lit_pixels(frame_file(kPageShown));
    const u32 first_panel = region_checksum(frame_file(changed_panel), 0, 120, 640, 360);
    EXPECT_LT(default_page_appearing, page_shown / 2) << "a glyph a frame";

    // The same start, the menu only looked at.
    const int read_panel = kSettingsMenuFrame + 110;
    GameState second = run_journal(skip_to_the_choice_and_open_the_menu() + std::to_string(kSettingsMenuFrame + 50) + " move 600 20\n" +
                                       tap_key(read_panel + 20, "ESCAPE"),
                                   read_panel + 100, " --wav " + shell_quote(second_wav.string()) + dump(read_panel) + dump(kPageAppearing));
    expect_clean_output();
    EXPECT_EQ(second.message_id, 1038);
    expect_settings(system_record(), "after a run that did not touch them");
    EXPECT_EQ(config_record().windowed, 1);  // every run starts windowed
    // Below the display mode, which every run starts windowed, the panel is the same.
    EXPECT_EQ(region_checksum(frame_file(read_panel), 0, 120, 640, 360), first_panel);
    const GoldenFrame goldens[] = {{read_panel, "the menu with the kept settings over the first choice", 702902599u}};
    expect_golden_frames(folder_, goldens, std::size(goldens));
    EXPECT_GE(lit_pixels(frame_file(kPageAppearing)), page_shown * 9 / 10) << "the whole page at once";
    const double default_music = wav_level(read_bytes(first_wav), 266, 306);
    const double quieter_music = wav_level(read_bytes(second_wav), 266, 306);
    EXPECT_GT(default_music, 0.0);
    EXPECT_GT(quieter_music, 0.0);
    EXPECT_LT(quieter_music, 0.75 * default_music);
}

// ---------------------------------------------------------------------------
// The title's second page, open once the story has ended: its first item the
// gallery, its second the music room.

constexpr int kTitleItemX = 320;
int title_item_y(int item) { return 352 + 36 * item; }
constexpr int kTitleReadyFrame = 420;  // the opening pictures clicked away, the menu dissolved in

// Clicks the opening pictures away with the pointer off the items, then turns to
// the second page and opens its item.
std::string open_from_the_second_page(int item) {
    std::ostringstream out;
    out << journal_of(Hand{600, 40, 0, 0, 0, kTitleReadyFrame - 60})
        << click_at(kTitleReadyFrame, kTitleThirdItemX, kTitleThirdItemY) << click_at(kTitleReadyFrame + 30, kTitleItemX, title_item_y(item));
    return out.str();
}

// After the story's end: the gallery from the title, the three pictures seen
// bright in their cells and the rest locked; the viewer on the first; Esc back
// to the grid and Esc again to the title.
TEST_F(DemoScreens, GalleryShowsTheSeenPictures) {
    play(whole_story_hand(0), kMainStoryFrames);
    expect_clean_output();
    ASSERT_EQ(system_var(1), 1);
    ASSERT_TRUE(gallery_seen(0));
    const GoldenFrame goldens[] = {
        {600, "the gallery's first page, three pictures seen", 3971384020u},
        {720, "the viewer on the music box", 4121543587u},
        {980, "the title's second page again", 2686438707u},
    };
    const std::string journal = open_from_the_second_page(0) + "500 move 320 440\n" + click_at(620, 131, 137) +
                                tap_key(740, "ESCAPE") + tap_key(840, "ESCAPE");
    GameState state = run_journal(journal, 1000, dump_options(folder_, goldens, std::size(goldens)));
    expect_clean_output();
    EXPECT_EQ(state.script_no, 1);  // no game begun: the title waits
    EXPECT_EQ(state.message_id, 0);
    expect_golden_frames(folder_, goldens, std::size(goldens));
    for (int entry : {0, 1, 2}) EXPECT_TRUE(gallery_seen(entry)) << entry;
    EXPECT_FALSE(gallery_seen(3));
}

// The music room, open from the title once an ending has been seen (the mark the
// ending leaves in the system file): Down twice steps the wheel to the third
// title, a click on it plays the track, Space stops it; left and opened again,
// the room shows the track it was left on.
TEST_F(DemoScreens, MusicRoomPlaysStopsAndRemembersTheTrack) {
    set_system_var(1, 1);
    constexpr int kPlay = 660, kStop = 820, kLeave = 920, kAgain = 1040;
    const GoldenFrame goldens[] = {
        {640, "the wheel on the third title", 1469476102u},
        {900, "the same after the track played and stopped", 1469476102u},
        {1010, "the title coming back between the visits", 2257031081u},
        {1200, "the room opened again on the third title", 1469476102u},
    };
    std::ostringstream journal;
    journal << open_from_the_second_page(1) << "560 move 600 40\n"
            << tap_key(580, "DOWN") << tap_key(600, "DOWN") << click_at(kPlay, 395, 227) << kPlay + 10 << " move 600 40\n"
            << tap_key(kStop, "SPACE") << tap_key(kLeave, "ESCAPE") << click_at(kAgain, kTitleItemX, title_item_y(1))
            << kAgain + 10 << " move 600 40\n";
    const fs::path wav = folder_ / "run.wav";
    GameState state = run_journal(journal.str(), 1250, " --wav " + shell_quote(wav.string()) + dump_options(folder_, goldens, std::size(goldens)));
    expect_clean_output();
    EXPECT_EQ(state.script_no, 1);
    const std::vector<char> sound = read_bytes(wav);
    const double before = wav_level(sound, 600, kPlay), playing = wav_level(sound, kPlay + 40, kStop), after = wav_level(sound, kStop + 20, kLeave);
    EXPECT_GT(playing, 1000.0);
    EXPECT_LT(before, playing / 10);
    EXPECT_LT(after, playing / 10);
    expect_golden_frames(folder_, goldens, std::size(goldens));
}

}  // namespace
