// Test fixture: an empty game folder in the temporary folder, made current for
// the content loader, and helpers to fill it.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "content/arc_content_table.h"
#include "plat_file.h"
#include "plat_types.h"
#include "vt_pack.h"
#include "support/temp_folder.h"

// Each test gets a fresh temporary folder as the game folder. TearDown clears the setting so that
// later tests do not read this folder.
class ContentFolder : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = fresh_temp_folder("vt_arc");
        plat_set_game_folder(folder_.string());
    }
    void TearDown() override {
        plat_set_game_folder("");
    }

    std::filesystem::path path(const std::string& relative) const { return folder_ / relative; }

    // Writes a file; relative may use the game's '\\' separators.
    void write(std::string relative, const std::vector<u8>& bytes) const {
        // Turning each '\\' into '/' makes the game's subfolders real directories.
        for (char& c : relative)
            if (c == '\\') c = '/';
        std::filesystem::path p = path(relative);
        // Missing parent folders are created first, so the stream can open.
        std::filesystem::create_directories(p.parent_path());
        // trunc replaces any earlier file of the same name.
        std::ofstream out(p, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    std::vector<u8> read(const std::string& relative) const {
        std::vector<u8> bytes;
        // The result of plat_read_all is not checked; the caller gets the vector as the read
        // leaves it.
        plat_read_all(relative, bytes);
        return bytes;
    }

    // With speakers left null, no speaker table is given, and the loader then reports all zeros.
    void pack(const std::vector<PackEntry>& entries, const u8* speakers = nullptr) const {
        std::string error;
        // A failing ASSERT returns only from this helper. The calling test keeps running.
        ASSERT_TRUE(vt_write_content(folder_.string(), entries, speakers, error)) << error;
    }

    std::filesystem::path folder_;
};

inline std::vector<u8> bytes_of(const std::string& text) { return std::vector<u8>(text.begin(), text.end()); }
