// The packer's data-folder collection and speaker names, end to end through the loader.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "content/arc_content_folder.h"
#include "content/arc_loader.h"
#include "vt_lzs.h"
#include "vt_pack.h"
#include "vt_picture.h"

namespace {

using VtPack = ContentFolder;

std::string load_text(int type, int number) {
    u32 size = 0;
    s32 allocated = 0;
    void* data = arc_load_resource(type, number, &size, &allocated, nullptr);
    std::string text = data ? std::string(static_cast<const char*>(data), size) : std::string("<none>");
    std::free(data);
    return text;
}

TEST_F(VtPack, PacksDataFolderAndLoaderReadsItBack) {
    // A fixed seed gives the same noise on every run. Random bytes do not shrink under LZS, so the
    // BGM entry below is expected to stay uncompressed.
    std::mt19937 random(5);
    std::string noise(3000, '\0');
    for (char& c : noise) c = static_cast<char>(random());
    // 5000 identical bytes compress well, so this script is expected to be stored as LZS.
    write("src/data/TAK/TAK00001.BIN", bytes_of(std::string(5000, 's')));
    write("src/data/vis/Vis30001.tm2", bytes_of("picture"));
    write("src/data/BGM/BGM00010.OGG", bytes_of(noise));
    write("src/data/_SE/_SE00051.OGG", bytes_of("effect"));
    write("src/data/VCE/VCE13364.OGG", bytes_of("voice"));
    write("src/data/VCE/VCE00000.OGG", bytes_of("number zero"));      // no archive number
    write("src/data/VCE/VCE70000.OGG", bytes_of("too large"));        // no archive number
    write("src/data/VCE/VCE00002.OGG", {});                           // empty
    write("src/data/VCE/VOICE2.OGG", bytes_of("not an entry name"));  // ignored
    write("src/data/ANM/ANM00001.BIN", bytes_of("loose only"));       // no archive

    std::vector<PackEntry> entries;
    std::vector<std::string> warnings;
    std::string error;
    // Compression is on here, so each entry is stored as LZS only where that makes it smaller.
    ASSERT_TRUE(vt_collect_data_folder(path("src").string(), true, entries, warnings, error)) << error;
    // Ten files are written but only five become entries: the script, picture, BGM, sound effect
    // and voice 13364. The files with a bad number, the empty file, the non-entry name and the ANM
    // folder are all left out.
    EXPECT_EQ(entries.size(), 5u);
    // Two numbers out of range, an empty file, and "picture", which is no picture (packed all the same).
    EXPECT_EQ(warnings.size(), 4u);
    for (const PackEntry& entry : entries) {
        // Compressed only where that is smaller: the script yes, the noise no.
        const bool lzs = arc_is_lzs(entry.data.data(), static_cast<u32>(entry.data.size()));
        // Only these two types are checked, because the other entries are short strings whose
        // stored form the test does not pin down.
        if (entry.type == RESOURCE_SCRIPT || entry.type == RESOURCE_BGM) {
            EXPECT_EQ(lzs, entry.type == RESOURCE_SCRIPT) << entry.type;
        }
    }
    // After packing, every entry must come back byte for byte through the loader. The script is
    // read back as its original 5000 bytes, so the loader undoes the LZS.
    pack(entries);
    EXPECT_EQ(load_text(RESOURCE_SCRIPT, 1), std::string(5000, 's'));
    EXPECT_EQ(load_text(RESOURCE_PICTURE, 30001), "picture");
    EXPECT_EQ(load_text(RESOURCE_BGM, 10), noise);
    EXPECT_EQ(load_text(RESOURCE_SE, 51), "effect");
    EXPECT_EQ(load_text(RESOURCE_VOICE, 13364), "voice");
    // Voice 0 was skipped at collection, so the loader finds nothing.
    EXPECT_EQ(load_text(RESOURCE_VOICE, 0), "<none>");
    // A file in a folder with no archive is not packed, so it cannot be loaded by type and number.
    EXPECT_EQ(load_text(RESOURCE_ANIM, 1), "<none>");
}

// The picture loader tells TX and TIM2 apart by their first bytes; anything else
// is packed with a warning naming the file, also when it is stored as LZS.
TEST_F(VtPack, WarnsAtPicturesNeitherTxNorTim2) {
    vt_tools::RgbaImage image{4, 4, std::vector<u8>(4 * 4 * 4, 200)};
    const std::vector<u8> tx = vt_tools::encode_tx(image, 4), tim2 = vt_tools::encode_tim2(image, 3);
    std::vector<u8> lzs_cut_short = vt_lzs_compress(tx.data(), tx.size());
    // Halving the compressed TX leaves an LZS block whose header promises more bytes than follow.
    lzs_cut_short.resize(lzs_cut_short.size() / 2);
    // The PNG signature followed by padding, so only its first bytes mark it as PNG.
    const std::vector<u8> png = bytes_of(std::string("\x89PNG\r\n\x1a\n") + std::string(200, '\0'));
    struct Case {
        const char* name;
        std::vector<u8> bytes;
        const char* warning;  // null: none
    } cases[] = {
        {"VIS00001.TM2", tx, nullptr},
        {"VIS00002.TM2", tim2, nullptr},
        {"VIS00003.TM2", vt_lzs_compress(tx.data(), tx.size()), nullptr},
        {"VIS00004.TM2", png, "a PNG file, not a TX or TIM2 picture (encode it with vt_picture)"},
        {"VIS00005.TM2", vt_lzs_compress(png.data(), png.size()), "decoded from LZS, a PNG file"},
        {"VIS00006.TM2", bytes_of("GIF89a picture"), "neither a TX nor a TIM2 picture"},
        {"VIS00007.TM2", bytes_of("T"), "neither a TX nor a TIM2 picture"},
        {"VIS00008.TM2", lzs_cut_short, "an LZS block that ends before the size its header gives"},
    };
    for (const Case& c : cases) write(std::string("src/VIS/") + c.name, c.bytes);
    // A script beside the pictures shows that only the picture folder is checked: it adds one
    // entry and no warning.
    write("src/TAK/TAK00001.BIN", bytes_of("not a picture, and not looked at as one"));
    // The warnings come from the source bytes, with LZS sources decoded first, so both passes must
    // give the same result.
    for (bool compress : {false, true}) {
        std::vector<PackEntry> entries;
        std::vector<std::string> warnings;
        std::string error;
        ASSERT_TRUE(vt_collect_data_folder(path("src").string(), compress, entries, warnings, error)) << error;
        EXPECT_EQ(entries.size(), std::size(cases) + 1) << "a picture with a warning is still packed";
        for (const Case& c : cases) {
            std::string said;
            // Gathers every warning that names this file, so a case that should be silent must
            // leave this empty.
            for (const std::string& w : warnings)
                if (w.find(c.name) != std::string::npos) said += w;
            if (c.warning == nullptr) {
                EXPECT_EQ(said, "") << c.name;
            } else {
                EXPECT_NE(said.find(c.warning), std::string::npos) << c.name << " gave: " << said;
                // Every picture warning also carries this tag.
                EXPECT_NE(said.find("VIS ERROR 1"), std::string::npos) << said;
            }
        }
        // One warning for each of the five cases that expect one, and none for the rest.
        EXPECT_EQ(warnings.size(), 5u);
    }
}

TEST_F(VtPack, MissingSourceFolderIsAnError) {
    std::vector<PackEntry> entries;
    std::vector<std::string> warnings;
    std::string error;
    // A missing source folder makes collection fail and must fill in the error text.
    EXPECT_FALSE(vt_collect_data_folder(path("nowhere").string(), false, entries, warnings, error));
    EXPECT_FALSE(error.empty());
}

TEST(VtSpeakers, NamesBecomeShiftJisRows) {
    std::vector<u8> table;
    std::string error;
    ASSERT_TRUE(vt_speaker_table_from_names({"悠", "真琴", "", "Ann"}, table, error)) << error;
    // 2048 bytes hold 32 rows of 64 bytes. The names land at offsets 0, 64, 128 and 192.
    ASSERT_EQ(table.size(), 2048u);
    // Each row is the name in Shift JIS followed by a terminating zero.
    EXPECT_EQ(std::vector<u8>(table.begin(), table.begin() + 3), (std::vector<u8>{0x97, 0x49, 0}));
    EXPECT_EQ(std::vector<u8>(table.begin() + 64, table.begin() + 69), (std::vector<u8>{0x90, 0x5E, 0x8B, 0xD5, 0}));
    // An empty name leaves a row that starts with the terminator.
    EXPECT_EQ(table[128], 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(table.data() + 192)), "Ann");

    // These are refused: 33 names for 32 rows, a 64-byte name with no room left for its
    // terminator, and a four-byte UTF-8 character.
    for (const std::vector<std::string>& bad :
         {std::vector<std::string>(33, "a"), std::vector<std::string>{std::string(64, 'a')},
          std::vector<std::string>{"\xF0\x9F\x98\x80"}}) {
        EXPECT_FALSE(vt_speaker_table_from_names(bad, table, error));
    }
    // 63 bytes plus the terminator fill a row exactly, so this name is accepted.
    EXPECT_TRUE(vt_speaker_table_from_names({std::string(63, 'a')}, table, error));
}

}  // namespace
