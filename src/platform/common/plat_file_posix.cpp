// Files of the game folder over POSIX, with the case-insensitive name fallback.
#include "plat_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <mutex>

#include "common/posix_write.h"

// Owns one POSIX descriptor; plat_file_open makes the wrapper and plat_file_close closes the
// descriptor and frees it.
struct PlatFile {
    int fd = -1;
};

namespace {

// Guards g_game_folder between plat_set_game_folder and plat_game_folder.
std::mutex g_folder_mutex;
std::string& g_game_folder = *new std::string;  // empty: the current folder; left to the process end

std::string current_folder() {
    char buffer[PATH_MAX];
    // If the current folder cannot be read, relative paths fall back to ".".
    if (getcwd(buffer, sizeof buffer) == nullptr) return ".";
    return buffer;
}

std::string normalise_separators(const std::string& path) {
    std::string out = path;
    for (char& c : out)
        if (c == '\\') c = '/';
    return out;
}

bool host_exists(const std::string& host_path) {
    struct stat st;
    return ::stat(host_path.c_str(), &st) == 0;
}

// Finds an entry of folder whose name equals name ignoring ASCII case.
bool find_case_insensitive(const std::string& folder, const std::string& name, std::string& found) {
    // An empty folder means the walk started at the root of an absolute path.
    DIR* dir = ::opendir(folder.empty() ? "/" : folder.c_str());
    if (dir == nullptr) return false;
    bool ok = false;
    while (dirent* entry = ::readdir(dir)) {
        if (::strcasecmp(entry->d_name, name.c_str()) == 0) {
            found = entry->d_name;
            ok = true;
            break;
        }
    }
    ::closedir(dir);
    return ok;
}

// A missing file and a missing folder on the way both count as absent; running out of descriptors
// is reported separately.
PlatOpenFailure open_failure(int error) {
    switch (error) {
        case ENOENT:
        case ENOTDIR: return PlatOpenFailure::absent;
        case EMFILE:
        case ENFILE: return PlatOpenFailure::too_many_open_files;
        default: return PlatOpenFailure::other;
    }
}

}  // namespace

// Stores the folder with trailing slashes removed but keeps a lone "/": "/games/x//" becomes
// "/games/x".
void plat_set_game_folder(const std::string& folder) {
    std::lock_guard<std::mutex> hold(g_folder_mutex);
    g_game_folder = folder;
    while (g_game_folder.size() > 1 && g_game_folder.back() == '/') g_game_folder.pop_back();
}

// Copies the folder under the lock, then makes it absolute against the current folder outside the
// lock; an empty folder means the current folder itself.
std::string plat_game_folder() {
    std::string folder;
    {
        std::lock_guard<std::mutex> hold(g_folder_mutex);
        folder = g_game_folder;
    }
    if (folder.empty()) return current_folder();
    if (folder[0] != '/') folder = current_folder() + "/" + folder;
    return folder;
}

// Uses the path as given when it exists. Otherwise it rebuilds the path one component at a time,
// replacing each missing component by a case-insensitive match in its parent and keeping it as
// written when none matches, so a file about to be created still gets its parent folders' real
// spelling: Data\SAVE.dat beside a folder data holding save.dat resolves to game/data/save.dat.
std::string plat_resolve_path(const std::string& path) {
    std::string p = normalise_separators(path);
    std::string base = (!p.empty() && p[0] == '/') ? "" : plat_game_folder();
    std::string exact = base.empty() ? p : base + "/" + p;
    if (host_exists(exact)) return exact;

    // Walk the components, correcting the case of each one that is missing.
    std::string resolved = base;
    size_t start = 0;
    while (start <= p.size()) {
        size_t slash = p.find('/', start);
        std::string component = p.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        // After the last component, start moves past the end, which ends the loop; a trailing
        // slash yields one empty component that is skipped.
        start = (slash == std::string::npos) ? p.size() + 1 : slash + 1;
        if (component.empty() || component == ".") continue;
        std::string candidate = resolved + "/" + component;
        if (!host_exists(candidate)) {
            std::string found;
            // ".." is appended as written, never matched against names.
            if (component != ".." && find_case_insensitive(resolved, component, found))
                candidate = resolved + "/" + found;
        }
        resolved = candidate;
    }
    return resolved;
}

// Reading opens read-only; writing creates or truncates with mode 0644. A folder opened for
// reading is closed and reported as absent, and failure is set to none on success.
PlatFile* plat_file_open(const std::string& path, PlatOpen mode, PlatOpenFailure* failure) {
    std::string host = plat_resolve_path(path);
    int fd = (mode == PlatOpen::read) ? ::open(host.c_str(), O_RDONLY | O_CLOEXEC)
                                      : ::open(host.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        if (failure != nullptr) *failure = open_failure(errno);
        return nullptr;
    }
    if (mode == PlatOpen::read) {
        struct stat st;
        if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
            ::close(fd);
            if (failure != nullptr) *failure = PlatOpenFailure::absent;
            return nullptr;
        }
    }
    if (failure != nullptr) *failure = PlatOpenFailure::none;
    return new PlatFile{fd};
}

void plat_file_close(PlatFile* file) {
    if (file == nullptr) return;
    ::close(file->fd);
    delete file;
}

s64 plat_file_size(PlatFile* file) {
    struct stat st;
    if (file == nullptr || ::fstat(file->fd, &st) != 0) return -1;
    return static_cast<s64>(st.st_size);
}

bool plat_file_seek(PlatFile* file, u64 offset) {
    return file != nullptr && ::lseek(file->fd, static_cast<off_t>(offset), SEEK_SET) == static_cast<off_t>(offset);
}

// Reads until count bytes arrive or the file ends, retrying reads interrupted by a signal; a short
// count means end of file, -1 a read error.
s64 plat_file_read_some(PlatFile* file, void* buffer, size_t count) {
    if (file == nullptr) return -1;
    size_t done = 0;
    auto* out = static_cast<u8*>(buffer);
    while (done < count) {
        ssize_t n = ::read(file->fd, out + done, count - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        if (n == 0) break;
        done += static_cast<size_t>(n);
    }
    return static_cast<s64>(done);
}

// True only when the whole count was read; a file that ends early fails.
bool plat_file_read(PlatFile* file, void* buffer, size_t count) {
    return plat_file_read_some(file, buffer, count) == static_cast<s64>(count);
}

bool plat_file_write(PlatFile* file, const void* data, size_t count) {
    return file != nullptr && core::write_whole(file->fd, data, count) == 0;
}

bool plat_file_exists(const std::string& path) { return host_exists(plat_resolve_path(path)); }

bool plat_is_directory(const std::string& path) {
    struct stat st;
    if (::stat(plat_resolve_path(path).c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    // A deleted folder that is still some process's current folder answers
    // for itself as ".", yet nothing can be made in it: no link names it any more.
    return st.st_nlink != 0;
}

bool plat_read_all(const std::string& path, std::vector<u8>& out) {
    PlatFile* file = plat_file_open(path, PlatOpen::read);
    if (file == nullptr) return false;
    // The buffer is sized from the file's size at open, and the read must fill it exactly, so a
    // file that changes size meanwhile fails.
    s64 size = plat_file_size(file);
    bool ok = size >= 0;
    if (ok) {
        out.resize(static_cast<size_t>(size));
        ok = plat_file_read(file, out.data(), out.size());
    }
    plat_file_close(file);
    return ok;
}

bool plat_read_at(const std::string& path, u64 offset, void* buffer, size_t count) {
    PlatFile* file = plat_file_open(path, PlatOpen::read);
    if (file == nullptr) return false;
    // The seek succeeds even past the end; the exact read then fails there.
    bool ok = plat_file_seek(file, offset) && plat_file_read(file, buffer, count);
    plat_file_close(file);
    return ok;
}

bool plat_write_all(const std::string& path, const void* data, size_t count) {
    PlatFile* file = plat_file_open(path, PlatOpen::create);
    if (file == nullptr) return false;
    bool ok = plat_file_write(file, data, count);
    // The fsync is evaluated first, so it runs even after a failed write; the result is true only
    // if both succeed.
    ok = (::fsync(file->fd) == 0) && ok;
    plat_file_close(file);
    return ok;
}

PlatWriteBlock plat_write_block(const std::string& path) {
    const std::string host = plat_resolve_path(path);
    struct stat st;
    // The file's own place is looked at as it stands: a link there is replaced, not followed.
    if (::lstat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return PlatWriteBlock::path_is_folder;
    const size_t slash = host.rfind('/');
    // A path with no folder part, or one directly under the root, has nothing above it to check.
    if (slash == std::string::npos || slash == 0) return PlatWriteBlock::none;
    const std::string folder = host.substr(0, slash);
    // A parent that exists but is not a folder blocks the write, and so does ENOTDIR from stat,
    // meaning an earlier component is a file. Any other failure, such as a missing parent, is not
    // reported as a block.
    const bool not_a_folder = ::stat(folder.c_str(), &st) == 0 ? !S_ISDIR(st.st_mode) : errno == ENOTDIR;
    return not_a_folder ? PlatWriteBlock::folder_is_file : PlatWriteBlock::none;
}

bool plat_delete_file(const std::string& path) { return ::unlink(plat_resolve_path(path).c_str()) == 0; }

bool plat_make_directory(const std::string& path, int* error) {
    const bool made = ::mkdir(plat_resolve_path(path).c_str(), 0755) == 0;
    // An existing folder gives error 0, though the call still returns false.
    if (error != nullptr) *error = made || errno == EEXIST ? 0 : errno;
    return made;
}

// Each end is resolved on its own, so each gets its own case correction.
bool plat_rename(const std::string& from, const std::string& to) {
    return ::rename(plat_resolve_path(from).c_str(), plat_resolve_path(to).c_str()) == 0;
}
