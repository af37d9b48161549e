// The content table file: index tables and the speaker table, missing or damaged files.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "content/arc_content_folder.h"
#include "content/arc_content_table.h"
#include "content/arc_loader.h"
#include "support/folder_rights.h"
#include "support/used_up_descriptors.h"

namespace {

using ArcContentTable = ContentFolder;

// Rows are 64 bytes apart. The zero fill supplies each row's terminating NUL.
std::vector<u8> speaker_rows() {
    std::vector<u8> table(ARC_SPEAKER_TABLE_BYTES, 0);
    // "悠" and "真琴" in CP932
    const u8 first[] = {0x97, 0x49};
    const u8 second[] = {0x90, 0x5E, 0x8B, 0xD5};
    std::memcpy(table.data(), first, sizeof first);
    std::memcpy(table.data() + 64, second, sizeof second);
    return table;
}

TEST_F(ArcContentTable, SpeakerTableComesFromTheFile) {
    const std::vector<u8> speakers = speaker_rows();
    // An empty entry list still writes a table file, which carries only the speaker rows.
    pack({}, speakers.data());
    EXPECT_EQ(std::memcmp(arc_speaker_table(), speakers.data(), ARC_SPEAKER_TABLE_BYTES), 0);
}

TEST_F(ArcContentTable, SpeakerTableIsZerosWithoutOne) {
    pack({{RESOURCE_SCRIPT, 1, bytes_of("s"), false}});
    const u8* table = arc_speaker_table();
    EXPECT_EQ(std::vector<u8>(table, table + ARC_SPEAKER_TABLE_BYTES), std::vector<u8>(ARC_SPEAKER_TABLE_BYTES, 0));
    // The index still loads when the speaker table is absent.
    EXPECT_NE(arc_find_pac_entry(RESOURCE_SCRIPT, 1, nullptr), nullptr);
}

TEST_F(ArcContentTable, PackerWritesTerminatorWithArchiveLength) {
    pack({{RESOURCE_SCRIPT, 1, bytes_of(std::string(134675, 'a')), false},
          {RESOURCE_SCRIPT, 2, bytes_of(std::string(125990, 'b')), false}});
    const PacIndexEntry* rows = arc_index_table(arc_table_index(RESOURCE_SCRIPT));
    EXPECT_EQ(rows[0].flag, 1);
    EXPECT_EQ(rows[0].offset, 0u);
    EXPECT_EQ(rows[0].size, 134675u);
    // The first entry ends at 134,675, but the second entry starts at the rounded-up offset
    // 135,168.
    EXPECT_EQ(rows[1].offset, 135168u);
    EXPECT_EQ(rows[1].size, 125990u);
    // The terminator has number 0. Both its offset and its size hold the archive length: 135,168 +
    // 125,990 = 261,158, rounded up to 262,144.
    EXPECT_EQ(rows[2].number, 0);
    EXPECT_EQ(rows[2].offset, 262144u);
    EXPECT_EQ(rows[2].size, 262144u);
}

TEST_F(ArcContentTable, PackerRejectsUnfitEntries) {
    std::vector<u8> no_nul(ARC_SPEAKER_TABLE_BYTES, 'x');
    struct Case {
        std::vector<PackEntry> entries;
        const u8* speakers;
    };
    // The cases are, in order: a movie entry, number 0, number 65536, a duplicated number 4, empty
    // data, and a speaker table with no NUL. The writer must refuse each one and give a reason.
    const Case cases[] = {
        {{{RESOURCE_MOVIE, 1, bytes_of("m"), false}}, nullptr},
        {{{RESOURCE_PICTURE, 0, bytes_of("p"), false}}, nullptr},
        {{{RESOURCE_PICTURE, 65536, bytes_of("p"), false}}, nullptr},
        {{{RESOURCE_PICTURE, 4, bytes_of("p"), false}, {RESOURCE_PICTURE, 4, bytes_of("q"), false}}, nullptr},
        {{{RESOURCE_PICTURE, 4, {}, false}}, nullptr},
        {{}, no_nul.data()},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(vt_write_content(folder_.string(), c.entries, c.speakers, error));
        EXPECT_FALSE(error.empty());
    }
}

// Loads the tables with stdout captured and returns what was printed.
std::string load_and_capture() {
    // After the reset, the first lookup reads the table again. The second lookup uses the loaded
    // table, so a message appears once per read, not once per lookup.
    arc_reset_content_table();
    ::testing::internal::CaptureStdout();
    arc_find_pac_entry(RESOURCE_PICTURE, 1, nullptr);
    arc_find_pac_entry(RESOURCE_SCRIPT, 1, nullptr);
    return ::testing::internal::GetCapturedStdout();
}

TEST_F(ArcContentTable, MissingFileMeansNoArchivesButLooseFilesWork) {
    pack({{RESOURCE_PICTURE, 1, bytes_of("archived"), false}});
    // With only the table file removed, the archive file remains, yet its entry cannot be found.
    std::filesystem::remove(path(ARC_TABLE_FILE_NAME));
    write("data/VIS/VIS00002.TM2", bytes_of("loose"));
    const std::string printed = load_and_capture();
    EXPECT_EQ(printed, "content table CONTENT.TBL: missing; archives are not used\n");
    EXPECT_EQ(arc_find_pac_entry(RESOURCE_PICTURE, 1, nullptr), nullptr);
    u32 size = 0;
    s32 allocated = 0;
    // Picture 2 is found as the loose file data/VIS/VIS00002.TM2, so a size of 5 is the length of
    // "loose".
    void* loose = arc_load_resource(RESOURCE_PICTURE, 2, &size, &allocated, nullptr);
    EXPECT_EQ(size, 5u);
    std::free(loose);
}

// A file that cannot be opened is said with the cause met.
TEST_F(ArcContentTable, AFileThatCannotBeOpenedIsSaidWithItsCause) {
    namespace fs = std::filesystem;
    enum class Block { none, file_removed, no_descriptor_left, no_read_rights };
    const struct {
        Block block;
        const char* why;
    } cases[] = {
        {Block::file_removed, "missing"},
        {Block::no_descriptor_left, "too many open files"},
        {Block::no_read_rights, "unreadable"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        pack({{RESOURCE_PICTURE, 1, bytes_of("archived"), false}});
        if (c.block == Block::file_removed) fs::remove(path(ARC_TABLE_FILE_NAME));
        if (c.block == Block::no_read_rights) fs::permissions(path(ARC_TABLE_FILE_NAME), fs::perms::none);
        std::string printed;
        arc_reset_content_table();
        ::testing::internal::CaptureStdout();
        {
            FolderRightsDropped rights;
            std::unique_ptr<UsedUpDescriptors> taken;
            if (c.block == Block::no_descriptor_left) taken = std::make_unique<UsedUpDescriptors>();
            arc_find_pac_entry(RESOURCE_PICTURE, 1, nullptr);
        }
        printed = ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(printed, std::string("content table CONTENT.TBL: ") + c.why + "; archives are not used\n");
        EXPECT_EQ(arc_find_pac_entry(RESOURCE_PICTURE, 1, nullptr), nullptr);
        // Removing the table, which may have no permissions left, lets the next case's pack start
        // fresh.
        fs::remove(path(ARC_TABLE_FILE_NAME));
    }
}

// An archive shorter than its table needs is said in one line when the table
// is read, naming its length and the length its rows need; its entries load
// as before, those within its length and none reaching past its end.
TEST_F(ArcContentTable, AnArchiveShorterThanItsTableNeedsIsSaid) {
    namespace fs = std::filesystem;
    // Two pictures of 3,000 bytes at 0 and 4,096: the table needs 7,096 bytes.
    const std::vector<PackEntry> pictures = {{RESOURCE_PICTURE, 1, bytes_of(std::string(3000, 'a')), false},
                                             {RESOURCE_PICTURE, 2, bytes_of(std::string(3000, 'b')), false}};
    // %u is filled with the cut length. 7096 is the second entry's offset of 4,096 plus its 3,000
    // bytes.
    const std::string short_line = "VISUAL.PAC is shorter than its table needs (%u of 7096 bytes): entries reaching "
                                   "past its end are not loaded\n";
    const struct {
        const char* name;
        u64 length;  // VISUAL.PAC cut to this; 0: removed
        bool said;
        bool second_loads;
    } cases[] = {
        {"cut to half", 4096, true, false},
        {"cut inside the last entry", 7095, true, false},
        {"cut to the end of the last entry", 7096, false, true},
        {"whole", 8192, false, true},
        {"cut to nothing", 0, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        pack(pictures);
        ASSERT_EQ(fs::file_size(path("VISUAL.PAC")), 8192u);
        if (c.length == 0) fs::remove(path("VISUAL.PAC"));
        else fs::resize_file(path("VISUAL.PAC"), c.length);
        char line[160];
        std::snprintf(line, sizeof line, short_line.c_str(), static_cast<unsigned>(c.length));
        EXPECT_EQ(load_and_capture(), c.said ? std::string(line) : std::string());
        for (int number : {1, 2}) {
            u32 size = 0;
            s32 allocated = 0;
            void* got = arc_load_resource(RESOURCE_PICTURE, number, &size, &allocated, nullptr);
            // The first entry loads whenever the archive exists. The second loads only when its
            // end at 7,096 lies within the cut.
            const bool loads = c.length != 0 && (number == 1 || c.second_loads);
            EXPECT_EQ(size, loads ? 3000u : 0u) << number;
            std::free(got);
        }
        // A second read prints the line again, because nothing remembers that it was reported
        // before.
        EXPECT_EQ(load_and_capture().empty(), !c.said) << "said each time the table is read";
    }
}

// Offsets in a file holding one picture (number 1), the other tables empty, and a speaker table.
constexpr size_t kRowsAt = sizeof(ArcTableHeader);
// Rows are 12 bytes each. The script table holds only its terminator row, so the picture rows
// follow it.
constexpr size_t kPictureRowsAt = kRowsAt + 12;  // after the script terminator

// Writes in the host's byte order, straight into the copy of the file.
void put_u32(std::vector<u8>& file, size_t at, u32 value) { std::memcpy(file.data() + at, &value, 4); }
void put_u16(std::vector<u8>& file, size_t at, u16 value) { std::memcpy(file.data() + at, &value, 2); }

TEST_F(ArcContentTable, MalformedFileMeansNoArchives) {
    const std::vector<u8> speakers = speaker_rows();
    pack({{RESOURCE_PICTURE, 1, bytes_of("archived"), false}}, speakers.data());
    const std::vector<u8> good = read(ARC_TABLE_FILE_NAME);
    // The intact file is the header, then six 12-byte rows, then the speaker table.
    ASSERT_EQ(good.size(), kRowsAt + 12 * 6 + ARC_SPEAKER_TABLE_BYTES);
    struct Case {
        const char* name;
        std::function<void(std::vector<u8>&)> damage;
        const char* why;
    };
    const Case cases[] = {
        {"empty", [](std::vector<u8>& f) { f.clear(); }, "shorter than its header"},
        {"magic", [](std::vector<u8>& f) { f[0] = 'X'; }, "not a content table"},
        {"version", [](std::vector<u8>& f) { put_u16(f, 4, 2); }, "unsupported version"},
        {"table count", [](std::vector<u8>& f) { put_u16(f, 6, 4); }, "unsupported version"},
        {"zero rows", [](std::vector<u8>& f) { put_u32(f, 8, 0); }, "bad row count"},
        {"huge rows", [](std::vector<u8>& f) { put_u32(f, 12, 0x40000000u); }, "bad row count"},
        {"rows past the end", [](std::vector<u8>& f) { put_u32(f, 12, 3); }, "size does not match its header"},
        {"truncated", [](std::vector<u8>& f) { f.pop_back(); }, "size does not match its header"},
        {"trailing byte", [](std::vector<u8>& f) { f.push_back(0); }, "size does not match its header"},
        {"speaker size", [](std::vector<u8>& f) { put_u32(f, 28, 100); }, "bad speaker table size"},
        {"no terminator", [](std::vector<u8>& f) { put_u16(f, kPictureRowsAt + 12 + 2, 9); },
         "a table is not ended by exactly one number-0 row"},
        {"early terminator", [](std::vector<u8>& f) { put_u16(f, kPictureRowsAt + 2, 0); },
         "a table is not ended by exactly one number-0 row"},
        {"speaker without NUL", [](std::vector<u8>& f) { std::memset(f.data() + f.size() - 64, 'x', 64); },
         "a speaker row has no terminating NUL"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case damages a fresh copy of the intact file, so exactly one fault is present.
        std::vector<u8> file = good;
        c.damage(file);
        write(ARC_TABLE_FILE_NAME, file);
        EXPECT_EQ(load_and_capture(), std::string("content table CONTENT.TBL: ") + c.why + "; archives are not used\n");
        EXPECT_EQ(arc_find_pac_entry(RESOURCE_PICTURE, 1, nullptr), nullptr);
        // A rejected file also leaves the speaker table reading as zeros.
        EXPECT_EQ(arc_speaker_table()[0], 0);
    }
    // Rewriting the intact file shows that a rejection does not persist: it loads silently and its
    // entry is found.
    write(ARC_TABLE_FILE_NAME, good);
    EXPECT_EQ(load_and_capture(), "");
    EXPECT_NE(arc_find_pac_entry(RESOURCE_PICTURE, 1, nullptr), nullptr);
}

}  // namespace
