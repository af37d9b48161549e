// Bad texts are told once for each place they stand: the same bytes in two
// messages, two choices or two scripts are told at each, while the same place
// laid out again (a rebuild after a load, a scrolled list, the backlog) is not.
#include <filesystem>
#include <map>
#include <set>
#include <sstream>

#include "script/message_test_support.h"

using namespace vt_test;

namespace {

// Where the scripts wait out the run (an end would start a new game).
const std::string kRest = "rest: wait 60000\njump @rest\n";
// The bad text of every case: two bytes ("ab") that make no character, written
// byte by byte, as the assembler refuses them written as characters.
const std::string kBad = "\"あ\\x61\\x62い\"";

std::string key(int frame, const char* name) {
    return std::to_string(frame) + " key down " + name + "\n" + std::to_string(frame + 1) + " key up " + name + "\n";
}

// A click on the message window's quick-load button.
std::string quick_load(int frame) {
    return std::to_string(frame) + " move 480 472\n" + std::to_string(frame + 2) + " press left\n" +
           std::to_string(frame + 4) + " release left\n" + std::to_string(frame + 6) + " move 100 100\n";
}

std::string choices(const std::vector<std::string>& texts) {
    std::string s;
    for (size_t i = 0; i < texts.size(); ++i)
        s += "choice_add id=" + std::to_string(100 + i) + " @rest, " + texts[i] + "\n";
    return s + "choice\nend\n" + kRest;
}

std::vector<std::string> lines_starting(const std::string& printed, const std::string& words) {
    std::vector<std::string> found;
    std::istringstream in(printed);
    for (std::string line; std::getline(in, line);)
        if (line.rfind(words, 0) == 0) found.push_back(line);
    return found;
}

struct Case {
    const char* what;
    std::map<int, std::string> scripts;  // script 1 and any it jumps to
    std::string journal;
    u32 frames;
    std::vector<std::pair<std::string, int>> told;  // words, and the MojiCodeError lines holding them
    int history_after = -1;                         // history lines at the end (-1 not checked)
};

class TextErrorPlaces : public ::testing::Test {
protected:
    void SetUp() override { reset_message_state(); }
    void TearDown() override {
        drop_script();
        reset_message_state();
    }
};

TEST_F(TextErrorPlaces, EachPlaceIsToldOnce) {
    const std::string two_messages = "msg 1 " + kBad + "\nmsg 2 " + kBad + "\n" + kRest;
    const std::string down_and_back = "20 key down DOWN\n120 key up DOWN\n140 key down UP\n240 key up UP\n";
    const Case cases[] = {
        {"the same bytes in two messages", {{1, two_messages}}, key(5, "RETURN"), 40, {{"the message at ", 2}}},
        {"the same bytes in two choices", {{1, choices({kBad, kBad})}}, "", 20,
         {{"choice 1 of the list at ", 1}, {"choice 2 of the list at ", 1}}},
        {"the same message at the same place of a second script",
         {{1, "msg 1 " + kBad + "\njump 2\n"}, {2, "msg 1 " + kBad + "\n" + kRest}}, key(5, "RETURN"), 40,
         {{"script 1, the message at 4:", 1}, {"script 2, the message at 4:", 1}}},
        {"a message rebuilt by three quick loads", {{1, two_messages}},
         key(5, "RETURN") + key(20, "HOME") + quick_load(90) + quick_load(190) + quick_load(290), 380,
         {{"the message at ", 2}, {"restored", 0}}, 1},
        {"a name rebuilt by a quick load", {{1, "name " + kBad + "\nmsg 1 \"い\"\nmsg 2 \"う\"\n" + kRest}},
         key(20, "HOME") + key(40, "RETURN") + quick_load(90), 170, {{"the name at ", 1}, {"restored", 0}}, 2},
        {"a list rebuilt by a quick load", {{1, choices({kBad, kBad})}}, key(10, "HOME") + quick_load(80), 170,
         {{"choice 1 of the list at ", 1}, {"choice 2 of the list at ", 1}}},
        {"a list scrolled to its end and back",
         {{1, choices({kBad, "\"い\"", "\"う\"", "\"え\"", kBad, "\"お\""})}}, down_and_back, 260,
         {{"choice 1 of the list at ", 1}, {"choice 5 of the list at ", 1}}},
        {"the backlog opened twice over told lines", {{1, two_messages}},
         key(5, "RETURN") + key(20, "PRIOR") + key(40, "ESCAPE") + key(60, "PRIOR") + key(80, "ESCAPE"), 100,
         {{"the message at ", 2}, {"history line", 0}}},
    };
    const std::string folder = system_pictures_folder();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        reset_message_state();
        std::filesystem::create_directories(folder + "/data/TAK");
        for (const auto& [number, source] : c.scripts) {
            if (number == 1) continue;  // run_game writes script 1
            const std::vector<u8> bytes = assemble_script(source);
            char name[64];
            std::snprintf(name, sizeof name, "/data/TAK/TAK%05d.BIN", number);
            ASSERT_TRUE(plat_write_all(folder + name, bytes.data(), bytes.size()));
        }
        const std::string printed = run_game(c.scripts.at(1), c.journal, c.frames);
        for (const auto& [number, source] : c.scripts) {
            if (number == 1) continue;
            char name[64];
            std::snprintf(name, sizeof name, "/data/TAK/TAK%05d.BIN", number);
            std::filesystem::remove(folder + name);
        }
        const std::vector<std::string> told = lines_starting(printed, "MojiCodeError: ");
        int expected_total = 0;
        for (const auto& [words, count] : c.told) {
            int naming = 0;
            for (const std::string& line : told) naming += line.find(words) != std::string::npos ? 1 : 0;
            EXPECT_EQ(naming, count) << words << "\n" << printed;
            expected_total += count;
        }
        EXPECT_EQ(static_cast<int>(told.size()), expected_total) << printed;
        EXPECT_EQ(std::set<std::string>(told.begin(), told.end()).size(), told.size()) << "a place told twice\n"
                                                                                         << printed;
        if (c.history_after >= 0) {
            EXPECT_EQ(g_history_count, c.history_after) << "the game was loaded\n" << printed;
        }
    }
}

// Each bad message remembers one place, so a loop over more bad messages than
// half the table of told places still tells each of them once, however often
// it comes round.
TEST_F(TextErrorPlaces, ALoopOverManyBadMessagesTellsEachPlaceOnce) {
    constexpr int kMessages = 300;
    // Ctrl, pressed before the first message and held, passes every message.
    std::string source = "wait 200\ntop:\n";
    for (int id = 1; id <= kMessages; ++id) source += "msg " + std::to_string(id) + " " + kBad + "\n";
    source += "jump @top\n";
    const std::string printed = run_game(source, "2 key down LCONTROL\n", 7 * 2 * kMessages);
    const std::vector<std::string> told = lines_starting(printed, "MojiCodeError: ");
    EXPECT_EQ(static_cast<int>(told.size()), kMessages) << printed.substr(0, 4000);
    EXPECT_EQ(std::set<std::string>(told.begin(), told.end()).size(), told.size()) << "a place told twice";
}

}  // namespace
