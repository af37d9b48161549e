// The glyph cache: addressing, the JIS/Shift-JIS mapping, a real build with the IPA font.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <signal.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include "gfx/txt_glyph_cache.h"
#include "gfx/txt_layout.h"
#include "plat_file.h"
#include "plat_font.h"
#include "support/only_font.h"
#include "support/run_process.h"
#include "support/set_up_missing.h"
#include "support/temp_folder.h"

namespace {

int page_alpha(const u8* pages, int page, int x, int y) {
    return pages[static_cast<size_t>(page) * kGlyphPageBytes + (static_cast<size_t>(y) * kGlyphPageSide + static_cast<size_t>(x)) * 4 + 3];
}

// Alpha sum and bounding box of a cell's coverage.
struct Coverage {
    int sum = 0, max = 0;
};
Coverage cell_coverage(const u8* pages, int glyph) {
    Coverage c;
    int page = glyph / 100, cell = glyph % 100;
    for (int y = 0; y < kGlyphCell; ++y)
        for (int x = 0; x < kGlyphCell; ++x) {
            int a = page_alpha(pages, page, cell % 10 * kGlyphCell + x, cell / 10 * kGlyphCell + y);
            c.sum += a;
            if (a > c.max) c.max = a;
        }
    return c;
}

int glyph_of(u16 sjis) {
    u16 jis = txt_sjis_to_jis(sjis);
    return ((jis >> 8) - 0x21) * 94 + ((jis & 0xFF) - 0x21);
}

}  // namespace

TEST(GlyphCache, JisShiftJisRoundTripOverTheWholeGrid) {
    EXPECT_EQ(txt_jis_to_sjis(0x2121), 0x8140);
    EXPECT_EQ(txt_jis_to_sjis(0x7E7E), 0xEFFC);
    for (int row = 0x21; row <= 0x7E; ++row)
        for (int col = 0x21; col <= 0x7E; ++col) {
            u16 jis = static_cast<u16>(row * 256 + col);
            ASSERT_EQ(txt_sjis_to_jis(txt_jis_to_sjis(jis)), jis) << std::hex << jis;
        }
}

TEST(GlyphCache, FontListIsJapaneseAndStable) {
    int count = plat_font_enumerate(nullptr, 0);
    ASSERT_GT(count, 0) << "no Japanese outline font (install fonts-ipafont-gothic)";
    std::vector<char[kPlatFontNameBytes]> a(static_cast<size_t>(count)), b(static_cast<size_t>(count));
    ASSERT_EQ(plat_font_enumerate(a.data(), count), count);
    ASSERT_EQ(plat_font_enumerate(b.data(), count), count);
    for (int i = 0; i < count; ++i) {
        EXPECT_STREQ(a[static_cast<size_t>(i)], b[static_cast<size_t>(i)]);
        EXPECT_NE(a[static_cast<size_t>(i)][0], '@');
    }
}

TEST(GlyphCache, CellHeightIsAscentPlusDescent) {
    PlatFont* font = plat_font_open(nullptr, 24, 400);
    ASSERT_NE(font, nullptr);
    PlatFontMetrics m{};
    plat_font_metrics(font, &m);
    EXPECT_EQ(m.ascent + m.descent, 24);
    EXPECT_GT(m.ascent, 12);
    // "あ": coverage in 65 levels, rows padded to 4 bytes, black box inside the cell.
    std::vector<u8> buffer(kGlyphBufferBytes);
    PlatGlyphMetrics g{};
    s32 bytes = plat_font_glyph(font, 0x82A0, PlatGlyphFormat::gray8, &g, buffer.data(), kGlyphBufferBytes);
    ASSERT_GT(bytes, 0);
    EXPECT_EQ(static_cast<u32>(bytes), (g.black_box_w + 3) / 4 * 4 * g.black_box_h);
    int top = 0;
    for (s32 i = 0; i < bytes; ++i) top = std::max(top, static_cast<int>(buffer[static_cast<size_t>(i)]));
    EXPECT_GT(top, 32);
    EXPECT_LE(top, 64);
    EXPECT_GE(g.origin_x, 0);
    EXPECT_LE(g.origin_x + static_cast<int>(g.black_box_w), 24);
    EXPECT_LE(g.origin_y, m.ascent);
    EXPECT_LE(static_cast<int>(g.black_box_h) - g.origin_y, m.descent);
    // A half-width katakana byte is a character too; an undefined lead byte is not.
    EXPECT_EQ(plat_font_glyph(font, 0x00A0, PlatGlyphFormat::gray8, &g, buffer.data(), kGlyphBufferBytes), -1);
    plat_font_close(font);
}

// Builds font.bin once into a temporary folder and checks its layout and glyphs.
class GlyphCacheBuild : public testing::Test {
protected:
    static void SetUpTestSuite() {
        folder_ = fresh_temp_folder("veltrane_font_build").string();
        plat_set_game_folder(folder_);
        txt_font_cache_thread();
        ready_ = g_font_ready.load(std::memory_order_acquire);
        pages_.resize(kFontCacheBytes);
        read_ok_ = txt_read_font_cache(pages_.data()) == 1;
        plat_set_game_folder("");
    }
    static std::string folder_;
    static std::vector<u8> pages_;
    static bool read_ok_;
    static int ready_;  // the ready flag the build left
};
std::string GlyphCacheBuild::folder_;
std::vector<u8> GlyphCacheBuild::pages_;
bool GlyphCacheBuild::read_ok_ = false;
int GlyphCacheBuild::ready_ = 0;

TEST_F(GlyphCacheBuild, WritesTheWholeFileAndSignalsReady) {
    EXPECT_EQ(ready_, 1);
    ASSERT_TRUE(read_ok_);
    EXPECT_EQ(std::filesystem::file_size(folder_ + "/font.bin"), static_cast<uintmax_t>(kFontCacheBytes));
}

TEST_F(GlyphCacheBuild, GlyphsSitInTheirCells) {
    ASSERT_TRUE(read_ok_);
    EXPECT_EQ(cell_coverage(pages_.data(), glyph_of(0x8140)).max, 0);  // ideographic space
    Coverage a = cell_coverage(pages_.data(), glyph_of(0x82A0));       // "あ"
    EXPECT_GT(a.sum, 0);
    EXPECT_EQ(glyph_of(0xEFFC), 8835);
    // Nothing outside the 10 x 10 cells, and nothing on page 88 past cell 35.
    for (int p = 0; p < kGlyphPageCount; ++p)
        for (int y = 0; y < kGlyphPageSide; ++y)
            for (int x = 0; x < kGlyphPageSide; ++x) {
                bool in_cells = x < 240 && y < 240 && (p < 88 || (y / 24) * 10 + x / 24 < 36);
                if (!in_cells) {
                    ASSERT_EQ(page_alpha(pages_.data(), p, x, y), 0) << p << " " << x << "," << y;
                }
            }
}

TEST_F(GlyphCacheBuild, NoGlyphLeavesItsCell) {
    // Each glyph rendered alone into an empty page lies inside its own 24 x 24 cell.
    ASSERT_EQ(txt_prepare_font_list(), 0);
    ASSERT_EQ(txt_open_glyph_font(0, 24, 400), 0);
    u8* page = txt_font_page_image();
    for (int i = 0; i < kGlyphCount; i += 7) {
        std::memset(page, 0, kGlyphPageBytes);
        txt_render_glyph(0, txt_jis_to_sjis(static_cast<u16>((0x21 + i / 94) * 256 + 0x21 + i % 94)), 24, 24);
        for (int y = 0; y < 72; ++y)
            for (int x = 0; x < 72; ++x)
                if (page[(static_cast<size_t>(y) * 256 + static_cast<size_t>(x)) * 4 + 3] != 0) {
                    ASSERT_TRUE(x >= 24 && x < 48 && y >= 24 && y < 48) << "glyph " << i << " at " << x << "," << y;
                }
    }
    txt_close_glyph_font();
}

TEST_F(GlyphCacheBuild, WrongSizeIsRebuiltAndUnwritableFolderKeepsPages) {
    const std::string folder = fresh_temp_folder("veltrane_font_rebuild").string();
    plat_set_game_folder(folder);
    plat_write_all("font.bin", "short", 5);
    txt_font_cache_thread();
    EXPECT_EQ(std::filesystem::file_size(folder + "/font.bin"), static_cast<uintmax_t>(kFontCacheBytes));
    EXPECT_EQ(txt_font_pages_in_memory(), nullptr);
    // A folder where font.bin cannot be created: the pages stay in memory for the upload.
    plat_set_game_folder(folder + "/missing/deeper");
    txt_font_cache_thread();
    ASSERT_NE(txt_font_pages_in_memory(), nullptr);
    EXPECT_GT(cell_coverage(txt_font_pages_in_memory(), glyph_of(0x82A0)).sum, 0);
    // A later run that finds font.bin no longer needs them.
    plat_set_game_folder(folder);
    txt_font_cache_thread();
    EXPECT_EQ(txt_font_pages_in_memory(), nullptr);
    plat_set_game_folder("");
}

// font.bin as a first run of the program draws it when its only font is the
// file of that name under /usr/share/fonts (a fontconfig configuration of its
// own); empty when that font is not installed (the row is then skipped at a
// desk and fails under CI).
std::vector<u8> cache_drawn_only_from(const std::string& font_file) {
    namespace fs = std::filesystem;
    const fs::path font = installed_font_file(font_file);
    if (font.empty()) return {};
    fs::path folder = fresh_temp_folder("vt_font_only");
    const fs::path conf = write_only_font_config(folder, font), game = folder / "game";
    fs::create_directories(game);
    ProcessResult run = run_process("env FONTCONFIG_FILE=" + shell_quote(conf.string()) + " " +
                                        shell_quote(VT_HEADLESS_EXE) + " --frames 1 " + shell_quote(game.string()),
                                    true);
    EXPECT_EQ(run.exit_code, 0) << run.output;
    std::vector<u8> cache;
    EXPECT_TRUE(plat_read_all((game / "font.bin").string(), cache)) << font_file << ": " << run.output;
    return cache;
}

// An existing font.bin is compared with what the font that would draw it now
// (the suite's IPAGothic) draws: one drawn from another font, the boxes of a
// font without Japanese among them, or damaged, or of a wrong size, is built
// again, the reason said in one line before the line naming the font; one that
// matches is used as it stands, without a word.
TEST_F(GlyphCacheBuild, CacheUnlikeTheFontDrawingItNowIsRebuiltWithItsReason) {
    ASSERT_TRUE(read_ok_);
    PlatFont* font = plat_font_open(nullptr, 24, 400);
    ASSERT_NE(font, nullptr);
    const std::string source_line = std::string(kFontCacheSourceLine) + "IPAGothic (" + plat_font_file(font) + ")\n";
    plat_font_close(font);
    std::vector<u8> longer = pages_;
    longer.push_back(0);
    std::vector<u8> marked = pages_;  // a page that is not compared: the cache is taken as a whole
    marked[static_cast<size_t>(50) * kGlyphPageBytes + 5 * 4 + 3] ^= 0x55;
    struct Case {
        const char* name;
        std::vector<u8> cache;
        std::string reason;         // the line said before the rebuild; empty: kept as it stands
        const char* font = nullptr;  // the installed font a row is drawn from: its file and package
    } cases[] = {
        {"zero-filled", std::vector<u8>(kFontCacheBytes, 0), kFontCacheUnlikeLine},
        {"0xFF bytes", std::vector<u8>(kFontCacheBytes, 0xFF), kFontCacheUnlikeLine},
        {"boxes drawn from a font without Japanese", cache_drawn_only_from("DejaVuSans.ttf"), kFontCacheUnlikeLine,
         "DejaVuSans.ttf (fonts-dejavu-core)"},
        {"drawn from another Japanese font", cache_drawn_only_from("ipagp.ttf"), kFontCacheUnlikeLine,
         "ipagp.ttf (fonts-ipafont-gothic)"},
        {"5 bytes", std::vector<u8>(5, 'x'), std::string(kFontCacheSizeLine) + "5\n"},
        {"a byte too many", longer, std::string(kFontCacheSizeLine) + "23330817\n"},
        {"drawn from the font now", marked, ""},
    };
    for (const Case& c : cases) {
        if (c.cache.empty()) {
            MARK_SKIPPED_OR_FAILED_UNDER_CI() << c.name << ": needs " << c.font;
            continue;
        }
        EXPECT_NE(c.cache, pages_) << c.name << ": the row must not be the cache it becomes";
        const std::string folder = fresh_temp_folder("veltrane_font_check").string();
        plat_set_game_folder(folder);
        ASSERT_TRUE(plat_write_all("font.bin", c.cache.data(), c.cache.size()));
        testing::internal::CaptureStdout();
        txt_font_cache_thread();
        std::string output = testing::internal::GetCapturedStdout();
        std::vector<u8> after;
        ASSERT_TRUE(plat_read_all(folder + "/font.bin", after)) << c.name;
        if (c.reason.empty()) {
            EXPECT_EQ(output, "") << c.name;
            EXPECT_TRUE(after == c.cache) << c.name << ": a matching cache is kept";
        } else {
            EXPECT_EQ(output, c.reason + source_line) << c.name;
            EXPECT_TRUE(after == pages_) << c.name << ": built again from the font";
        }
    }
    plat_set_game_folder("");
}

namespace {

// Waits for files to be created in a folder.
class CreationWatch {
public:
    explicit CreationWatch(const std::string& folder) : fd_(::inotify_init1(IN_CLOEXEC)) {
        if (fd_ >= 0 && ::inotify_add_watch(fd_, folder.c_str(), IN_CREATE) < 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    ~CreationWatch() {
        if (fd_ >= 0) ::close(fd_);
    }
    CreationWatch(const CreationWatch&) = delete;
    CreationWatch& operator=(const CreationWatch&) = delete;

    // Blocks until a file whose name ends in suffix is created; false when the watch fails.
    bool wait_for(const std::string& suffix) {
        alignas(inotify_event) char buffer[4096];
        while (fd_ >= 0) {
            const ssize_t n = ::read(fd_, buffer, sizeof buffer);
            if (n <= 0) return false;
            for (ssize_t at = 0; at < n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                const std::string name = event->len > 0 ? event->name : "";
                if (name.size() >= suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
                    return true;
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
        return false;
    }

private:
    int fd_;
};

// What one of the two players said and whether it kept font.bin.
struct BuildOutcome {
    std::string said;
    bool wrote = false;
};

// A player's glyph-cache build in a child process, its lines sent back through a pipe.
struct ChildBuild {
    pid_t pid = -1;
    int output = -1;

    static ChildBuild start(const std::string& folder) {
        int pipe_ends[2];
        if (::pipe(pipe_ends) != 0) return {};
        std::fflush(stdout);
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::dup2(pipe_ends[1], STDOUT_FILENO);
            ::close(pipe_ends[0]);
            plat_set_game_folder(folder);
            txt_font_cache_thread();
            std::fflush(stdout);
            ::_exit(txt_font_pages_in_memory() == nullptr ? 0 : 1);
        }
        ::close(pipe_ends[1]);
        return {pid, pipe_ends[0]};
    }

    BuildOutcome finish() {
        BuildOutcome outcome;
        char buffer[512];
        for (ssize_t n; (n = ::read(output, buffer, sizeof buffer)) > 0;) outcome.said.append(buffer, static_cast<size_t>(n));
        ::close(output);
        int status = 0;
        ::waitpid(pid, &status, 0);
        outcome.wrote = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        return outcome;
    }
};

}  // namespace

// Two players start on one folder without font.bin and build it at once: the
// first is held between creating its temporary file and renaming it while the
// second builds and writes the whole file; then the first goes on. Neither
// says that font.bin could not be written, and font.bin is the whole cache.
TEST_F(GlyphCacheBuild, TwoPlayersBuildingAtOnceBothWriteTheWholeFile) {
    ASSERT_TRUE(read_ok_);
    // The first player is stopped as its temporary file appears; a round where it
    // had already renamed the file by then is run again.
    constexpr int kRounds = 5;
    bool held = false;
    for (int round = 0; round < kRounds && !held; ++round) {
        const std::string folder = fresh_temp_folder("veltrane_font_two").string();
        CreationWatch watch(folder);
        ChildBuild first = ChildBuild::start(folder);
        ASSERT_GT(first.pid, 0);
        ASSERT_TRUE(watch.wait_for(".tmp")) << "the first player wrote no temporary file";
        ASSERT_EQ(::kill(first.pid, SIGSTOP), 0);
        int status = 0;
        ASSERT_EQ(::waitpid(first.pid, &status, WUNTRACED), first.pid);
        held = WIFSTOPPED(status) && !std::filesystem::exists(folder + "/font.bin");
        BuildOutcome second;
        std::vector<u8> second_file;
        if (held) {
            plat_set_game_folder(folder);
            testing::internal::CaptureStdout();
            txt_font_cache_thread();
            second = {testing::internal::GetCapturedStdout(), txt_font_pages_in_memory() == nullptr};
            plat_set_game_folder("");
            plat_read_all(folder + "/font.bin", second_file);
        }
        if (WIFSTOPPED(status)) ::kill(first.pid, SIGCONT);
        const BuildOutcome first_outcome = first.finish();
        if (!held) continue;
        const struct {
            const char* who;
            const BuildOutcome& outcome;
        } players[] = {{"the first player", first_outcome}, {"the second player", second}};
        for (const auto& p : players) {
            EXPECT_TRUE(p.outcome.wrote) << p.who << " kept its glyphs in memory; it said: " << p.outcome.said;
            EXPECT_EQ(p.outcome.said.find("could not be written"), std::string::npos) << p.who << " said: " << p.outcome.said;
        }
        EXPECT_TRUE(second_file == pages_) << "the second player's font.bin is not the whole cache";
        std::vector<u8> last;
        ASSERT_TRUE(plat_read_all(folder + "/font.bin", last));
        EXPECT_TRUE(last == pages_) << "font.bin is not the whole cache";
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            EXPECT_NE(entry.path().extension(), ".tmp") << "left " << entry.path();
    }
    EXPECT_TRUE(held) << "the first player renamed its file before it could be held, in every round";
}
