// The end signals and the lost display. A signal only records itself (an
// atomic flag and an eventfd, both safe in a handler); the window thread and
// any box waiting for an answer see it and end the program in order.
#include "process_end.h"

#include <signal.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "plat_window.h"

namespace {

std::atomic<bool> g_end_requested{false};
std::atomic<int> g_end_fd{-1};
std::atomic<void (*)()> g_display_lost_handler{nullptr};
std::atomic<bool> g_display_lost{false};

void on_end_signal(int) {
    int saved = errno;
    g_end_requested.store(true);
    int fd = g_end_fd.load();
    if (fd >= 0) {
        u64 one = 1;
        ssize_t ignored = write(fd, &one, sizeof one);
        (void)ignored;
    }
    errno = saved;
}

}  // namespace

namespace core {

void install_end_signals() {
    static std::atomic<bool> installed{false};
    if (installed.exchange(true)) return;
    g_end_fd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    struct sigaction action {};
    action.sa_handler = on_end_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal_number : {SIGTERM, SIGINT, SIGHUP}) sigaction(signal_number, &action, nullptr);
}

void ignore_file_size_signal() { signal(SIGXFSZ, SIG_IGN); }

void ignore_broken_pipe_signal() { signal(SIGPIPE, SIG_IGN); }

int end_signal_fd() { return g_end_fd.load(); }

void end_for_lost_display(const char* what) {
    if (g_display_lost.exchange(true)) {
        // Another thread is already ending the program.
        for (;;) pause();
    }
    char line[256] = "veltrane: the display connection was lost (";
    std::strncat(line, what, sizeof line - std::strlen(line) - 16);
    std::strcat(line, "); ending\n");
    ssize_t ignored = write(STDERR_FILENO, line, std::strlen(line));
    (void)ignored;
    if (void (*handler)() = g_display_lost_handler.load()) handler();
    _exit(1);
}

}  // namespace core

bool plat_end_requested() { return g_end_requested.load(); }

PlatAnswer plat_answer_while_ending(PlatButtons buttons) {
    return buttons == PlatButtons::yes_no ? PlatAnswer::no : PlatAnswer::ok;
}

void plat_set_display_lost_handler(void (*handler)()) { g_display_lost_handler = handler; }
