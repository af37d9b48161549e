// Message boxes. The window thread owns them; other threads ask it and wait.
// Each box is shown by a fresh process that starts this program anew (so it
// inherits no thread's locks) and answers with its exit code; the waiting
// thread ends it at once when an end signal comes, and it ends with the program.
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <X11/Xlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "common/process_end.h"
#include "common/window_core.h"
#include "plat_text.h"
#include "plat_window.h"
#include "sdl_state.h"

extern char** environ;

namespace {

// What the box process is told through its environment.
constexpr char kTextVar[] = "VELTRANE_BOX_TEXT";
constexpr char kCaptionVar[] = "VELTRANE_BOX_CAPTION";
constexpr char kButtonsVar[] = "VELTRANE_BOX_BUTTONS";
constexpr char kIconVar[] = "VELTRANE_BOX_ICON";
constexpr char kParentVar[] = "VELTRANE_BOX_PARENT";  // the process id of the program that asks
constexpr int kAnswerExitBase = 40;  // the box process exits with this + the answer

SDL_MessageBoxFlags box_flags(PlatIcon icon) {
    switch (icon) {
        case PlatIcon::error: return SDL_MESSAGEBOX_ERROR;
        case PlatIcon::warning: return SDL_MESSAGEBOX_WARNING;
        default: return SDL_MESSAGEBOX_INFORMATION;
    }
}

// Shows the box in this process; nothing when no box can be shown.
std::optional<PlatAnswer> show_box_here(const char* text, const char* caption, PlatButtons buttons, PlatIcon icon) {
    std::vector<SDL_MessageBoxButtonData> list;
    constexpr Uint32 kEnter = SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, kEscape = SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
    switch (buttons) {
        case PlatButtons::ok: list = {{kEnter | kEscape, static_cast<int>(PlatAnswer::ok), "OK"}}; break;
        case PlatButtons::ok_cancel:
            list = {{kEnter, static_cast<int>(PlatAnswer::ok), "OK"}, {kEscape, static_cast<int>(PlatAnswer::cancel), "Cancel"}};
            break;
        case PlatButtons::yes_no:
            list = {{kEnter, static_cast<int>(PlatAnswer::yes), "Yes"}, {kEscape, static_cast<int>(PlatAnswer::no), "No"}};
            break;
    }
    SDL_MessageBoxData data{};
    data.flags = box_flags(icon);
    data.title = caption;
    data.message = text;
    data.numbuttons = static_cast<int>(list.size());
    data.buttons = list.data();
    int pressed = -1;
    if (SDL_ShowMessageBox(&data, &pressed) != 0) return std::nullopt;
    if (pressed < 0 || pressed > static_cast<int>(PlatAnswer::no)) {
        SDL_SetError("the box closed without a button pressed");
        return std::nullopt;
    }
    return static_cast<PlatAnswer>(pressed);
}

// SDL shows the X11 box in a child process of its own and, when that fails,
// tries a dialog program next, whose error then stands in SDL_GetError. Every error SDL
// sets, here or in that child, is written into memory the two share, so that
// the line of a box that cannot be shown names each reason.
struct BoxErrors {
    size_t length;
    char text[4096];
};
BoxErrors* g_box_errors = nullptr;

void keep_box_error(void*, int category, SDL_LogPriority, const char* message) {
    if (category != SDL_LOG_CATEGORY_ERROR || g_box_errors == nullptr || message == nullptr) return;
    BoxErrors& e = *g_box_errors;
    const size_t room = sizeof e.text - 1 - e.length;
    int n = std::snprintf(e.text + e.length, room + 1, "%s%s", e.length != 0 ? "; " : "", message);
    if (n > 0) e.length += std::min(static_cast<size_t>(n), room);
}

void keep_box_errors() {
    void* shared = mmap(nullptr, sizeof(BoxErrors), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (shared == MAP_FAILED) return;
    g_box_errors = static_cast<BoxErrors*>(shared);
    g_box_errors->length = 0;
    g_box_errors->text[0] = '\0';
    // SDL passes every error it sets to the log at this priority.
    SDL_LogSetPriority(SDL_LOG_CATEGORY_ERROR, SDL_LOG_PRIORITY_DEBUG);
    SDL_LogSetOutputFunction(keep_box_error, nullptr);
}

// The display went away under the box (in the child that shows it, too).
int box_io_error(Display*) {
    keep_box_error(nullptr, SDL_LOG_CATEGORY_ERROR, SDL_LOG_PRIORITY_ERROR, "its X server went away");
    _exit(1);
}

const char* box_errors_text() {
    if (g_box_errors != nullptr && g_box_errors->length != 0) return g_box_errors->text;
    const char* error = SDL_GetError();
    return error != nullptr && *error != '\0' ? error : "no reason given";
}

int read_small_number(const char* name, int limit) {
    const char* text = std::getenv(name);
    int value = text != nullptr ? std::atoi(text) : 0;
    return value < 0 || value > limit ? 0 : value;
}

void end_with_parent() { prctl(PR_SET_PDEATHSIG, SIGKILL); }

// The box and the processes SDL starts to show it end with the program that
// asked for it. Left behind by a program that was killed or lost its display,
// a box would stay open, or, still starting, open later on whatever X server
// has since taken the display's number.
void stay_no_longer_than_the_program() {
    end_with_parent();
    const char* parent = std::getenv(kParentVar);
    if (parent == nullptr || getppid() != static_cast<pid_t>(std::atol(parent))) _exit(1);  // already gone
    pthread_atfork(nullptr, nullptr, end_with_parent);
}

// The box process: this program started with the box's texts in its
// environment shows the box and ends before anything else runs.
__attribute__((constructor)) void run_as_box_process() {
    const char* text = std::getenv(kTextVar);
    const char* caption = std::getenv(kCaptionVar);
    if (text == nullptr || caption == nullptr) return;
    stay_no_longer_than_the_program();
    XSetIOErrorHandler(box_io_error);
    auto buttons = static_cast<PlatButtons>(read_small_number(kButtonsVar, static_cast<int>(PlatButtons::yes_no)));
    auto icon = static_cast<PlatIcon>(read_small_number(kIconVar, static_cast<int>(PlatIcon::question)));
    keep_box_errors();
    std::optional<PlatAnswer> answer = show_box_here(text, caption, buttons, icon);
    if (!answer) std::fprintf(stderr, "veltrane: cannot show a message box: %s\n", box_errors_text());
    std::fflush(stderr);
    _exit(answer ? kAnswerExitBase + static_cast<int>(*answer) : 1);
}

// Our environment with the box's entries in front.
std::vector<std::string> box_environment(const std::string& text, const std::string& caption, PlatButtons buttons,
                                         PlatIcon icon) {
    std::vector<std::string> env = {std::string(kTextVar) + "=" + text, std::string(kCaptionVar) + "=" + caption,
                                    std::string(kButtonsVar) + "=" + std::to_string(static_cast<int>(buttons)),
                                    std::string(kIconVar) + "=" + std::to_string(static_cast<int>(icon)),
                                    std::string(kParentVar) + "=" + std::to_string(getpid())};
    for (char** e = environ; *e != nullptr; ++e)
        if (std::strncmp(*e, "VELTRANE_BOX_", 13) != 0) env.emplace_back(*e);
    return env;
}

pid_t start_box_process(const std::vector<std::string>& env) {
    std::vector<char*> envp;
    for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    char name[] = "veltrane-message-box";
    char* argv[] = {name, nullptr};
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    // Its own process group (SDL may show the box in a child of its own), the
    // default signal dispositions and nothing blocked.
    sigset_t none, end_signals;
    sigemptyset(&none);
    sigemptyset(&end_signals);
    for (int s : {SIGTERM, SIGINT, SIGHUP}) sigaddset(&end_signals, s);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &end_signals);
    posix_spawnattr_setpgroup(&attr, 0);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t pid = -1;
    if (posix_spawn(&pid, "/proc/self/exe", nullptr, &attr, argv, envp.data()) != 0) pid = -1;
    posix_spawnattr_destroy(&attr);
    return pid;
}

// Waits for the box process; an end signal ends it (and any child it has) at
// once. So does the loss of the window's display: the box, still starting,
// would otherwise open on whatever X server takes the display's number next,
// and the program would wait for it there.
std::optional<PlatAnswer> wait_box_process(pid_t pid, PlatButtons buttons) {
    int pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    const int display = sdl::display_socket();
    for (;;) {
        // The display's socket is watched for its hang-up alone (events 0), so
        // the window's own events waiting there do not wake this loop.
        pollfd fds[3] = {{pidfd, POLLIN, 0}, {core::end_signal_fd(), POLLIN, 0}, {display, 0, 0}};
        int ready = poll(fds, 3, pidfd >= 0 ? -1 : 20);  // without a pidfd: look now and then
        if (ready < 0 && errno != EINTR) break;
        if ((fds[2].revents & (POLLHUP | POLLERR)) != 0) {
            kill(-pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            core::end_for_lost_display("the X server went away");
        }
        if ((fds[1].revents & POLLIN) != 0 || plat_end_requested()) {
            kill(-pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            if (pidfd >= 0) close(pidfd);
            return plat_answer_while_ending(buttons);
        }
        if (pidfd >= 0 && (fds[0].revents & POLLIN) == 0) continue;
        // The box process has ended but is not reaped yet, so its group id is
        // still its own: end any child it left behind.
        if (pidfd >= 0) kill(-pid, SIGKILL);
        int status = 0;
        pid_t done = waitpid(pid, &status, pidfd >= 0 ? 0 : WNOHANG);
        if (done == 0) continue;
        if (pidfd >= 0) close(pidfd);
        if (done != pid || !WIFEXITED(status)) return std::nullopt;
        int answer = WEXITSTATUS(status) - kAnswerExitBase;
        if (answer < 0 || answer > static_cast<int>(PlatAnswer::no)) return std::nullopt;
        return static_cast<PlatAnswer>(answer);
    }
    if (pidfd >= 0) close(pidfd);
    kill(-pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return std::nullopt;
}

// Draws the main window again where a box has just gone. The box's process
// takes its window off the screen before it ends, but the window thread serves
// no window events until the box's caller goes on, and that caller may show
// the next box at once (the start-up's two sound boxes): without a window
// manager the X server leaves the first box's pixels on the main window
// around the second.
void redraw_under_closed_box() {
    if (plat_is_window_thread() && plat_window_exists()) sdl::render();
}

PlatAnswer show_box(const std::string& text, const std::string& caption, PlatButtons buttons, PlatIcon icon) {
    if (plat_end_requested()) return plat_answer_while_ending(buttons);
    std::optional<PlatAnswer> answer;
    pid_t pid = start_box_process(box_environment(text, caption, buttons, icon));
    if (pid > 0) {
        answer = wait_box_process(pid, buttons);
        redraw_under_closed_box();
    }
    if (answer) return *answer;
    if (plat_end_requested()) return plat_answer_while_ending(buttons);
    // No box possible: say it on the terminal. A question nobody saw is not
    // agreed to (No); a notice or the quit prompt goes on as its OK would.
    PlatAnswer unshown = buttons == PlatButtons::yes_no ? PlatAnswer::no : PlatAnswer::ok;
    std::fprintf(stderr, "%s: %s (no box could be shown: taken as %s)\n", caption.c_str(), text.c_str(),
                 unshown == PlatAnswer::no ? "No" : "OK");
    return unshown;
}

}  // namespace

PlatAnswer plat_message_box(const char* text, const char* caption, PlatButtons buttons, PlatIcon icon) {
    std::string utf8_text = plat_sjis_to_utf8(text != nullptr ? text : "");
    std::string utf8_caption = plat_sjis_to_utf8(caption != nullptr ? caption : "");
    if (plat_is_window_thread() || !core::loop_running()) return show_box(utf8_text, utf8_caption, buttons, icon);
    // Other threads ask the window thread, which owns the window.
    PlatResult answer = core::run_on_window_thread([&] {
        return static_cast<PlatResult>(show_box(utf8_text, utf8_caption, buttons, icon));
    });
    return static_cast<PlatAnswer>(answer);
}
