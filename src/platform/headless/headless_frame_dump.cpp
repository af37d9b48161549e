// Frame dumps of the headless runner: frames shown in the window written as PNG files.
#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "testing/plat_headless.h"
#include "testing/plat_headless_device.h"
#include "headless_state.h"
#include "plat_window.h"

namespace {

// Guards g_dumps, g_written and g_presented; each function below that touches them takes it first.
std::mutex g_dump_mutex;
// g_dumps and g_written are parallel by index, and headless_set_frame_dumps assigns both together
// so their sizes always agree.
std::vector<HeadlessFrameDump> g_dumps;
std::vector<bool> g_written;
// Counts presents since the dumps were last set; zero keeps dump_frame_still_shown from writing
// before any frame has been shown.
u32 g_presented = 0;

// Writes the dumps of that frame step (all of them, or those not yet written).
void write_dumps(u32 frame, const u32* argb, bool only_unwritten) {
    for (size_t i = 0; i < g_dumps.size(); ++i) {
        // Dumps match by frame step, so with only_unwritten false a later present of the same step
        // rewrites a file already written.
        if (g_dumps[i].frame != frame || (only_unwritten && g_written[i])) continue;
        // On failure errno still holds the cause kept by headless_write_png, and the error is
        // stored rather than reported here.
        if (headless_write_png(g_dumps[i].path, argb, PLAT_FRAME_WIDTH, PLAT_FRAME_HEIGHT)) {
            g_written[i] = true;
            g_dumps[i].write_error.clear();
        } else {
            // Said once at the end: a later present of the same step may still write it.
            g_dumps[i].write_error = std::strerror(errno);
        }
    }
}

}  // namespace

namespace headless {

// The step is the current frame count, so every present within one step writes that step's dumps
// and the last present leaves its image in the files.
void dump_presented_frame(const u32* argb) {
    u32 frame = headless_frame_count();
    std::lock_guard<std::mutex> hold(g_dump_mutex);
    ++g_presented;
    write_dumps(frame, argb, false);
}

// headless_begin_frame calls this with the step just ended, so when step 5 begins, dumps for step
// 4 that no present wrote are taken from the last shown frame.
void dump_frame_still_shown(u32 frame) {
    if (frame == 0) return;
    std::lock_guard<std::mutex> hold(g_dump_mutex);
    if (g_presented == 0) return;  // nothing was ever shown
    bool pending = false;
    // Checked first so the last frame is fetched only when some dump is still due.
    for (size_t i = 0; i < g_dumps.size(); ++i) pending = pending || (g_dumps[i].frame == frame && !g_written[i]);
    if (pending) write_dumps(frame, headless_last_frame().data(), true);
}

}  // namespace headless

// Replaces the whole set and clears the written flags and present count, so it belongs before the
// run's first present.
void headless_set_frame_dumps(const std::vector<HeadlessFrameDump>& dumps) {
    std::lock_guard<std::mutex> hold(g_dump_mutex);
    g_dumps = dumps;
    g_written.assign(dumps.size(), false);
    g_presented = 0;
}

// Each returned dump carries the last write_error seen for it, empty if no write was tried.
std::vector<HeadlessFrameDump> headless_missing_frame_dumps() {
    std::lock_guard<std::mutex> hold(g_dump_mutex);
    std::vector<HeadlessFrameDump> missing;
    for (size_t i = 0; i < g_dumps.size(); ++i)
        if (!g_written[i]) missing.push_back(g_dumps[i]);
    return missing;
}

u32 headless_presented_count() {
    std::lock_guard<std::mutex> hold(g_dump_mutex);
    return g_presented;
}

namespace {

// Closes and removes a file whose write failed, keeping the errno of the failure.
bool drop_broken_file(FILE* file, const std::string& path) {
    // A libpng failure can leave errno at zero; EIO then gives the caller's strerror a real error
    // to name.
    int error = errno != 0 ? errno : EIO;
    std::fclose(file);
    std::remove(path.c_str());
    errno = error;
    return false;
}

}  // namespace

bool headless_write_png(const std::string& path, const u32* argb, int width, int height) {
    std::vector<png_byte> row(static_cast<size_t>(width) * 3);  // before setjmp: no object is skipped
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    // Cleared so that a nonzero errno after a failure comes from that failure, not from earlier
    // calls.
    errno = 0;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    // libpng jumps back here on any later error, and the half-written file is then closed and
    // removed.
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        int error = errno;
        png_destroy_write_struct(&png, &info);
        errno = error;
        return drop_broken_file(file, path);
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Alpha is dropped: 0xFF336699 becomes the bytes 0x33, 0x66, 0x99.
            u32 p = argb[static_cast<size_t>(y) * width + x];
            row[3 * x] = static_cast<png_byte>(p >> 16);
            row[3 * x + 1] = static_cast<png_byte>(p >> 8);
            row[3 * x + 2] = static_cast<png_byte>(p);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Flushing before closing surfaces buffered write errors, and a failed file is removed so no
    // partial PNG is left.
    if (std::fflush(file) != 0 || std::ferror(file) != 0) return drop_broken_file(file, path);
    if (std::fclose(file) == 0) return true;
    int error = errno;
    std::remove(path.c_str());
    errno = error;
    return false;
}
