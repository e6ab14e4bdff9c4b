// Starts a program and measures how long it takes until its top-level window
// is mapped on the X server and until the program first paints into it, then
// ends it.
//
//   velarin-mapwatch [--title TEXT] [--settle-ms N] [--timeout-ms N] -- COMMAND [ARG...]
//
// Before the program is started this client selects SubstructureNotify on the
// root window and waits for the server to confirm it, so no CreateNotify or
// MapNotify can be missed. The clock starts just before fork(). The map time
// is the MapNotify of a (not override-redirect) child of the root whose
// _NET_WM_NAME or WM_NAME equals TEXT (any name when --title is not given).
// The paint time is the first DAMAGE report on that window after which its
// pixels differ from what the screen showed there before the program started.
// Mapping alone reports damage too, though it changes nothing on the screen
// (Qt gives its windows no background, so the server draws nothing into them
// on map or expose), so a report counts as the paint only once the window's
// contents, read back, are no longer the root's. Each new child of the root
// gets a damage object as soon as its CreateNotify arrives, at the level that
// reports when its damage becomes non-empty, and is emptied after each report.
// The client blocks in poll() on
// the X socket, so each reading is late by the wake-up latency of a local
// socket only, well under 0.1 ms.
//
// After the paint it waits --settle-ms (default 300), then sends SIGINT to the
// program's process group. When the command is /usr/bin/time, time ignores
// SIGINT, the program ends and time still writes its report. SIGINT and SIGQUIT
// are set back to their default in the child, whatever this client inherited,
// so the program ends on SIGINT even when the benchmark runs in the
// background, where the shell starts its children with both ignored. Prints one line:
// the milliseconds to the map, the milliseconds to the first paint, and the
// window's width and height in pixels.
// Exits 0 on a measurement, 1 on a timeout or an early exit of the program,
// 2 on a usage or connection error.

#include <xcb/damage.h>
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
#include <vector>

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

struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels; // 0x00RRGGBB, row after row
};

// The pixels of a rectangle of a drawable of depth 24 or 32 (4 bytes a pixel).
std::optional<Image> readImage(xcb_connection_t *connection, xcb_drawable_t drawable, int x, int y,
                               int width, int height)
{
    const Reply<xcb_get_image_reply_t> reply(
        xcb_get_image_reply(connection,
                            xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, drawable,
                                          std::int16_t(x), std::int16_t(y), std::uint16_t(width),
                                          std::uint16_t(height), ~0u),
                            nullptr),
        &std::free);
    const std::size_t count = std::size_t(width) * std::size_t(height);
    if (!reply || std::size_t(xcb_get_image_data_length(reply.get())) < count * 4)
        return std::nullopt;
    Image image{width, height, std::vector<std::uint32_t>(count)};
    std::memcpy(image.pixels.data(), xcb_get_image_data(reply.get()), count * 4);
    for (std::uint32_t &pixel : image.pixels)
        pixel &= 0x00FFFFFF; // the byte beyond the depth is padding
    return image;
}

// Whether window (at x, y on the root) shows anything but what screen showed
// there; a window partly off the screen is compared where it is on it.
bool differs(const Image &window, const Image &screen, int x, int y)
{
    for (int row = 0; row < window.height; ++row) {
        const int screenRow = y + row;
        if (screenRow < 0 || screenRow >= screen.height)
            continue;
        for (int column = 0; column < window.width; ++column) {
            const int screenColumn = x + column;
            if (screenColumn < 0 || screenColumn >= screen.width)
                continue;
            if (window.pixels[std::size_t(row) * window.width + column] !=
                screen.pixels[std::size_t(screenRow) * screen.width + screenColumn])
                return true;
        }
    }
    return false;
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

    const xcb_query_extension_reply_t *damage = xcb_get_extension_data(connection, &xcb_damage_id);
    if (!damage || !damage->present) {
        std::fputs("velarin-mapwatch: the X server has no DAMAGE extension\n", stderr);
        return 2;
    }
    std::free(xcb_damage_query_version_reply(
        connection,
        xcb_damage_query_version(connection, XCB_DAMAGE_MAJOR_VERSION, XCB_DAMAGE_MINOR_VERSION),
        nullptr));
    const std::uint8_t damageNotify = damage->first_event + XCB_DAMAGE_NOTIFY;

    const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    if (std::unique_ptr<xcb_generic_error_t, decltype(&std::free)> error(
            xcb_request_check(connection, xcb_change_window_attributes_checked(
                                              connection, root, XCB_CW_EVENT_MASK, &mask)),
            &std::free);
        error) {
        std::fputs("velarin-mapwatch: cannot watch the root window\n", stderr);
        return 2;
    }

    // What the screen shows before the program starts: a window of its own
    // that shows the same has not been painted yet.
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const std::optional<Image> before =
        readImage(connection, root, 0, 0, screen->width_in_pixels, screen->height_in_pixels);
    if (!before || (screen->root_depth != 24 && screen->root_depth != 32)) {
        std::fputs("velarin-mapwatch: cannot read the screen (depth 24 or 32 needed)\n", stderr);
        return 2;
    }

    const Clock::time_point start = Clock::now();
    const pid_t child = ::fork();
    if (child < 0) {
        std::perror("velarin-mapwatch: fork");
        return 2;
    }
    if (child == 0) {
        // A script started in the background hands its children SIGINT and
        // SIGQUIT ignored; the program must end on the SIGINT sent below.
        ::signal(SIGINT, SIG_DFL);
        ::signal(SIGQUIT, SIG_DFL);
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
    std::optional<Clock::time_point> painted;
    xcb_window_t window = XCB_WINDOW_NONE;
    Reply<xcb_get_geometry_reply_t> geometry(nullptr, &std::free);
    while (!painted) {
        while (xcb_generic_event_t *event = xcb_poll_for_event(connection)) {
            const std::unique_ptr<xcb_generic_event_t, decltype(&std::free)> owned(event,
                                                                                   &std::free);
            const Clock::time_point seen = Clock::now();
            const std::uint8_t type = event->response_type & 0x7f;
            if (type == XCB_CREATE_NOTIFY) {
                // A window destroyed before this request arrives gives an error
                // event, which is ignored.
                const auto *create = reinterpret_cast<const xcb_create_notify_event_t *>(event);
                if (create->parent != root || create->override_redirect)
                    continue;
                xcb_damage_create(connection, xcb_generate_id(connection), create->window,
                                  XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
                xcb_flush(connection);
            } else if (type == XCB_MAP_NOTIFY && !mapped) {
                const auto *map = reinterpret_cast<const xcb_map_notify_event_t *>(event);
                if (map->event == root && !map->override_redirect &&
                    nameMatches(connection, map->window, netWmName, options.title)) {
                    mapped = seen;
                    window = map->window;
                    geometry.reset(xcb_get_geometry_reply(
                        connection, xcb_get_geometry(connection, window), nullptr));
                }
            } else if (type == damageNotify) {
                const auto *notify = reinterpret_cast<const xcb_damage_notify_event_t *>(event);
                // Emptied, so that the next drawing reports again.
                xcb_damage_subtract(connection, notify->damage, XCB_NONE, XCB_NONE);
                xcb_flush(connection);
                if (!mapped || notify->drawable != window || !geometry)
                    continue;
                const int border = geometry->border_width;
                const std::optional<Image> now =
                    readImage(connection, window, 0, 0, geometry->width, geometry->height);
                if (now && differs(*now, *before, geometry->x + border, geometry->y + border)) {
                    painted = seen;
                    break;
                }
            }
        }
        if (painted)
            break;
        if (xcb_connection_has_error(connection)) {
            std::fputs("velarin-mapwatch: lost the X display\n", stderr);
            endChild(child);
            return 2;
        }
        int status = 0;
        if (::waitpid(child, &status, WNOHANG) == child) {
            std::fputs(mapped ? "velarin-mapwatch: the program ended before it painted\n"
                              : "velarin-mapwatch: the program ended before its window was "
                                "mapped\n",
                       stderr);
            return 1;
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) {
            std::fputs(mapped ? "velarin-mapwatch: the window was not painted in time\n"
                              : "velarin-mapwatch: no window was mapped in time\n",
                       stderr);
            endChild(child);
            return 1;
        }
        // Wakes at least every 50 ms to notice an early exit of the program.
        ::poll(&socket, 1, static_cast<int>(std::min<long long>(left.count(), 50)));
    }

    std::this_thread::sleep_for(std::chrono::milliseconds(options.settleMs));
    endChild(child);
    xcb_disconnect(connection);

    const auto ms = [&](Clock::time_point t) {
        return std::chrono::duration<double, std::milli>(t - start).count();
    };
    std::printf("%.3f %.3f %d %d\n", ms(*mapped), ms(*painted), geometry ? geometry->width : 0,
                geometry ? geometry->height : 0);
    return 0;
}
