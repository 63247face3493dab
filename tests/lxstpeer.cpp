// A stand-in for the full analysis application in the hand-off tests: one
// small X11 window with a given title that takes the hand-off message and
// records what it received. It runs until it is killed.
//
//   lxstpeer [--title T] [--out FILE] [--started FILE] [--delay MS] [--ignore] [--uid N]
//            [args...]
//
// --started: once the window is on the display, writes the peer's process
//            id, its window, its working folder, the number of further
//            arguments and each of them, one a line.
// --out:     for every message, adds "count sender size length" on one
//            line and the data's bytes after it to the file, before it takes
//            the data; the file always holds all messages received.
// --delay:   sleeps this long before it looks at the data (a receiver that
//            hangs for a while).
// --ignore:  records the data but never takes it (a receiver that hangs).
// --uid:     runs with this real user id once on the display (needs root).

#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

xcb_atom_t atom(xcb_connection_t *c, const char *name)
{
    xcb_intern_atom_reply_t *reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(strlen(name)), name), nullptr);
    const xcb_atom_t a = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(reply);
    return a;
}

// Written beside and renamed, so that a reader sees all of it or nothing.
bool writeWhole(const std::string &path, const std::string &bytes)
{
    const std::string part = path + ".part";
    FILE *f = fopen(part.c_str(), "wb");
    if (!f) return false;
    const bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return fclose(f) == 0 && ok && rename(part.c_str(), path.c_str()) == 0;
}

void setText(xcb_connection_t *c, xcb_window_t w, xcb_atom_t name, xcb_atom_t type,
             const std::string &text)
{
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, name, type, 8, uint32_t(text.size()),
                        text.data());
}

} // namespace

int main(int argc, char **argv)
{
    std::string title = " Lumivox Studio test", out, started;
    long delayMs = 0;
    long uid = -1;
    bool ignore = false;
    std::vector<std::string> rest;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--title" && i + 1 < argc)
            title = argv[++i];
        else if (arg == "--out" && i + 1 < argc)
            out = argv[++i];
        else if (arg == "--started" && i + 1 < argc)
            started = argv[++i];
        else if (arg == "--uid" && i + 1 < argc)
            uid = strtol(argv[++i], nullptr, 10);
        else if (arg == "--delay" && i + 1 < argc)
            delayMs = strtol(argv[++i], nullptr, 10);
        else if (arg == "--ignore")
            ignore = true;
        else
            rest.push_back(arg);
    }

    xcb_connection_t *c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        fprintf(stderr, "lxstpeer: no display\n");
        return 1;
    }
    // Only the real user changes, so the peer can still write its files.
    if (uid >= 0 && setreuid(uid_t(uid), uid_t(-1)) != 0) {
        perror("lxstpeer: setreuid");
        return 1;
    }
    xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_window_t window = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 160, 90, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
    setText(c, window, atom(c, "_NET_WM_NAME"), atom(c, "UTF8_STRING"), title);
    setText(c, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, title);
    const uint32_t pid = uint32_t(getpid());
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, atom(c, "_NET_WM_PID"), XCB_ATOM_CARDINAL,
                        32, 1, &pid);
    char host[256] = {};
    gethostname(host, sizeof host - 1);
    setText(c, window, XCB_ATOM_WM_CLIENT_MACHINE, XCB_ATOM_STRING, host);
    xcb_map_window(c, window);
    const xcb_atom_t message = atom(c, "_LUMIVOX_COPY_DATA"); // a round trip: all is on show

    if (!started.empty()) {
        char cwd[4096] = {};
        if (!getcwd(cwd, sizeof cwd - 1)) cwd[0] = '\0';
        std::string text = std::to_string(pid) + "\n" + std::to_string(window) + "\n" + cwd + "\n" +
                           std::to_string(rest.size()) + "\n";
        for (const std::string &arg : rest)
            text += arg + "\n";
        writeWhole(started, text);
    }

    std::string received;
    while (xcb_generic_event_t *event = xcb_wait_for_event(c)) {
        if ((event->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
            auto *cm = reinterpret_cast<xcb_client_message_event_t *>(event);
            if (cm->type == message && cm->format == 32) {
                if (delayMs > 0) usleep(useconds_t(delayMs) * 1000);
                xcb_get_property_reply_t *p = xcb_get_property_reply(
                    c, xcb_get_property(c, 0, window, message, XCB_GET_PROPERTY_TYPE_ANY, 0, 4096),
                    nullptr);
                received += std::to_string(cm->data.data32[0]) + " " +
                            std::to_string(cm->data.data32[1]) + " " +
                            std::to_string(cm->data.data32[2]) + " ";
                const int length = p ? xcb_get_property_value_length(p) : 0;
                received += std::to_string(length) + "\n";
                if (p)
                    received.append(static_cast<const char *>(xcb_get_property_value(p)), length);
                free(p);
                if (!out.empty()) writeWhole(out, received);
                if (!ignore) xcb_delete_property(c, window, message);
                xcb_flush(c);
            }
        }
        free(event);
    }
    return 0;
}
