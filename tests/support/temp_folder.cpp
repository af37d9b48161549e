// The temporary folders and files of the tests, and the listener that removes
// each when the test (or suite, or run) it belongs to ends.
#include "support/temp_folder.h"

#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>
#include <mutex>
#include <stdexcept>
#include <vector>

namespace {

namespace fs = std::filesystem;

enum class Scope { test, suite, run };

struct Made {
    fs::path path;
    Scope scope;
    pid_t owner;  // a forked child that ends never removes what its parent made
};

std::mutex made_mutex;
std::vector<Made> made;

// Names stay readable (the caller's word and the start of the test's name)
// and short: a socket path inside, such as the instance lock's a few folders
// down, must fit its 108 bytes.
constexpr size_t kNamePartBytes = 40;

std::string name_template(const std::string& name, Scope scope) {
    const ::testing::UnitTest* unit = ::testing::UnitTest::GetInstance();
    std::string part = name;
    if (scope == Scope::test) part += "_" + current_test_folder_part();
    else if (scope == Scope::suite) part += "_" + std::string(unit->current_test_suite()->name());
    for (char& c : part)
        if (c == '/') c = '_';
    if (part.size() > kNamePartBytes) part.resize(kNamePartBytes);
    std::string base = ::testing::TempDir();
    if (!base.empty() && base.back() != '/') base += '/';
    return base + part + "_XXXXXX";
}

Scope scope_now() {
    const ::testing::UnitTest* unit = ::testing::UnitTest::GetInstance();
    if (unit->current_test_info() != nullptr) return Scope::test;
    if (unit->current_test_suite() != nullptr) return Scope::suite;
    return Scope::run;
}

void remember(const fs::path& path, Scope scope) {
    std::lock_guard<std::mutex> lock(made_mutex);
    made.push_back({path, scope, ::getpid()});
}

[[noreturn]] void cannot_make(const std::string& what, const std::string& path) {
    throw std::runtime_error("cannot make the temporary " + what + " " + path + ": " + std::strerror(errno));
}

fs::path make_folder(const std::string& name, Scope scope) {
    std::string path = name_template(name, scope);
    if (::mkdtemp(path.data()) == nullptr) cannot_make("folder", path);
    remember(path, scope);
    return path;
}

// Removes a tree that a test may have left with folders it cannot write (a
// folder made read-only to show a failed write): those are opened up first.
void remove_tree(const fs::path& path) {
    std::error_code error;
    if (fs::remove_all(path, error) != static_cast<std::uintmax_t>(-1) && !error) return;
    fs::permissions(path, fs::perms::owner_all, fs::perm_options::add | fs::perm_options::nofollow, error);
    for (auto it = fs::recursive_directory_iterator(path, fs::directory_options::skip_permission_denied, error);
         !error && it != fs::recursive_directory_iterator(); it.increment(error))
        if (it->is_directory(error) && !it->is_symlink(error))
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, error);
    error.clear();
    fs::remove_all(path, error);
    if (error) std::cerr << "could not remove " << path.string() << ": " << error.message() << "\n";
}

void remove_made(Scope scope, bool failed) {
    std::vector<Made> ending;
    {
        std::lock_guard<std::mutex> lock(made_mutex);
        for (auto it = made.begin(); it != made.end();) {
            if (it->scope == scope && it->owner == ::getpid()) {
                ending.push_back(*it);
                it = made.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (const Made& m : ending) {
        if (failed) std::cerr << "kept for a look: " << m.path.string() << "\n";
        else remove_tree(m.path);
    }
}

class TempFolderRemover : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo& info) override { remove_made(Scope::test, info.result()->Failed()); }
    void OnTestSuiteEnd(const ::testing::TestSuite& suite) override { remove_made(Scope::suite, suite.Failed()); }
    void OnTestProgramEnd(const ::testing::UnitTest& unit) override {
        // A test that ended without its end being told (none should) leaves its own too.
        remove_made(Scope::test, unit.Failed());
        remove_made(Scope::suite, unit.Failed());
        // The run's folders hold content the tests share, made the same way by
        // every run: what a failed test saw is in its own folders, kept above.
        remove_made(Scope::run, false);
    }
};

// The listener joins before main, whichever main runs the tests.
[[maybe_unused]] const bool listening = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new TempFolderRemover);
    return true;
}();

}  // namespace

fs::path fresh_temp_folder(const std::string& name) { return make_folder(name, scope_now()); }

fs::path run_temp_folder(const std::string& name) { return make_folder(name, Scope::run); }

fs::path fresh_temp_file(const std::string& name, const std::string& suffix) {
    const Scope scope = scope_now();
    std::string path = name_template(name, scope) + suffix;
    const int fd = ::mkstemps(path.data(), static_cast<int>(suffix.size()));
    if (fd < 0) cannot_make("file", path);
    ::close(fd);
    remember(path, scope);
    return path;
}
