// Starts a program and measures how long it takes until its top-level window
// is mapped on the X server, then ends it.
//
//   velarin-mapwatch [--title TEXT] [--settle-ms N] [--timeout-ms N] -- COMMAND [ARG...]
//
// Before the program is started this client selects SubstructureNotify on the
// root window and waits for the server to confirm it, so no MapNotify can be
// missed. The clock starts just before fork() and stops when the MapNotify of
// a (not override-redirect) child of the root arrives whose _NET_WM_NAME or
// WM_NAME equals TEXT (any name when --title is not given). The client blocks
// in poll() on the X socket, so the reading is late by the wake-up latency of
// a local socket only, well under 0.1 ms.
//
// After the map it waits --settle-ms (default 300) so that the first paint is
// part of the run, then sends SIGINT to the program's process group. When the
// command is /usr/bin/time, time ignores SIGINT, the program ends and time
// still writes its report. Prints the start-up time in milliseconds.
// Exits 0 on a measurement, 1 on a timeout or an early exit of the program,
// 2 on a usage or connection error.

#include <xcb/xcb.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

namespace
{

using Clock = std::chrono::steady_clock;

struct Options {
    std::optional<std::string> title;
    int settleMs = 300;
    int timeoutMs = 20000;
    char **command = nullptr;
};

[[noreturn]] void usage()
{
    std::fputs("usage: velarin-mapwatch [--title TEXT] [--settle-ms N] [--timeout-ms N] -- "
               "COMMAND [ARG...]\n",
               stderr);
    std::exit(2);
}

Options parse(int argc, char **argv)
{
    Options options;
    int i = 1;
    for (; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--") {
            ++i;
            break;
        }
        if (i + 1 >= argc)
            usage();
        if (arg == "--title")
            options.title = argv[++i];
        else if (arg == "--settle-ms")
            options.settleMs = std::atoi(argv[++i]);
        else if (arg == "--timeout-ms")
            options.timeoutMs = std::atoi(argv[++i]);
        else
            usage();
    }
    if (i >= argc)
        usage();
    options.command = argv + i;
    return options;
}

template <typename T> using Reply = std::unique_ptr<T, decltype(&std::free)>;

xcb_atom_t atom(xcb_connection_t *connection, const char *name)
{
    const Reply<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, std::strlen(name), name),
                              nullptr),
        &std::free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

std::string textProperty(xcb_connection_t *connection, xcb_window_t window, xcb_atom_t property)
{
    const Reply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(
            connection,
            xcb_get_property(connection, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 1024),
            nullptr),
        &std::free);
    if (!reply || reply->format != 8)
        return {};
    return {static_cast<const char *>(xcb_get_property_value(reply.get())),
            static_cast<std::size_t>(xcb_get_property_value_length(reply.get()))};
}

bool nameMatches(xcb_connection_t *connection, xcb_window_t window, xcb_atom_t netWmName,
                 const std::optional<std::string> &title)
{
    if (!title)
        return true;
    return textProperty(connection, window, netWmName) == *title ||
           textProperty(connection, window, XCB_ATOM_WM_NAME) == *title;
}

// Waits for the process group led by child to end; kills it after a second.
void endChild(pid_t child)
{
    ::kill(-child, SIGINT);
    for (int i = 0; i < 100; ++i) {
        int status = 0;
        if (::waitpid(child, &status, WNOHANG) == child)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::kill(-child, SIGKILL);
    ::waitpid(child, nullptr, 0);
}

} // namespace

int main(int argc, char **argv)
{
    const Options options = parse(argc, argv);

    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        std::fputs("velarin-mapwatch: cannot open the X display\n", stderr);
        return 2;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    const xcb_atom_t netWmName = atom(connection, "_NET_WM_NAME");

    const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    if (std::unique_ptr<xcb_generic_error_t, decltype(&std::free)> error(
            xcb_request_check(connection, xcb_change_window_attributes_checked(
                                              connection, root, XCB_CW_EVENT_MASK, &mask)),
            &std::free);
        error) {
        std::fputs("velarin-mapwatch: cannot watch the root window\n", stderr);
        return 2;
    }

    const Clock::time_point start = Clock::now();
    const pid_t child = ::fork();
    if (child < 0) {
        std::perror("velarin-mapwatch: fork");
        return 2;
    }
    if (child == 0) {
        ::setpgid(0, 0);
        ::close(xcb_get_file_descriptor(connection));
        ::execvp(options.command[0], options.command);
        std::perror("velarin-mapwatch: exec");
        std::_Exit(127);
    }
    ::setpgid(child, child);

    const Clock::time_point deadline = start + std::chrono::milliseconds(options.timeoutMs);
    pollfd socket{xcb_get_file_descriptor(connection), POLLIN, 0};
    std::optional<Clock::time_point> mapped;
    while (!mapped) {
        while (xcb_generic_event_t *event = xcb_poll_for_event(connection)) {
            const std::unique_ptr<xcb_generic_event_t, decltype(&std::free)> owned(event,
                                                                                   &std::free);
            if ((event->response_type & 0x7f) != XCB_MAP_NOTIFY)
                continue;
            const auto *map = reinterpret_cast<const xcb_map_notify_event_t *>(event);
            const Clock::time_point seen = Clock::now();
            if (map->event == root && !map->override_redirect &&
                nameMatches(connection, map->window, netWmName, options.title)) {
                mapped = seen;
                break;
            }
        }
        if (mapped)
            break;
        if (xcb_connection_has_error(connection)) {
            std::fputs("velarin-mapwatch: lost the X display\n", stderr);
            endChild(child);
            return 2;
        }
        int status = 0;
        if (::waitpid(child, &status, WNOHANG) == child) {
            std::fputs("velarin-mapwatch: the program ended before its window was mapped\n",
                       stderr);
            return 1;
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) {
            std::fputs("velarin-mapwatch: no window was mapped in time\n", stderr);
            endChild(child);
            return 1;
        }
        // Wakes at least every 50 ms to notice an early exit of the program.
        ::poll(&socket, 1, static_cast<int>(std::min<long long>(left.count(), 50)));
    }

    std::this_thread::sleep_for(std::chrono::milliseconds(options.settleMs));
    endChild(child);
    xcb_disconnect(connection);

    std::printf("%.3f\n", std::chrono::duration<double, std::milli>(*mapped - start).count());
    return 0;
}
