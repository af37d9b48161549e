// Save files: slot paths, the record layout in the file, the time stamp,
// loading, failed writes and slots outside the range.
#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <memory>

#include "app/app_save_file.h"
#include "plat_thread.h"
#include "save_folder_fixture.h"
#include "support/folder_rights.h"

namespace {

// A game record whose every byte is known: byte i holds (i * 7 + seed) & 0xFF.
void fill_game_state(u8 seed) {
    auto* bytes = reinterpret_cast<u8*>(&g_game_state);
    for (size_t i = 0; i < sizeof g_game_state; ++i) bytes[i] = static_cast<u8>(i * 7 + seed);
}

std::vector<u8> game_state_bytes() {
    std::vector<u8> bytes(sizeof g_game_state);
    std::memcpy(bytes.data(), &g_game_state, bytes.size());
    return bytes;
}

class SaveFileTest : public SaveFolderTest {
protected:
    void SetUp() override {
        SaveFolderTest::SetUp();
        const PlatLocalTime time{2005, 12, 31, 23, 59, 30};
        plat_set_fixed_local_time(&time);
    }
    void TearDown() override {
        plat_set_fixed_local_time(nullptr);
        SaveFolderTest::TearDown();
    }
};

TEST_F(SaveFileTest, SaveWritesTheRecordLayoutWithTheLocalTime) {
    fill_game_state(3);
    g_game_state.script_no = 0x0102;
    g_game_state.pc = 0x11223344;
    g_game_state.game_vars[0] = -2;
    g_config_record.last_save_slot = -1;

    ASSERT_EQ(app_write_save_slot(0), 0);
    const std::vector<u8> file = read_bytes(save_file(1));
    ASSERT_EQ(file.size(), 5188u);

    struct Field {
        const char* name;
        size_t offset;
        std::vector<u8> bytes;
    };
    const Field fields[] = {
        {"text_is_name", 0, {0}},  // the history is empty: no preview, flag 0
        {"text", 1, std::vector<u8>(259, 0)},
        {"saved_time", 816, {0xD5, 0x0C, 0x1F, 0x17, 0x3B, 0x1E}},
        {"script_no", 964, {0x02, 0x01}},
        {"pc", 968, {0x44, 0x33, 0x22, 0x11}},
        {"game_vars[0]", 1742, {0xFE, 0xFF}},
    };
    for (const Field& f : fields)
        EXPECT_EQ(std::vector<u8>(file.begin() + static_cast<long>(f.offset),
                                  file.begin() + static_cast<long>(f.offset + f.bytes.size())),
                  f.bytes)
            << f.name;
    // The time is stamped into the live record too, and the file holds it whole.
    EXPECT_EQ(std::vector<u8>(file.begin() + 260, file.end()), game_state_bytes());
    EXPECT_EQ(g_config_record.last_save_slot, 0);
    EXPECT_FALSE(std::filesystem::exists(save_file(0))) << "the system file is not a slot";
}

TEST_F(SaveFileTest, SlotNIsFileNPlusOne) {
    for (int slot : {0, 9, 44}) {
        SCOPED_TRACE(slot);
        fill_game_state(static_cast<u8>(slot));
        ASSERT_EQ(app_write_save_slot(slot), 0);
        EXPECT_EQ(g_config_record.last_save_slot, slot);
        ASSERT_TRUE(std::filesystem::exists(save_file(slot + 1)));
        const std::vector<u8> file = read_bytes(save_file(slot + 1));
        EXPECT_EQ(std::vector<u8>(file.begin() + 260, file.end()), game_state_bytes());
    }
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(save_folder()), {}), 3);
}

TEST_F(SaveFileTest, SaveThenLoadBringsBackTheGameState) {
    fill_game_state(11);
    ASSERT_EQ(app_write_save_slot(7), 0);
    const std::vector<u8> saved = game_state_bytes();

    fill_game_state(99);
    ASSERT_EQ(app_load_save_slot(7), 0);
    EXPECT_EQ(game_state_bytes(), saved);

    std::vector<u8> head(5188);
    ASSERT_EQ(app_read_save_slot_head(7, head.data(), static_cast<int>(head.size())), 0);
    EXPECT_EQ(head, read_bytes(save_file(8)));
}

TEST_F(SaveFileTest, OnlyAFileOfExactlyOneRecordLoads) {
    fill_game_state(5);
    ASSERT_EQ(app_write_save_slot(2), 0);
    const std::vector<u8> good = read_bytes(save_file(3));

    for (size_t length : {size_t(0), size_t(260), size_t(5187), size_t(5189)}) {
        SCOPED_TRACE(length);
        std::vector<u8> bytes = good;
        bytes.resize(length, 0x5A);
        write_bytes(save_file(3), bytes);
        fill_game_state(42);
        const std::vector<u8> live = game_state_bytes();
        EXPECT_EQ(app_load_save_slot(2), -1);
        EXPECT_EQ(game_state_bytes(), live);
    }
    EXPECT_EQ(app_load_save_slot(30), -1) << "missing file";
    u8 head[16];
    EXPECT_EQ(app_read_save_slot_head(30, head, sizeof head), -1) << "missing file";
}

TEST_F(SaveFileTest, FailedSaveKeepsThePreviousFileAndLastSlot) {
    fill_game_state(1);
    ASSERT_EQ(app_write_save_slot(3), 0);
    const std::vector<u8> previous = read_bytes(save_file(4));
    g_config_record.last_save_slot = 12;

    // The temporary file cannot be created in a read-only save folder.
    fill_game_state(2);
    {
        ReadOnlyFolder read_only(save_folder());
        EXPECT_EQ(app_write_save_slot(3), -1);
    }
    EXPECT_EQ(read_bytes(save_file(4)), previous);
    EXPECT_EQ(g_config_record.last_save_slot, 12);

    // A folder in the slot file's place is not replaced.
    std::filesystem::create_directories(save_file(6) / "inside");
    EXPECT_EQ(app_write_save_slot(5), -1);
    EXPECT_TRUE(std::filesystem::is_directory(save_file(6) / "inside"));
    EXPECT_EQ(g_config_record.last_save_slot, 12);
}

// A failed write says in its line what stood in its way: a folder in the
// file's place, a file in the save folder's place, a game folder moved away
// while the game runs, else the cause the write met (here a read-only folder).
// What was in the way is left as it was.
TEST_F(SaveFileTest, AFailedWriteNamesWhatStandsInItsWay) {
    namespace fs = std::filesystem;
    struct Writer {
        const char* file;  // as the line names it
        fs::path path;
        std::function<int()> write;
        const char* consequence;
    };
    const Writer writers[] = {
        {"save/save04.bin", save_file(4), [] { return app_write_save_slot(3); }, "the game is not saved"},
        {"save/save00.bin", save_file(0), [] { return app_write_system_file(); },
         "the settings and read marks are not saved"},
    };
    enum class Block { folder_in_its_place, file_in_the_save_folders_place, read_only_save_folder, game_folder_moved };
    struct Case {
        const char* name;
        Block block;
        const char* cause;
    };
    const Case cases[] = {
        {"a folder in the file's place", Block::folder_in_its_place, "it is a folder"},
        {"a file in the save folder's place", Block::file_in_the_save_folders_place, "save is a file, not a folder"},
        {"a read-only save folder", Block::read_only_save_folder, "a read-only folder"},
        {"the game folder moved away while the game runs", Block::game_folder_moved, "the game folder is gone"},
    };
    const fs::path moved_folder = folder_.string() + ".moved";
    const std::vector<u8> not_a_folder = {'n', 'o', 't', ' ', 'a', ' ', 'f', 'o', 'l', 'd', 'e', 'r'};
    for (const Writer& w : writers)
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(w.file) + ", " + c.name);
            fs::remove_all(save_folder());
            std::vector<u8> previous;
            if (c.block == Block::folder_in_its_place) fs::create_directories(w.path / "inside");
            if (c.block == Block::file_in_the_save_folders_place) write_bytes(save_folder(), not_a_folder);
            if (c.block == Block::read_only_save_folder || c.block == Block::game_folder_moved) {
                ASSERT_EQ(w.write(), 0);
                previous = read_bytes(w.path);
            }
            if (c.block == Block::game_folder_moved) fs::rename(folder_, moved_folder);
            std::string printed;
            int result;
            {
                std::unique_ptr<ReadOnlyFolder> read_only;
                if (c.block == Block::read_only_save_folder) read_only = std::make_unique<ReadOnlyFolder>(save_folder());
                testing::internal::CaptureStdout();
                result = w.write();
                printed = testing::internal::GetCapturedStdout();
            }
            EXPECT_EQ(result, -1);
            EXPECT_EQ(printed, std::string(w.file) + " cannot be written (" + c.cause + "): " + w.consequence + "\n");
            switch (c.block) {
                case Block::folder_in_its_place: EXPECT_TRUE(fs::is_directory(w.path / "inside")); break;
                case Block::file_in_the_save_folders_place: EXPECT_EQ(read_bytes(save_folder()), not_a_folder); break;
                case Block::read_only_save_folder: EXPECT_EQ(read_bytes(w.path), previous); break;
                case Block::game_folder_moved:
                    // Nothing is made in its old place, and the saves it took with it are whole.
                    EXPECT_FALSE(fs::exists(folder_));
                    EXPECT_EQ(read_bytes(moved_folder / w.path.lexically_relative(folder_)), previous);
                    fs::rename(moved_folder, folder_);
                    break;
            }
        }
    fs::remove_all(save_folder());
}

// Runs the game from a folder as the player does: the game folder is the
// current folder. The current folder the test began in comes back at the end.
class FromTheCurrentFolder {
public:
    explicit FromTheCurrentFolder(const std::filesystem::path& folder)
        : previous_(::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
        entered_ = previous_ >= 0 && ::chdir(folder.c_str()) == 0;
        if (entered_) plat_set_game_folder("");
    }
    ~FromTheCurrentFolder() {
        if (previous_ < 0) return;
        EXPECT_EQ(::fchdir(previous_), 0);
        ::close(previous_);
    }
    FromTheCurrentFolder(const FromTheCurrentFolder&) = delete;
    FromTheCurrentFolder& operator=(const FromTheCurrentFolder&) = delete;

    bool entered() const { return entered_; }

private:
    int previous_;
    bool entered_ = false;
};

// The game folder deleted while the game runs from it (as a move to another
// disk does): the current folder still answers for itself, but nothing can be
// made in it, and the line says the folder is gone rather than what the write
// met on the way.
TEST_F(SaveFileTest, AGameFolderDeletedUnderTheRunningGameIsSaidGone) {
    namespace fs = std::filesystem;
    struct Writer {
        const char* file;  // as the line names it
        std::function<int()> write;
        const char* consequence;
    };
    const Writer writers[] = {
        {"save/save04.bin", [] { return app_write_save_slot(3); }, "the game is not saved"},
        {"save/save00.bin", [] { return app_write_system_file(); }, "the settings and read marks are not saved"},
    };
    for (const Writer& w : writers) {
        SCOPED_TRACE(w.file);
        fs::create_directories(folder_);
        std::string printed;
        int result;
        {
            FromTheCurrentFolder in_the_game_folder(folder_);
            ASSERT_TRUE(in_the_game_folder.entered());
            ASSERT_EQ(w.write(), 0) << "it saves while the folder is there";
            fs::remove_all(folder_);
            testing::internal::CaptureStdout();
            result = w.write();
            printed = testing::internal::GetCapturedStdout();
        }
        plat_set_game_folder(folder_.string());
        EXPECT_EQ(result, -1);
        EXPECT_EQ(printed, std::string(w.file) + " cannot be written (the game folder is gone): " + w.consequence + "\n");
        EXPECT_FALSE(fs::exists(folder_)) << "nothing is made in its old place";
    }
    fs::create_directories(folder_);
}

TEST_F(SaveFileTest, SlotsOutsideTheRangeTouchNothing) {
    fill_game_state(8);
    const std::vector<u8> live = game_state_bytes();
    g_config_record.last_save_slot = 4;
    for (int slot : {-1, 45, 100000, -2147483647 - 1}) {
        SCOPED_TRACE(slot);
        u8 head[16] = {};
        EXPECT_EQ(app_write_save_slot(slot), -1);
        EXPECT_EQ(app_load_save_slot(slot), -1);
        EXPECT_EQ(app_read_save_slot_head(slot, head, sizeof head), -1);
    }
    EXPECT_FALSE(std::filesystem::exists(save_folder()));
    EXPECT_EQ(game_state_bytes(), live);
    EXPECT_EQ(g_config_record.last_save_slot, 4);
}

TEST_F(SaveFileTest, PathIsTheGameFolderSaveFolderAndNumberedName) {
    ASSERT_FALSE(std::filesystem::exists(save_folder()));
    char path[kSavePathCapacity];
    ASSERT_EQ(app_build_save_path(path, sizeof path, 7), 0);
    EXPECT_EQ(std::string(path), plat_game_folder() + "/save/save07.bin");
    EXPECT_TRUE(std::filesystem::is_directory(save_folder())) << "created on first use";

    ASSERT_EQ(app_build_save_path(path, sizeof path, 45), 0);
    EXPECT_EQ(std::string(path), plat_game_folder() + "/save/save45.bin");

    // Too small a buffer is refused whole, and no buffer at all does nothing.
    const int needed = static_cast<int>(std::strlen(path)) + 1;
    std::memset(path, 'x', sizeof path);
    EXPECT_EQ(app_build_save_path(path, needed - 1, 45), -1);
    EXPECT_EQ(path[0], 'x');
    EXPECT_EQ(app_build_save_path(path, needed, 45), 0);
    EXPECT_EQ(app_build_save_path(nullptr, 100, 1), -1);
}

}  // namespace
