// Saves, the system file and font.bin when writing fails: a read-only folder, a
// full disk, a size limit that cuts a write short, and a writer killed at random
// points. The file on disk is always the previous one or the whole new one.
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "app/app_save_file.h"
#include "app/app_system_file.h"
#include "gfx/txt_glyph_cache.h"
#include "save_folder_fixture.h"
#include "support/folder_rights.h"
#include "support/run_process.h"
#include "support/system_pictures_folder.h"

namespace {

namespace fs = std::filesystem;

// A file size limit for the whole process while it lives: a write reaching it is
// cut short and the next one fails (EFBIG), as on a disk that fills mid-write.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        old_handler_ = ::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved_;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        ::signal(SIGXFSZ, old_handler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit saved_{};
    sighandler_t old_handler_ = SIG_DFL;
};

// One of the game's writers: what it writes, where, and how it reports a failure.
struct Writer {
    const char* name;
    const char* file;  // relative to the game folder
    const char* folder;  // the folder the file lies in, relative to the game folder
    std::function<void(int generation)> change;  // makes the next write differ
    std::function<bool()> write;                  // true when it says it wrote
    size_t bytes;
};

const std::vector<Writer>& writers() {
    static const std::vector<Writer> table = {
        {"save slot", "save/save01.bin", "save", [](int g) { g_game_state.pc = static_cast<u32>(g); },
         [] { return app_write_save_slot(0) == 0; }, sizeof(SaveRecord)},
        {"system file", "save/save00.bin", "save", [](int g) { g_config_record.window_x = g; },
         [] { return app_write_system_file() == 0; }, kSystemFileBytes},
        // font.bin of the wrong size is rebuilt; a failed write keeps the pages in memory.
        {"font.bin", "font.bin", ".", [](int) {},
         [] {
             txt_font_cache_thread();
             return txt_font_pages_in_memory() == nullptr;
         },
         static_cast<size_t>(kFontCacheBytes)},
    };
    return table;
}

class IoFaults : public SaveFolderTest {
protected:
    // Leaves an earlier generation of the writer's file in place and returns its bytes.
    std::vector<u8> write_previous(const Writer& w) {
        fs::create_directories(folder_ / "save");
        if (std::string(w.file) == "font.bin") {
            write_bytes(folder_ / w.file, {'s', 'h', 'o', 'r', 't'});
        } else {
            w.change(1);
            EXPECT_TRUE(w.write()) << w.name;
        }
        return read_bytes(folder_ / w.file);
    }

    // The file is the earlier generation and no temporary file is left beside it.
    void expect_previous_kept(const Writer& w, const std::vector<u8>& previous) {
        EXPECT_EQ(read_bytes(folder_ / w.file), previous) << w.name << ": the previous file changed";
        for (const auto& entry : fs::directory_iterator(folder_ / w.folder))
            EXPECT_NE(entry.path().extension(), ".tmp") << w.name << ": left " << entry.path();
    }
};

TEST_F(IoFaults, ReadOnlyFolderKeepsThePreviousFile) {
    for (const Writer& w : writers()) {
        SCOPED_TRACE(w.name);
        const std::vector<u8> previous = write_previous(w);
        ASSERT_FALSE(previous.empty());
        fs::permissions(folder_ / w.folder, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                                fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
        bool wrote;
        {
            FolderRightsDropped guard;
            w.change(2);
            wrote = w.write();
        }
        fs::permissions(folder_ / w.folder, fs::perms::owner_all, fs::perm_options::add);
        EXPECT_FALSE(wrote) << "a write into a read-only folder reported success";
        expect_previous_kept(w, previous);
    }
}

TEST_F(IoFaults, WriteCutShortKeepsThePreviousFile) {
    for (const Writer& w : writers()) {
        SCOPED_TRACE(w.name);
        const std::vector<u8> previous = write_previous(w);
        bool wrote;
        {
            FileSizeLimit limit(w.bytes / 2);
            w.change(2);
            wrote = w.write();
        }
        EXPECT_FALSE(wrote) << "a write cut short reported success";
        expect_previous_kept(w, previous);
        // Once there is room again the whole new file is written.
        w.change(3);
        EXPECT_TRUE(w.write());
        EXPECT_EQ(fs::file_size(folder_ / w.file), w.bytes);
    }
}

// In a child process with its own mount namespace (so the mount ends with it), a
// small tmpfs over the writer's folder is filled to the last byte, then the write
// runs. Exit codes: 0 as expected, 77 no mount allowed here, others a failure.
int full_disk_child(const Writer& w, const fs::path& mount_point, const fs::path& file,
                    const std::vector<u8>& previous) {
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return 77;
    if (::mount("tmpfs", mount_point.c_str(), "tmpfs", 0, "size=64k") != 0) return 77;
    FILE* old = std::fopen(file.c_str(), "wb");
    if (old == nullptr || std::fwrite(previous.data(), 1, previous.size(), old) != previous.size()) return 2;
    std::fclose(old);
    FILE* filler = std::fopen((mount_point / "filler").c_str(), "wb");
    if (filler == nullptr) return 3;
    while (std::fputc('x', filler) != EOF && std::fflush(filler) == 0) {
    }
    std::fclose(filler);
    w.change(2);
    testing::internal::CaptureStdout();
    const bool wrote = w.write();
    const std::string printed = testing::internal::GetCapturedStdout();
    if (wrote) return 4;
    // The save folder's writers say why in their line; font.bin has a line of its own.
    if (std::string(w.folder) == "save" && printed.find("cannot be written (a full disk): ") == std::string::npos)
        return 7;
    std::vector<u8> now;
    if (!plat_read_all(file.string(), now) || now != previous) return 5;
    for (const auto& entry : fs::directory_iterator(mount_point))
        if (entry.path().extension() == ".tmp") return 6;
    return 0;
}

TEST_F(IoFaults, FullDiskKeepsThePreviousFile) {
    for (const Writer& w : writers()) {
        SCOPED_TRACE(w.name);
        const std::vector<u8> previous = write_previous(w);
        // font.bin lies in the game folder itself: a game folder of its own carries the tmpfs.
        const bool in_game_folder = std::string(w.folder) == ".";
        const fs::path mount_point = in_game_folder ? folder_ / "font_disk" : folder_ / w.folder;
        fs::create_directories(mount_point);
        if (in_game_folder) plat_set_game_folder(mount_point.string());
        const fs::path file = (in_game_folder ? mount_point : folder_) / w.file;
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) ::_exit(full_disk_child(w, mount_point, file, previous));
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        plat_set_game_folder(folder_.string());
        ASSERT_TRUE(WIFEXITED(status));
        if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "no tmpfs can be mounted here";
        EXPECT_EQ(WEXITSTATUS(status), 0) << "1-3 set-up, 4 reported success, 5 previous file changed, 6 temp left, "
                                          "7 the line names another cause";
    }
}

// A writer saving over and over is killed at random points; every time, each file is
// whole: its marks at both ends come from one and the same write.
TEST_F(IoFaults, WriterKilledAtRandomPointsLeavesWholeFiles) {
    std::mt19937 random(::getpid());
    for (int round = 0; round < 30; ++round) {
        SCOPED_TRACE(round);
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(ready[0]);
            for (u32 generation = 1;; ++generation) {
                g_game_state.pc = generation;
                std::memcpy(reinterpret_cast<u8*>(&g_game_state) + sizeof(GameState) - 4, &generation, 4);
                g_config_record.window_x = static_cast<s32>(generation);
                g_system_record.system_vars[kSystemVarCount - 1] = static_cast<s16>(generation);
                if (app_write_save_slot(0) != 0 || app_write_system_file() != 0) ::_exit(1);
                if (generation == 1 && ::write(ready[1], "w", 1) != 1) ::_exit(1);
            }
        }
        ::close(ready[1]);
        char mark;
        ASSERT_EQ(::read(ready[0], &mark, 1), 1) << "the writer never wrote";
        ::close(ready[0]);
        ::usleep(random() % 30000);
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself";

        const std::vector<u8> save = read_bytes(save_file(1));
        ASSERT_EQ(save.size(), sizeof(SaveRecord));
        const size_t state = offsetof(SaveRecord, game_state);
        EXPECT_EQ(le_at(save, state + offsetof(GameState, pc), 4), le_at(save, state + sizeof(GameState) - 4, 4));
        const std::vector<u8> system = read_bytes(save_file(0));
        ASSERT_EQ(system.size(), kSystemFileBytes);
        const size_t last_var = sizeof(ConfigRecord) + offsetof(SystemRecord, system_vars) + 2 * (kSystemVarCount - 1);
        EXPECT_EQ(le_at(system, offsetof(ConfigRecord, window_x), 2), le_at(system, last_var, 2));
    }
}

// A process id that no process has any more: a child that has ended and been reaped.
pid_t ended_process() {
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    int status = 0;
    ::waitpid(child, &status, 0);
    return child;
}

// Makes path look unchanged for two hours, as a file left by a writer killed that long ago.
void age_two_hours(const fs::path& path) {
    fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::hours(2));
}

// Each writer writes under a temporary name of its own: what others left
// beside the file does not stop it. Of the temporary files of the same name,
// those left long ago by writers that are gone are removed, those of a writer
// still running stay, and files of other names stay.
TEST_F(IoFaults, TemporaryFilesOfOtherWritersNeitherStopAWriteNorStayForGood) {
    for (const Writer& w : writers()) {
        SCOPED_TRACE(w.name);
        fs::create_directories(folder_ / w.folder);
        const fs::path file = folder_ / w.file;
        const std::string base = file.string();
        const fs::path shared_name = base + ".tmp";  // a name every writer would share
        const fs::path ended = base + "." + std::to_string(ended_process()) + ".0.tmp";
        const fs::path running = base + "." + std::to_string(::getpid()) + ".999999.tmp";
        const fs::path other = base + ".notes.tmp";
        fs::create_directories(shared_name / "inside");
        for (const fs::path& p : {ended, running, other}) write_bytes(p, {'l', 'e', 'f', 't'});
        age_two_hours(ended);
        w.change(4);
        EXPECT_TRUE(w.write()) << "a file left by another writer stopped the write";
        EXPECT_EQ(fs::file_size(file), w.bytes);
        EXPECT_FALSE(fs::exists(ended)) << "left by a writer that is gone";
        EXPECT_TRUE(fs::exists(running)) << "a running writer's file was taken away";
        EXPECT_TRUE(fs::exists(other));
        EXPECT_TRUE(fs::is_directory(shared_name / "inside"));
        for (const fs::path& p : {shared_name, running, other}) fs::remove_all(p);
    }
}

// A run killed while writing leaves its temporary file behind. In a pid
// namespace every run has the same pid, so what earlier runs left carries this
// process's id and the very numbers it is about to use. However many stand
// there, the write takes a name of its own; the old ones are cleared, and the
// fresh ones stay, since a player of the same pid in another namespace sharing
// the folder may be writing them.
TEST_F(IoFaults, LeftoversCarryingThisProcessIdStopNoWrite) {
    constexpr int kLeftovers = 150;
    struct Case {
        const char* what;
        bool old;
    };
    const Case cases[] = {{"left just now", false}, {"left two hours ago", true}};
    for (const Writer& w : writers())
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(w.name) + ", " + c.what);
            fs::create_directories(folder_ / w.folder);
            fs::remove(folder_ / w.file);  // font.bin is written only when it is missing
            const std::string prefix = (folder_ / w.file).string() + "." + std::to_string(::getpid()) + ".";
            std::vector<fs::path> leftovers;
            for (int n = 0; n < kLeftovers; ++n) {
                leftovers.push_back(prefix + std::to_string(n) + ".tmp");
                write_bytes(leftovers.back(), {'l', 'e', 'f', 't'});
                if (c.old) age_two_hours(leftovers.back());
            }
            w.change(5);
            testing::internal::CaptureStdout();
            const bool wrote = w.write();
            const std::string printed = testing::internal::GetCapturedStdout();
            EXPECT_TRUE(wrote) << "the leftovers stopped the write: " << printed;
            EXPECT_EQ(fs::exists(folder_ / w.file) ? fs::file_size(folder_ / w.file) : 0, w.bytes);
            int standing = 0;
            for (const fs::path& p : leftovers) standing += fs::exists(p) ? 1 : 0;
            EXPECT_EQ(standing, c.old ? 0 : kLeftovers);
            for (const fs::path& p : leftovers) fs::remove(p);
        }
}

// A fresh temporary file of the same name is never removed, whichever pid it
// carries: a number gone here or this process's own may be a live writer's in
// another pid namespace or on another machine sharing the folder, and a running
// one's may be writing now. Once a file has not changed for an hour no live
// write owns it, and it is removed whoever's pid it carries.
TEST_F(IoFaults, AFreshTemporaryFileIsNeverTakenFromItsWriter) {
    struct Pid {
        const char* whose;
        pid_t pid;
    };
    const Pid pids[] = {{"this process", ::getpid()}, {"an ended process", ended_process()},
                        {"a running process", ::getppid()}};
    for (const Writer& w : writers()) {
        SCOPED_TRACE(w.name);
        fs::create_directories(folder_ / w.folder);
        fs::remove(folder_ / w.file);  // font.bin is written only when it is missing
        const std::string base = (folder_ / w.file).string();
        std::vector<std::pair<fs::path, bool>> temps;  // and whether it was aged
        for (const Pid& p : pids)
            for (bool old : {false, true}) {
                temps.emplace_back(base + "." + std::to_string(p.pid) + "." + (old ? "8001" : "8000") + ".tmp", old);
                write_bytes(temps.back().first, {'l', 'i', 'v', 'e'});
                if (old) age_two_hours(temps.back().first);
            }
        w.change(6);
        EXPECT_TRUE(w.write());
        for (const auto& [path, old] : temps) {
            EXPECT_EQ(fs::exists(path), !old) << path << (old ? " stayed, two hours old" : " was removed, fresh");
            fs::remove(path);
        }
    }
}

// The save folder's writers and the line each prints when its write fails.
struct FailureLine {
    const char* name;  // of the writer in writers()
    const char* file;
    const char* consequence;

    const Writer& writer() const {
        for (const Writer& candidate : writers())
            if (std::string(candidate.name) == name) return candidate;
        std::abort();
    }
    std::string with_cause(const char* cause) const {
        return std::string(file) + " cannot be written (" + cause + "): " + consequence + "\n";
    }
};
const FailureLine kFailureLines[] = {{"save slot", "save/save01.bin", "the game is not saved"},
                                     {"system file", "save/save00.bin", "the settings and read marks are not saved"}};

// A failed write says in its line the cause it met, not a guess.
TEST_F(IoFaults, AFailedWriteNamesTheCauseItMet) {
    enum class Fault { read_only_folder, file_size_limit };
    struct Case {
        const char* what;
        Fault fault;
        const char* cause;
    };
    const Case cases[] = {
        {"a read-only save folder", Fault::read_only_folder, "a read-only folder"},
        {"a file-size limit below the file's size", Fault::file_size_limit, "the file-size limit"},
    };
    for (const FailureLine& line : kFailureLines) {
        const Writer* w = &line.writer();
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(line.name) + ", " + c.what);
            const std::vector<u8> previous = write_previous(*w);
            w->change(7);
            std::string printed;
            bool wrote;
            {
                std::unique_ptr<ReadOnlyFolder> read_only;
                std::unique_ptr<FileSizeLimit> limit;
                if (c.fault == Fault::read_only_folder) read_only = std::make_unique<ReadOnlyFolder>(folder_ / "save");
                if (c.fault == Fault::file_size_limit) limit = std::make_unique<FileSizeLimit>(w->bytes / 2);
                testing::internal::CaptureStdout();
                wrote = w->write();
                printed = testing::internal::GetCapturedStdout();
            }
            EXPECT_FALSE(wrote);
            EXPECT_EQ(printed, line.with_cause(c.cause));
            expect_previous_kept(*w, previous);
        }
    }
}

// Why a game folder lacking its save folder cannot have one made.
enum class FolderRefusal { read_only_folder, read_only_disk };

// In a child process: the game folder refuses new entries, then the writer
// runs. Sends back 'y' or 'n' (whether it said it wrote) and what it printed.
// Exit codes: 0 ran, 77 no mount allowed here, others a failure. The read-only
// disk is a read-only tmpfs over the game folder in the child's own mount
// namespace, so it ends with the child.
int refused_folder_child(const Writer& w, FolderRefusal refusal, const fs::path& game_folder, int report) {
    if (refusal == FolderRefusal::read_only_disk) {
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return 77;
        if (::mount("tmpfs", game_folder.c_str(), "tmpfs", MS_RDONLY, "size=64k") != 0) return 77;
    }
    bool wrote;
    std::string printed;
    {
        std::unique_ptr<ReadOnlyFolder> read_only;
        if (refusal == FolderRefusal::read_only_folder) read_only = std::make_unique<ReadOnlyFolder>(game_folder);
        testing::internal::CaptureStdout();
        wrote = w.write();
        printed = testing::internal::GetCapturedStdout();
    }
    const std::string message = (wrote ? "y" : "n") + printed;
    return ::write(report, message.data(), message.size()) == static_cast<ssize_t>(message.size()) ? 0 : 2;
}

// A game folder without a save folder where none can be made: the line names
// what kept the folder from being made, not the missing folder the write met.
TEST_F(IoFaults, AFolderThatCannotBeMadeIsNamedAsTheCause) {
    struct Case {
        const char* what;
        FolderRefusal refusal;
        const char* cause;
    };
    const Case cases[] = {
        {"a read-only game folder", FolderRefusal::read_only_folder, "a read-only folder"},
        {"a game folder on a read-only disk", FolderRefusal::read_only_disk, "a read-only disk"},
    };
    // The disk's cases come last: where no tmpfs can be mounted they are skipped.
    for (const Case& c : cases) {
        for (const FailureLine& line : kFailureLines) {
            SCOPED_TRACE(std::string(line.name) + ", " + c.what);
            ASSERT_FALSE(fs::exists(folder_ / "save"));
            int report[2];
            ASSERT_EQ(::pipe(report), 0);
            const pid_t child = ::fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                ::close(report[0]);
                ::_exit(refused_folder_child(line.writer(), c.refusal, folder_, report[1]));
            }
            ::close(report[1]);
            std::string message;
            char chunk[256];
            for (ssize_t n; (n = ::read(report[0], chunk, sizeof chunk)) > 0;)
                message.append(chunk, static_cast<size_t>(n));
            ::close(report[0]);
            int status = 0;
            ASSERT_EQ(::waitpid(child, &status, 0), child);
            ASSERT_TRUE(WIFEXITED(status));
            if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "no tmpfs can be mounted here";
            ASSERT_EQ(WEXITSTATUS(status), 0);
            ASSERT_FALSE(message.empty());
            EXPECT_EQ(message[0], 'n') << "a write with no save folder reported success";
            EXPECT_EQ(message.substr(1), line.with_cause(c.cause));
            EXPECT_FALSE(fs::exists(folder_ / "save"));
        }
    }
}

}  // namespace

namespace {

// The whole program under a file-size limit smaller than the system file and
// font.bin, with the signal of that limit left as the system sets it: each
// write past the limit fails as a short write does. The old system file stays,
// no temporary file is left, the glyphs are drawn from memory (said in a line)
// and the confirmed quit ends with 0.
TEST_F(IoFaults, WholeRunUnderAFileSizeLimitFailsItsWritesAndQuitsWithZero) {
    fs::create_directories(folder_ / "data");
    fs::create_directory_symlink(fs::path(system_pictures_folder()) / "data" / "VIS", folder_ / "data" / "VIS");
    app_reset_settings();
    app_apply_system_defaults();
    g_system_record.system_vars[1] = 1;
    g_system_record.bgm_volume = 90;
    ASSERT_EQ(app_write_system_file(), 0);
    const std::vector<u8> previous = read_bytes(folder_ / "save" / "save00.bin");
    ASSERT_EQ(previous.size(), kSystemFileBytes);
    const fs::path journal = folder_.string() + "_journal.txt";
    write_bytes(journal, {'6', '0', ' ', 'q', 'u', 'i', 't', '\n'});
    ProcessResult run = run_process("prlimit --fsize=4096 " + shell_quote(VT_HEADLESS_EXE) + " --journal " +
                                        shell_quote(journal.string()) + " " + shell_quote(folder_.string()),
                                    true);
    fs::remove(journal);
    EXPECT_EQ(run.exit_code, 0) << run.output;
    EXPECT_EQ(read_bytes(folder_ / "save" / "save00.bin"), previous) << "the old system file stays";
    EXPECT_FALSE(fs::exists(folder_ / "font.bin"));
    for (const fs::path& dir : {folder_, folder_ / "save"})
        for (const auto& entry : fs::directory_iterator(dir))
            EXPECT_NE(entry.path().extension(), ".tmp") << "left " << entry.path();
    EXPECT_NE(run.output.find("font.bin could not be written: the glyphs are kept in memory for this run\n"),
              std::string::npos)
        << run.output;
}

}  // namespace
