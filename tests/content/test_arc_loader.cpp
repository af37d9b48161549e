// The content loader: loose files before archives, lookups, LZS entries, damaged entries.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "content/arc_loader.h"
#include "content/arc_content_folder.h"
#include "vt_lzs.h"

namespace {

struct Loaded {
    void* data = nullptr;
    u32 size = 0;
    s32 allocated = -1;
    std::string text() const { return data ? std::string(static_cast<const char*>(data), size) : std::string(); }
    ~Loaded() {
        if (allocated == 1) std::free(data);
    }
};

void load(int type, int number, Loaded& out) { out.data = arc_load_resource(type, number, &out.size, &out.allocated, nullptr); }

std::vector<u8> lzs(const std::string& text) { return vt_lzs_compress(reinterpret_cast<const u8*>(text.data()), text.size()); }

using ArcLoader = ContentFolder;

TEST_F(ArcLoader, LooseFileWinsOverArchiveCompressedOrNot) {
    for (bool loose_lzs : {false, true}) {
        for (bool archive_lzs : {false, true}) {
            SCOPED_TRACE(std::string("loose lzs ") + (loose_lzs ? "yes" : "no") + ", archive lzs " + (archive_lzs ? "yes" : "no"));
            pack({{RESOURCE_PICTURE, 5, bytes_of("from the archive"), archive_lzs}});
            arc_reset_content_table();
            write("data/VIS/VIS00005.TM2", loose_lzs ? lzs("from the loose file") : bytes_of("from the loose file"));
            Loaded got;
            load(RESOURCE_PICTURE, 5, got);
            EXPECT_EQ(got.text(), "from the loose file");
            EXPECT_EQ(got.allocated, 1);
        }
    }
}

TEST_F(ArcLoader, EmptyLooseFileFallsBackToArchive) {
    pack({{RESOURCE_SCRIPT, 3, bytes_of("script three"), true}});
    write("data/TAK/TAK00003.BIN", {});
    Loaded got;
    load(RESOURCE_SCRIPT, 3, got);
    EXPECT_EQ(got.text(), "script three");
}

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

TEST_F(ArcLoader, FailedLoadReportsNothing) {
    Loaded got;
    load(RESOURCE_PICTURE, 1, got);
    EXPECT_EQ(got.data, nullptr);
    EXPECT_EQ(got.size, 0u);
    EXPECT_EQ(got.allocated, 1);
    u8 buffer[4];
    s32 allocated = -1;
    EXPECT_EQ(arc_load_resource(RESOURCE_PICTURE, 1, nullptr, &allocated, buffer), buffer);
    EXPECT_EQ(allocated, 0);
}

TEST_F(ArcLoader, TypesWithoutArchiveFindNoEntry) {
    pack({{RESOURCE_PICTURE, 1, bytes_of("p"), false}});
    write("PAC/ANM.BIN", bytes_of("never opened"));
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

TEST_F(ArcLoader, LooseLookupIgnoresCase) {
    write("Data/vis/vis00007.tm2", bytes_of("mixed case"));
    write("Data/anm/Anm00000.bin", bytes_of("anim zero"));
    Loaded picture, anim;
    load(RESOURCE_PICTURE, 7, picture);
    load(RESOURCE_ANIM, 0, anim);
    EXPECT_EQ(picture.text(), "mixed case");
    EXPECT_EQ(anim.text(), "anim zero");
}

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

TEST_F(ArcLoader, TruncatedLzsStreamIsZeroFilled) {
    std::vector<u8> block = lzs(std::string(100, 'k'));
    block.resize(block.size() - 1);  // loses the last token
    write("data/TAK/TAK00001.BIN", block);
    Loaded got;
    load(RESOURCE_SCRIPT, 1, got);
    ASSERT_EQ(got.size, 100u);
    const std::string text = got.text();
    EXPECT_EQ(text.substr(0, 4), "kkkk");
    EXPECT_EQ(text.back(), '\0');
    EXPECT_EQ(text.find_first_not_of('k'), text.find_last_of('k') + 1);
    EXPECT_EQ(text.find_first_not_of('\0', text.find_last_of('k') + 1), std::string::npos);
}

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
    // One byte more than the block can produce is refused too; the bound itself is not.
    std::vector<u8> tight = lzs(std::string(4000, 'k'));
    const u32 bound = static_cast<u32>(arc_lzs_max_decoded_size(static_cast<u32>(tight.size())));
    for (u32 size : {bound, bound + 1}) {
        std::memcpy(tight.data() + 4, &size, 4);
        write("data/TAK/TAK00003.BIN", tight);
        Loaded got;
        load(RESOURCE_SCRIPT, 3, got);
        EXPECT_EQ(got.size, size == bound ? bound : 0u);
    }
}

// A loose LZS file that cannot give what its header declares is passed over
// for the archive's entry, and each load says so in one line naming the file;
// an empty or a sound one says nothing.
TEST_F(ArcLoader, DamagedLooseFileIsSaidOncePerLoad) {
    std::vector<u8> cut = lzs(std::string(4000, 'k'));
    cut.resize(20);  // the file ends long before its 4,000 bytes
    const std::vector<u8> header_cut = bytes_of(std::string("LZS\0\x05", 5));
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
        pack({{c.type, c.archive_has_it ? 7 : 8, bytes_of("from the archive"), true}});
        arc_reset_content_table();
        std::string loose_path;
        ASSERT_TRUE(arc_build_loose_path(c.type, 7, loose_path));
        write(loose_path, c.loose);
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

TEST_F(ArcLoader, ShortArchiveReadFails) {
    pack({{RESOURCE_PICTURE, 1, bytes_of(std::string(3000, 'a')), false},
          {RESOURCE_PICTURE, 2, bytes_of(std::string(3000, 'b')), false}});
    // Cut the archive inside the second entry.
    std::filesystem::resize_file(path("VISUAL.PAC"), 4096 + 1000);
    Loaded first, second;
    load(RESOURCE_PICTURE, 1, first);
    load(RESOURCE_PICTURE, 2, second);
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
    for (const Case& c : {Case{8, 0xFFFFFFF0u}, Case{8, 3000 + 2048}, Case{4, 0xFFFFF800u}, Case{4, 2048}, Case{8, 0}}) {
        std::vector<u8> table = good;
        std::memcpy(table.data() + row + c.field, &c.value, 4);
        write(ARC_TABLE_FILE_NAME, table);
        arc_reset_content_table();
        Loaded got;
        load(RESOURCE_PICTURE, 1, got);
        EXPECT_EQ(got.data, nullptr) << c.field << " = " << c.value;
    }
}

TEST_F(ArcLoader, TwoThreadsLoadAtOnce) {
    std::vector<PackEntry> entries;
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
    std::thread a(body, &ok_a), b(body, &ok_b);
    a.join();
    b.join();
    EXPECT_EQ(ok_a, 40);
    EXPECT_EQ(ok_b, 40);
}

}  // namespace
