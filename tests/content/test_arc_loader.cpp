// The content loader: loose files before archives, lookups, LZS entries, damaged entries.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "content/arc_loader.h"
#include "content/arc_content_folder.h"
#include "support/folder_rights.h"
#include "support/used_up_descriptors.h"
#include "vt_anim.h"
#include "vt_asm.h"
#include "vt_demo_draw.h"
#include "vt_lzs.h"
#include "vt_ogg.h"
#include "vt_picture.h"

namespace {

// Holds what one arc_load_resource call returns. `allocated` starts at -1 so a test can tell
// whether the loader set it, and the destructor frees `data` only when the loader reported
// allocating it (1).
struct Loaded {
    void* data = nullptr;
    u32 size = 0;
    s32 allocated = -1;
    std::string text() const { return data ? std::string(static_cast<const char*>(data), size) : std::string(); }
    ~Loaded() {
        if (allocated == 1) std::free(data);
    }
};

// Passes a null caller buffer, so the loader must allocate the result itself and report that
// through `allocated`.
void load(int type, int number, Loaded& out) { out.data = arc_load_resource(type, number, &out.size, &out.allocated, nullptr); }

// Compresses `text` into a complete LZS block with vt_lzs_compress, header included, ready to be
// written as a loose file or packed.
std::vector<u8> lzs(const std::string& text) { return vt_lzs_compress(reinterpret_cast<const u8*>(text.data()), text.size()); }

using ArcLoader = ContentFolder;

// Runs all four pairings of a raw or LZS loose file against a raw or LZS archive entry. In every
// pairing the loose file's decoded text must be returned, in memory the loader allocated.
TEST_F(ArcLoader, LooseFileWinsOverArchiveCompressedOrNot) {
    for (bool loose_lzs : {false, true}) {
        for (bool archive_lzs : {false, true}) {
            SCOPED_TRACE(std::string("loose lzs ") + (loose_lzs ? "yes" : "no") + ", archive lzs " + (archive_lzs ? "yes" : "no"));
            pack({{RESOURCE_PICTURE, 5, bytes_of("from the archive"), archive_lzs}});
            // Each iteration packs a new archive, so the content table is reset before the load
            // looks the entry up.
            arc_reset_content_table();
            write("data/VIS/VIS00005.TM2", loose_lzs ? lzs("from the loose file") : bytes_of("from the loose file"));
            Loaded got;
            load(RESOURCE_PICTURE, 5, got);
            EXPECT_EQ(got.text(), "from the loose file");
            EXPECT_EQ(got.allocated, 1);
        }
    }
}

// A loose file of zero bytes counts as absent. The load goes on to the archive's compressed entry
// for script 3 and returns its decoded text.
TEST_F(ArcLoader, EmptyLooseFileFallsBackToArchive) {
    pack({{RESOURCE_SCRIPT, 3, bytes_of("script three"), true}});
    write("data/TAK/TAK00003.BIN", {});
    Loaded got;
    load(RESOURCE_SCRIPT, 3, got);
    EXPECT_EQ(got.text(), "script three");
}

// Packs, for each of the five archived types, a short raw entry as number 1 and a compressed entry
// of over 5,000 bytes as number 2. Every entry must come back byte for byte, and every index row's
// offset must be a multiple of 2048.
TEST_F(ArcLoader, EveryArchiveTypeLoadsRawAndCompressed) {
    std::vector<PackEntry> entries;
    for (int type : {RESOURCE_SCRIPT, RESOURCE_PICTURE, RESOURCE_BGM, RESOURCE_SE, RESOURCE_VOICE}) {
        entries.push_back({type, 1, bytes_of("raw " + std::to_string(type)), false});
        entries.push_back({type, 2, bytes_of(std::string(5000, 'z') + std::to_string(type)), true});
    }
    pack(entries);
    for (const PackEntry& entry : entries) {
        Loaded got;
        load(entry.type, entry.number, got);
        EXPECT_EQ(got.text(), std::string(entry.data.begin(), entry.data.end())) << entry.type << "/" << entry.number;
        const PacIndexEntry* row = arc_find_pac_entry(entry.type, entry.number, nullptr);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->offset % 2048, 0u);
    }
}

// With a caller buffer, the loader returns that same pointer and sets allocated to 0. It decodes
// the compressed 3,000-byte entry into the buffer and reports its decoded size, not its packed
// size.
TEST_F(ArcLoader, CallerBufferIsFilledAndNotOwned) {
    pack({{RESOURCE_BGM, 9, bytes_of(std::string(3000, 'q')), true}});
    std::vector<u8> buffer(3000, 0);
    u32 size = 0;
    s32 allocated = -1;
    void* got = arc_load_resource(RESOURCE_BGM, 9, &size, &allocated, buffer.data());
    EXPECT_EQ(got, buffer.data());
    EXPECT_EQ(allocated, 0);
    EXPECT_EQ(size, 3000u);
    EXPECT_EQ(std::string(buffer.begin(), buffer.end()), std::string(3000, 'q'));
}

// Nothing is packed, so picture 1 is in no source. Without a caller buffer, the loader returns
// null with size 0 and still reports allocated as 1.
TEST_F(ArcLoader, FailedLoadReportsNothing) {
    Loaded got;
    load(RESOURCE_PICTURE, 1, got);
    EXPECT_EQ(got.data, nullptr);
    EXPECT_EQ(got.size, 0u);
    EXPECT_EQ(got.allocated, 1);
    u8 buffer[4];
    s32 allocated = -1;
    // With a caller buffer, a failed load returns that buffer rather than null and reports
    // allocated 0. A null size pointer is accepted.
    EXPECT_EQ(arc_load_resource(RESOURCE_PICTURE, 1, nullptr, &allocated, buffer), buffer);
    EXPECT_EQ(allocated, 0);
}

TEST_F(ArcLoader, TypesWithoutArchiveFindNoEntry) {
    pack({{RESOURCE_PICTURE, 1, bytes_of("p"), false}});
    write("PAC/ANM.BIN", bytes_of("never opened"));
    // Movie and animation types, unused type numbers and -1 all find no index row, and loading any
    // of them gives nothing. This holds even though a file named PAC/ANM.BIN exists in the folder.
    for (int type : {int{RESOURCE_MOVIE}, int{RESOURCE_ANIM}, 3, 4, 9, 11, 13, -1}) {
        EXPECT_EQ(arc_find_pac_entry(type, 1, nullptr), nullptr) << type;
        Loaded got;
        load(type, 1, got);
        EXPECT_EQ(got.data, nullptr) << type;
    }
}

TEST_F(ArcLoader, NumbersMissingFromTableAreNotFound) {
    std::vector<PackEntry> entries;
    for (int number : {1, 2, 3, 10, 11, 40000}) entries.push_back({RESOURCE_VOICE, number, bytes_of("v"), false});
    pack(entries);
    for (int number : {1, 2, 3, 10, 11, 40000})
        EXPECT_NE(arc_find_pac_entry(RESOURCE_VOICE, number, nullptr), nullptr) << number;
    // 65,537 would be 1 if the 16-bit field were compared with a truncated number.
    for (int number : {0, 5, 9, 12, 39999, 40001, 65535, 65537, 99999, 100000, -1})
        EXPECT_EQ(arc_find_pac_entry(RESOURCE_VOICE, number, nullptr), nullptr) << number;
}

// Loose names are "data\" plus a type folder, then a forward slash, the folder's prefix, the
// number zero-padded to five digits, and the type's extension. Numbers above 99,999 or below 0,
// type 3 and negative types give no path.
TEST_F(ArcLoader, LoosePathNames) {
    struct Case {
        int type, number;
        const char* path;
    };
    for (const Case& c : {Case{1, 30001, "data\\VIS/VIS30001.TM2"}, Case{0, 7, "data\\TAK/TAK00007.BIN"},
                          Case{2, 10, "data\\BGM/BGM00010.OGG"}, Case{7, 51, "data\\_SE/_SE00051.OGG"},
                          Case{8, 99999, "data\\VCE/VCE99999.OGG"}, Case{10, 1, "data\\mov/MOV00001.MPG"},
                          Case{12, 0, "data\\ANM/ANM00000.BIN"}}) {
        std::string path;
        EXPECT_TRUE(arc_build_loose_path(c.type, c.number, path));
        EXPECT_EQ(path, c.path);
    }
    std::string path;
    for (auto [type, number] : {std::pair{3, 1}, std::pair{1, 100000}, std::pair{1, -1}, std::pair{-5, 1}})
        EXPECT_FALSE(arc_build_loose_path(type, number, path)) << type << "/" << number;
}

// The files are written with case that differs from the built path (for example
// Data/vis/vis00007.tm2 for data\VIS/VIS00007.TM2), and both are still found.
TEST_F(ArcLoader, LooseLookupIgnoresCase) {
    write("Data/vis/vis00007.tm2", bytes_of("mixed case"));
    write("Data/anm/Anm00000.bin", bytes_of("anim zero"));
    Loaded picture, anim;
    load(RESOURCE_PICTURE, 7, picture);
    load(RESOURCE_ANIM, 0, anim);
    EXPECT_EQ(picture.text(), "mixed case");
    EXPECT_EQ(anim.text(), "anim zero");
}

// 200 characters cycling through the alphabet. 200 is 0xC8, so the assertion confirms that the
// header's first size byte has its top bit set. The loader must still read the size as 200.
TEST_F(ArcLoader, LooseLzsWithHighSizeByteDecodes) {
    std::string text;
    for (int i = 0; i < 200; ++i) text += static_cast<char>('a' + i % 26);
    std::vector<u8> block = lzs(text);
    ASSERT_EQ(block[4], 0xC8);
    write("data/VIS/VIS00200.TM2", block);
    Loaded got;
    load(RESOURCE_PICTURE, 200, got);
    EXPECT_EQ(got.size, 200u);
    EXPECT_EQ(got.text(), text);
}

// Content as the game ships it, one of each type: a varied script (the demo's
// chapter 1), a picture, sounds and animation data.
struct Content {
    const char* name;
    int type;
    int number;
    std::vector<u8> bytes;
};

// Reads the five demo script sources from VT_SOURCE_DIR and assembles them together, then returns
// the compiled script for `number`. A source that cannot be opened reads as an empty string. A
// failed assembly fails the current test and yields an empty vector.
std::vector<u8> demo_script(int number) {
    std::map<int, std::string> sources;
    for (int n : {1, 11, 100, 200, 300}) {
        char file[32];
        std::snprintf(file, sizeof file, "/demo/scripts/%04d.vts", n);
        std::ifstream in(std::string(VT_SOURCE_DIR) + file, std::ios::binary);
        sources[n] = std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::map<int, std::vector<u8>> scripts;
    std::string error;
    EXPECT_TRUE(vt_assemble_scripts(sources, scripts, error)) << error;
    return scripts[number];
}

// Draws a 320 by 240 picture: a vertical gradient with a disc and a triangle over it, encoded with
// encode_tx.
std::vector<u8> picture() {
    vt_tools::RgbaImage image = vt_tools::blank(320, 240);
    vt_tools::vertical_gradient(image, 0, 0, 320, 240, {40, 90, 170, 255}, {250, 200, 120, 255});
    vt_tools::disc(image, 230, 70, 30, {255, 250, 230, 255});
    vt_tools::triangle(image, 0, 240, 120, 120, 260, 240, {30, 60, 50, 255});
    return vt_tools::encode_tx(image, 4);
}

// Encodes a short melody built from `hz`, 0 and 1.5 times `hz` as an Ogg stream, so each call with
// a different pitch gives different bytes.
std::vector<u8> sound(double hz) {
    return vt_ogg_encode(vt_melody({{hz, 120}, {0, 40}, {hz * 1.5, 160}}, 0.4, 1, 22050), 1, 22050);
}

std::vector<u8> animation() {
    vt_tools::AnimFile anim;
    anim.base = {0, 0, 0, 0, 64, 64};
    // Twelve frames are dealt round-robin into six tracks, two per track. Frame i carries 6 + i
    // and a 64 by 64 rectangle stepping across a four-column grid.
    for (int i = 0; i < 12; ++i) anim.tracks[i % 6].push_back({6 + i, {i, 2 * i, 64 * (i % 4), 64 * (i / 4), 64, 64}});
    return vt_tools::encode_anim(anim);
}

// Built once, on first use, as a function-local static. Script assembly and the encoders therefore
// run once per test binary, and every test shares these bytes.
const std::vector<Content>& contents() {
    static const std::vector<Content> all = {
        {"script", RESOURCE_SCRIPT, 100, demo_script(100)}, {"picture", RESOURCE_PICTURE, 1001, picture()},
        {"music", RESOURCE_BGM, 3, sound(220)},            {"sound effect", RESOURCE_SE, 12, sound(880)},
        {"voice", RESOURCE_VOICE, 101, sound(330)},         {"animation", RESOURCE_ANIM, 1001, animation()},
    };
    return all;
}

// Ways an LZS block comes to give fewer bytes than its header declares.
struct Cut {
    const char* name;
    std::vector<u8> (*apply)(std::vector<u8> block);
    u32 declared_more;  // how much its header declares beyond the content's size
};

// The first two cuts shorten the stream and leave the header's size as it was. The third keeps the
// stream whole and raises the declared size by one.
const Cut kCuts[] = {
    {"cut to half its stream",
     [](std::vector<u8> block) {
         // Keeps the whole header and the first half of the compressed stream.
         block.resize(ARC_LZS_HEADER_SIZE + (block.size() - ARC_LZS_HEADER_SIZE) / 2);
         return block;
     },
     0},
    {"one byte short",
     [](std::vector<u8> block) {
         block.pop_back();
         return block;
     },
     0},
    {"header one byte larger than the stream gives",
     [](std::vector<u8> block) {
         // Rewrites the four-byte declared size at offset 4. For content of 500 bytes, the header
         // then declares 501.
         const u32 declared = arc_lzs_decoded_size(block.data()) + 1;
         std::memcpy(block.data() + 4, &declared, 4);
         return block;
     },
     1},
};

// Builds the exact stdout line the loader prints for a damaged source, so the tests can compare
// the whole output.
std::string damage_line(const std::string& where, u32 declared, const char* outcome) {
    return where + " is damaged (its LZS data ends before " + std::to_string(declared) + " bytes): " + outcome + "\n";
}

// A loose file whose stream gives less than its header declares is passed over
// for the archive's good entry (or, for animation data, which has no archive,
// gives nothing), with one line naming the file.
TEST_F(ArcLoader, LooseFileCutShortGivesWayToTheArchive) {
    for (const Content& content : contents()) {
        for (const Cut& cut : kCuts) {
            SCOPED_TRACE(std::string(content.name) + ", " + cut.name);
            // Animation data has no archive, so an empty archive is packed for it and the damaged
            // loose file is its only source.
            const bool archived = content.type != RESOURCE_ANIM;
            pack(archived ? std::vector<PackEntry>{{content.type, content.number, content.bytes, true}}
                          : std::vector<PackEntry>{});
            arc_reset_content_table();
            std::string loose_path;
            ASSERT_TRUE(arc_build_loose_path(content.type, content.number, loose_path));
            // The loose file is the content compressed and then damaged by the current cut, while
            // the archive holds the same content compressed and whole.
            write(loose_path, cut.apply(vt_lzs_compress(content.bytes.data(), content.bytes.size())));
            testing::internal::CaptureStdout();
            Loaded got;
            load(content.type, content.number, got);
            // The loader prints the path with forward slashes, so the expected line uses them too.
            std::replace(loose_path.begin(), loose_path.end(), '\\', '/');
            // The size the loader names is the content's size, plus one for the cut that raises
            // the header's size.
            const u32 declared = static_cast<u32>(content.bytes.size()) + cut.declared_more;
            EXPECT_EQ(testing::internal::GetCapturedStdout(),
                      damage_line(loose_path, declared, archived ? "the archive's entry is used" : "nothing is loaded"));
            if (archived) {
                ASSERT_EQ(got.size, content.bytes.size());
                EXPECT_TRUE(std::equal(content.bytes.begin(), content.bytes.end(), static_cast<const u8*>(got.data)));
            } else {
                EXPECT_EQ(got.data, nullptr);
                EXPECT_EQ(got.size, 0u);
            }
        }
    }
}

// An archive entry whose stream gives less than its header declares gives
// nothing, with one line naming it, and leaves a caller's buffer as it was.
TEST_F(ArcLoader, ArchiveEntryCutShortGivesNothing) {
    for (const Content& content : contents()) {
        if (content.type == RESOURCE_ANIM) continue;  // no archive
        for (const Cut& cut : kCuts) {
            SCOPED_TRACE(std::string(content.name) + ", " + cut.name);
            // The damaged block is packed with the compression flag off, so pack stores it as
            // given. It becomes the archive entry itself, with no loose file beside it.
            const std::vector<u8> block = cut.apply(vt_lzs_compress(content.bytes.data(), content.bytes.size()));
            pack({{content.type, content.number, block, false}});
            arc_reset_content_table();
            // The loader is expected to name the size the damaged header declares, read back from
            // the block itself.
            const u32 declared = arc_lzs_decoded_size(block.data());
            const char* archive = nullptr;
            // The lookup also returns the name of the archive holding the row, which the expected
            // line starts with.
            ASSERT_NE(arc_find_pac_entry(content.type, content.number, &archive), nullptr);
            const std::string line = damage_line(std::string(archive) + " entry " + arc_entry_name(content.type, content.number),
                                                 declared, "nothing is loaded");

            // The buffer is filled with 0x5A and `size` starts at 1, so the checks can show that
            // the loader wrote no byte into the buffer and set the size to 0.
            std::vector<u8> buffer(declared, 0x5A);
            u32 size = 1;
            s32 allocated = -1;
            testing::internal::CaptureStdout();
            EXPECT_EQ(arc_load_resource(content.type, content.number, &size, &allocated, buffer.data()), buffer.data());
            EXPECT_EQ(testing::internal::GetCapturedStdout(), line);
            EXPECT_EQ(size, 0u);
            EXPECT_EQ(std::count(buffer.begin(), buffer.end(), 0x5A), static_cast<std::ptrdiff_t>(declared))
                << "the caller's buffer was written";

            // A second load without a caller buffer must print the same line again and give
            // nothing.
            testing::internal::CaptureStdout();
            Loaded got;
            load(content.type, content.number, got);
            EXPECT_EQ(testing::internal::GetCapturedStdout(), line);
            EXPECT_EQ(got.data, nullptr);
            EXPECT_EQ(got.size, 0u);
        }
    }
}

// The 50-character block gets a declared size far beyond anything its stream could give. Both the
// loose copy (script 1) and the archived copy (script 2) must load as nothing.
TEST_F(ArcLoader, ImpossibleDecodedSizeIsRefused) {
    std::vector<u8> block = lzs(std::string(50, 'k'));
    const u32 huge = 0xF0000000u;
    std::memcpy(block.data() + 4, &huge, 4);
    write("data/TAK/TAK00001.BIN", block);
    pack({{RESOURCE_SCRIPT, 2, block, false}});
    for (int number : {1, 2}) {
        Loaded got;
        load(RESOURCE_SCRIPT, number, got);
        EXPECT_EQ(got.data, nullptr) << number;
        EXPECT_EQ(got.size, 0u) << number;
    }
    // A size up to what the stream gives is taken; one byte more is refused, and
    // so is the most a block of its length could ever give.
    std::vector<u8> tight = lzs(std::string(4000, 'k'));
    const u32 bound = static_cast<u32>(arc_lzs_max_decoded_size(static_cast<u32>(tight.size())));
    // 3,999 and 4,000 are accepted, and the reported size equals the declared size. 4,001 and the
    // length bound are refused with size 0.
    for (u32 size : {3999u, 4000u, 4001u, bound}) {
        std::memcpy(tight.data() + 4, &size, 4);
        write("data/TAK/TAK00003.BIN", tight);
        Loaded got;
        load(RESOURCE_SCRIPT, 3, got);
        EXPECT_EQ(got.size, size <= 4000 ? size : 0u) << size;
    }
}

// A loose LZS file that cannot give what its header declares is passed over
// for the archive's entry, and each load says so in one line naming the file;
// an empty or a sound one says nothing.
TEST_F(ArcLoader, DamagedLooseFileIsSaidOncePerLoad) {
    std::vector<u8> cut = lzs(std::string(4000, 'k'));
    // Twenty bytes keep the header and only a few stream bytes.
    cut.resize(20);  // the file ends long before its 4,000 bytes
    // Five bytes, shorter than a whole LZS header.
    const std::vector<u8> header_cut = bytes_of(std::string("LZS\0\x05", 5));
    // A complete header declaring 0 bytes, which the loader treats like an empty file.
    const std::vector<u8> declares_nothing = bytes_of(std::string("LZS\0\0\0\0\0", 8));
    struct Case {
        const char* name;
        int type;
        std::vector<u8> loose;
        bool archive_has_it;
        std::string loaded;  // what the load gives
        std::string said;    // the line each load says
    } cases[] = {
        {"cut short, archive entry", RESOURCE_PICTURE, cut, true, "from the archive",
         "data/VIS/VIS00007.TM2 is damaged (its LZS data ends before 4000 bytes): the archive's entry is used\n"},
        {"cut short, no archive entry", RESOURCE_PICTURE, cut, false, "",
         "data/VIS/VIS00007.TM2 is damaged (its LZS data ends before 4000 bytes): nothing is loaded\n"},
        {"header cut short", RESOURCE_SE, header_cut, true, "from the archive",
         "data/_SE/_SE00007.OGG is damaged (its LZS header is cut short): the archive's entry is used\n"},
        {"declares 0 bytes: empty, as a file of 0 bytes", RESOURCE_SE, declares_nothing, true, "from the archive", ""},
        {"whole", RESOURCE_SE, lzs("from the loose file"), true, "from the loose file", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The archive entry is numbered 7 only when `archive_has_it` is set. Otherwise it is
        // numbered 8, so a lookup of number 7 misses the archive.
        pack({{c.type, c.archive_has_it ? 7 : 8, bytes_of("from the archive"), true}});
        arc_reset_content_table();
        std::string loose_path;
        ASSERT_TRUE(arc_build_loose_path(c.type, 7, loose_path));
        write(loose_path, c.loose);
        // Loading twice shows that the damage line is printed on every load, not just the first.
        for (int load_count = 0; load_count < 2; ++load_count) {
            testing::internal::CaptureStdout();
            Loaded got;
            load(c.type, 7, got);
            EXPECT_EQ(testing::internal::GetCapturedStdout(), c.said);
            EXPECT_EQ(got.text(), c.loaded);
        }
    }
}

TEST_F(ArcLoader, ShortEntriesAreReadSafely) {
    struct Case {
        std::string bytes;
        bool found;
    };
    // "A", "LZ" and "LZX" are not LZS blocks and load as raw bytes. "LZS" alone, a 7-byte header
    // and a header declaring 0 bytes all give nothing.
    const Case cases[] = {{"A", true}, {"LZ", true}, {"LZX", true}, {"LZS", false}, {std::string("LZS\0\x05\0\0", 7), false},
                          {std::string("LZS\0\0\0\0\0", 8), false}};
    int number = 1;
    for (const Case& c : cases) {
        std::string path;
        ASSERT_TRUE(arc_build_loose_path(RESOURCE_SE, number, path));
        write(path, bytes_of(c.bytes));
        Loaded got;
        load(RESOURCE_SE, number, got);
        EXPECT_EQ(got.data != nullptr, c.found) << number;
        if (c.found) {
            EXPECT_EQ(got.text(), c.bytes);
        }
        ++number;
    }
}

// Packs two raw 3,000-byte pictures, then truncates the archive at 5,096 bytes.
TEST_F(ArcLoader, ShortArchiveReadFails) {
    pack({{RESOURCE_PICTURE, 1, bytes_of(std::string(3000, 'a')), false},
          {RESOURCE_PICTURE, 2, bytes_of(std::string(3000, 'b')), false}});
    // Cut the archive inside the second entry.
    std::filesystem::resize_file(path("VISUAL.PAC"), 4096 + 1000);
    Loaded first, second;
    load(RESOURCE_PICTURE, 1, first);
    load(RESOURCE_PICTURE, 2, second);
    // The first entry lies wholly before the cut and still loads all 3,000 bytes, while the cut
    // second entry gives nothing.
    EXPECT_EQ(first.size, 3000u);
    EXPECT_EQ(second.data, nullptr);
    EXPECT_EQ(second.size, 0u);
}

TEST_F(ArcLoader, IndexRowsOutsideTheArchiveFail) {
    pack({{RESOURCE_PICTURE, 1, bytes_of(std::string(3000, 'a')), false}});
    const std::vector<u8> good = read(ARC_TABLE_FILE_NAME);
    // The picture table's first row follows the header and the script table's terminator.
    const size_t row = sizeof(ArcTableHeader) + sizeof(PacIndexEntry);
    struct Case {
        size_t field;
        u32 value;
    };
    // Each case overwrites one four-byte field of that row, at byte 4 or byte 8 within it. The
    // picture load must then give nothing.
    for (const Case& c : {Case{8, 0xFFFFFFF0u}, Case{8, 3000 + 2048}, Case{4, 0xFFFFF800u}, Case{4, 2048}, Case{8, 0}}) {
        std::vector<u8> table = good;
        std::memcpy(table.data() + row + c.field, &c.value, 4);
        write(ARC_TABLE_FILE_NAME, table);
        // Resets the content table so that the altered table file is read.
        arc_reset_content_table();
        Loaded got;
        load(RESOURCE_PICTURE, 1, got);
        EXPECT_EQ(got.data, nullptr) << c.field << " = " << c.value;
    }
}

// Why an entry gave nothing, as the lines about it name it: the weightier
// cause when both sources fail (a damaged loose file over an archive without
// the entry), and no descriptor left above all, for the entry may well be there.
TEST_F(ArcLoader, EachFailureIsNamedAsItIs) {
    namespace fs = std::filesystem;
    struct Case {
        const char* name;
        std::function<void()> arrange;
        bool descriptors_used_up;
        ArcLoadFailure failure;
    };
    const Case cases[] = {
        {"in the archive", [this] { pack({{RESOURCE_PICTURE, 1, bytes_of("p"), false}}); }, false,
         ArcLoadFailure::none},
        {"in no source", [this] { pack({{RESOURCE_PICTURE, 2, bytes_of("p"), false}}); }, false,
         ArcLoadFailure::missing},
        {"its row past the archive's end",
         [this] {
             pack({{RESOURCE_PICTURE, 1, bytes_of(std::string(3000, 'p')), false}});
             fs::resize_file(path("VISUAL.PAC"), 1000);
         },
         false, ArcLoadFailure::missing},
        {"a damaged loose file and no archive entry", [this] { write("data/VIS/VIS00001.TM2", bytes_of("LZS")); },
         false, ArcLoadFailure::damaged},
        {"a loose file that cannot be read",
         [this] {
             write("data/VIS/VIS00001.TM2", bytes_of("p"));
             fs::permissions(path("data/VIS/VIS00001.TM2"), fs::perms::none);
         },
         false, ArcLoadFailure::unreadable},
        {"in the archive, no file descriptor left", [this] { pack({{RESOURCE_PICTURE, 1, bytes_of("p"), false}}); },
         true, ArcLoadFailure::too_many_open_files},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty folder, so no case's files affect the next.
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        c.arrange();
        testing::internal::CaptureStdout();
        arc_reset_content_table();
        arc_find_pac_entry(RESOURCE_PICTURE, 1, nullptr);  // the table read while descriptors are left
        Loaded got;
        // Starts as unreadable, so the "none" case passes only if the loader itself writes its
        // result.
        ArcLoadFailure failure = ArcLoadFailure::unreadable;
        {
            // The inner block keeps both guards alive only around the load call.
            FolderRightsDropped rights;
            std::unique_ptr<UsedUpDescriptors> taken;
            if (c.descriptors_used_up) taken = std::make_unique<UsedUpDescriptors>();
            got.data = arc_load_resource(RESOURCE_PICTURE, 1, &got.size, &got.allocated, nullptr, &failure);
        }
        // Discards the captured output, since only the failure code and the returned pointer are
        // checked here.
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(static_cast<int>(failure), static_cast<int>(c.failure)) << arc_load_failure_words(failure);
        EXPECT_EQ(got.data != nullptr, c.failure == ArcLoadFailure::none);
    }
}

TEST_F(ArcLoader, TwoThreadsLoadAtOnce) {
    std::vector<PackEntry> entries;
    // Forty voice entries of 2,001 to 2,040 bytes each, with the even-numbered ones compressed.
    for (int n = 1; n <= 40; ++n) entries.push_back({RESOURCE_VOICE, n, bytes_of(std::string(2000 + n, 'v')), n % 2 == 0});
    pack(entries);
    arc_reset_content_table();
    auto body = [](int* ok) {
        for (int n = 1; n <= 40; ++n) {
            Loaded got;
            load(RESOURCE_VOICE, n, got);
            if (got.size == 2000u + static_cast<u32>(n)) ++*ok;
        }
    };
    int ok_a = 0, ok_b = 0;
    // Both threads load all forty entries concurrently. Each counts only the loads whose size
    // matches, so both counts must reach 40.
    std::thread a(body, &ok_a), b(body, &ok_b);
    a.join();
    b.join();
    EXPECT_EQ(ok_a, 40);
    EXPECT_EQ(ok_b, 40);
}

}  // namespace
