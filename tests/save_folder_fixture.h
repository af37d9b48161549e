// A fresh game folder per test for the save and system files; the records the
// files touch are put back afterwards.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/app_system_file.h"
#include "plat_file.h"
#include "script/vm_game_state.h"
#include "support/temp_folder.h"

// Points the game folder at a new temporary folder for each test and copies the config, system and
// game-state records before it, restoring all three after it, so one test's loads and saves leave
// nothing for the next.
class SaveFolderTest : public testing::Test {
protected:
    void SetUp() override {
        folder_ = fresh_temp_folder("vt_saves");
        plat_set_game_folder(folder_.string());
        saved_config_ = g_config_record;
        saved_system_ = g_system_record;
        saved_state_ = g_game_state;
    }

    void TearDown() override {
        plat_set_game_folder("");
        g_config_record = saved_config_;
        g_system_record = saved_system_;
        g_game_state = saved_state_;
    }

    std::filesystem::path save_folder() const { return folder_ / "save"; }
    std::filesystem::path save_file(int number) const {
        char name[16];
        // At least two digits: 3 gives save03.bin and 123 gives save123.bin, both of which fit the
        // 16-byte buffer.
        std::snprintf(name, sizeof name, "save%02d.bin", number);
        return save_folder() / name;
    }

    static std::vector<u8> read_bytes(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        // A file that cannot be opened reads as an empty vector, since the stream iterator starts
        // at its end.
        return std::vector<u8>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    void write_bytes(const std::filesystem::path& path, const std::vector<u8>& bytes) const {
        // Makes the parent folders first, so a test can plant a file where none exists yet.
        std::filesystem::create_directories(path.parent_path());
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    std::filesystem::path folder_;

private:
    ConfigRecord saved_config_;
    SystemRecord saved_system_;
    GameState saved_state_;
};

// Little-endian value of width bytes at offset.
inline u32 le_at(const std::vector<u8>& bytes, size_t offset, int width) {
    u32 value = 0;
    // Reads from the highest byte down: bytes 34 12 at offset 0, width 2, give 0x1234; at() throws
    // past the end.
    for (int i = width - 1; i >= 0; --i) value = (value << 8) | bytes.at(offset + static_cast<size_t>(i));
    return value;
}
inline void put_le(std::vector<u8>& bytes, size_t offset, int width, u32 value) {
    // Lowest byte first; bits beyond width bytes are dropped, so width 2 and 0x12345 write 45 23.
    for (int i = 0; i < width; ++i) bytes.at(offset + static_cast<size_t>(i)) = static_cast<u8>(value >> (8 * i));
}
