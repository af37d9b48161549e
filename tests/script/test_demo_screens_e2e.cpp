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
        std::ofstream(folder_ / "empty.txt");
        run(1, folder_ / "empty.txt");
        ASSERT_TRUE(fs::exists(folder_ / "font.bin"));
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
inline int menu_command_y(int command) { return 116 + 40 * command; }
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
    const GoldenFrame goldens[] = {{kChoiceBackFrame - 1, "the three places again, the beach taken", 3666561478u}};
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

}  // namespace
