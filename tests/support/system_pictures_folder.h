// Test fixture support: a game folder holding the pictures the game thread loads
// at start (system sheets 30001-30003, the opening logo 30010 and the title's
// pictures 30005-30008), so that runs of the whole program show no missing-picture boxes. Made once per test process.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/temp_folder.h"
#include "vt_picture.h"

inline std::string system_pictures_folder() {
    static const std::string folder = [] {
        const std::filesystem::path dir = run_temp_folder("vt_system_pictures");
        std::filesystem::create_directories(dir / "data" / "VIS");
        vt_tools::RgbaImage image;
        image.width = 16;
        image.height = 16;
        image.rgba.assign(16 * 16 * 4, 255);
        std::vector<u8> tx = vt_tools::encode_tx(image, 4);
        for (int number : {30001, 30002, 30003, 30005, 30006, 30007, 30008, 30010}) {
            std::ofstream out(dir / "data" / "VIS" / ("VIS" + std::to_string(number) + ".TM2"), std::ios::binary);
            out.write(reinterpret_cast<const char*>(tx.data()), static_cast<std::streamsize>(tx.size()));
        }
        // The run builds font.bin there too: the folder goes when the run ends.
        return dir.string();
    }();
    return folder;
}
