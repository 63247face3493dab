// The application link on X11, over the X connection of the toolkit's xcb
// platform. Requests that may fail are checked here, so that their errors
// never reach the toolkit's event queue as noise.

#include "applicationlink.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QVector>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/res.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace platform {

namespace {

// Name of the property and of the client message that carry the data.
const char dataMessageName[] = "_LUMIVOX_COPY_DATA";
const int pollIntervalMs = 5;

xcb_connection_t *connection()
{
    auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    auto *x11 = app ? app->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

xcb_window_t rootWindow(xcb_connection_t *c)
{
    return xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
}

xcb_atom_t internAtom(xcb_connection_t *c, const char *name)
{
    xcb_intern_atom_reply_t *reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

struct Property
{
    bool windowExists = true;
    xcb_atom_t type = XCB_ATOM_NONE;
    uint8_t format = 0;
    QByteArray bytes;
};

Property takeProperty(xcb_connection_t *c, xcb_get_property_cookie_t cookie)
{
    Property p;
    xcb_generic_error_t *error = nullptr;
    xcb_get_property_reply_t *reply = xcb_get_property_reply(c, cookie, &error);
    if (error) {
        p.windowExists = false;
        std::free(error);
    }
    if (reply) {
        p.type = reply->type;
        p.format = reply->format;
        p.bytes = QByteArray(static_cast<const char *>(xcb_get_property_value(reply)),
                             xcb_get_property_value_length(reply) * (reply->format / 8));
        std::free(reply);
    }
    return p;
}

xcb_get_property_cookie_t askProperty(xcb_connection_t *c, xcb_window_t window, xcb_atom_t name,
                                      uint32_t maxLongs)
{
    return xcb_get_property(c, 0, window, name, XCB_GET_PROPERTY_TYPE_ANY, 0, maxLongs);
}

Property readProperty(xcb_connection_t *c, xcb_window_t window, xcb_atom_t name, uint32_t maxLongs)
{
    return takeProperty(c, askProperty(c, window, name, maxLongs));
}

QVector<xcb_window_t> windowList(const Property &p)
{
    QVector<xcb_window_t> windows;
    if (p.format != 32 || p.type != XCB_ATOM_WINDOW) return windows;
    windows.resize(p.bytes.size() / 4);
    std::memcpy(windows.data(), p.bytes.constData(), size_t(windows.size()) * 4);
    return windows;
}

// The window an EWMH window manager names as its own, or 0 when no such
// manager runs (the check window must name itself as well).
xcb_window_t windowManagerCheckWindow(xcb_connection_t *c, xcb_window_t root)
{
    const xcb_atom_t check = internAtom(c, "_NET_SUPPORTING_WM_CHECK");
    const QVector<xcb_window_t> fromRoot = windowList(readProperty(c, root, check, 1));
    if (fromRoot.size() != 1) return 0;
    const QVector<xcb_window_t> fromChild = windowList(readProperty(c, fromRoot[0], check, 1));
    return fromChild.size() == 1 && fromChild[0] == fromRoot[0] ? fromRoot[0] : 0;
}

// Top-level windows from the topmost down: the window manager's stacking
// list of client windows when one runs, else the root's children (which the
// server lists from the bottom up).
QVector<xcb_window_t> topLevelWindowsTopmostFirst(xcb_connection_t *c, xcb_window_t root)
{
    QVector<xcb_window_t> windows;
    if (windowManagerCheckWindow(c, root))
        windows =
            windowList(readProperty(c, root, internAtom(c, "_NET_CLIENT_LIST_STACKING"), 1u << 16));
    if (windows.isEmpty()) {
        xcb_query_tree_reply_t *tree = xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr);
        if (tree) {
            const xcb_window_t *children = xcb_query_tree_children(tree);
            windows =
                QVector<xcb_window_t>(children, children + xcb_query_tree_children_length(tree));
            std::free(tree);
        }
    }
    std::reverse(windows.begin(), windows.end());
    return windows;
}

struct TitleAtoms
{
    xcb_atom_t netWmName;
    xcb_atom_t utf8String;
};

QString decodeTitle(const Property &p, bool utf8)
{
    if (p.format != 8) return QString();
    const QString title = utf8 ? QString::fromUtf8(p.bytes) : QString::fromLatin1(p.bytes);
    return title.left(windowTitleLimit);
}

// Titles of many windows at once: every request goes out before the first
// reply is awaited. _NET_WM_NAME (UTF-8) first, else WM_NAME.
QVector<QString> titlesOf(xcb_connection_t *c, const QVector<xcb_window_t> &windows,
                          const TitleAtoms &atoms)
{
    // A title of windowTitleLimit UTF-16 units takes at most 3 bytes per unit.
    const uint32_t maxLongs = windowTitleLimit * 3 / 4 + 1;
    QVector<xcb_get_property_cookie_t> netNames, names;
    for (xcb_window_t w : windows) {
        netNames.append(askProperty(c, w, atoms.netWmName, maxLongs));
        names.append(askProperty(c, w, XCB_ATOM_WM_NAME, maxLongs));
    }
    QVector<QString> titles;
    for (int i = 0; i < windows.size(); ++i) {
        const Property net = takeProperty(c, netNames[i]);
        const Property plain = takeProperty(c, names[i]);
        if (net.type != XCB_ATOM_NONE)
            titles.append(decodeTitle(net, true));
        else
            titles.append(decodeTitle(plain, plain.type == atoms.utf8String));
    }
    return titles;
}

// The process id of the client that created the window, as the server
// knows it for local clients; else the window's _NET_WM_PID when it names
// this host. 0 when neither tells.
uint32_t processOfWindow(xcb_connection_t *c, xcb_window_t window)
{
    const xcb_query_extension_reply_t *res = xcb_get_extension_data(c, &xcb_res_id);
    if (res && res->present) {
        xcb_res_client_id_spec_t spec{window, XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID};
        xcb_res_query_client_ids_reply_t *reply =
            xcb_res_query_client_ids_reply(c, xcb_res_query_client_ids(c, 1, &spec), nullptr);
        uint32_t pid = 0;
        if (reply) {
            for (auto it = xcb_res_query_client_ids_ids_iterator(reply); it.rem;
                 xcb_res_client_id_value_next(&it)) {
                if ((it.data->spec.mask & XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID) &&
                    it.data->length == 4)
                    pid = *xcb_res_client_id_value_value(it.data);
            }
            std::free(reply);
        }
        if (pid) return pid;
    }

    char host[256] = {};
    gethostname(host, sizeof host - 1);
    const Property machine = readProperty(c, window, XCB_ATOM_WM_CLIENT_MACHINE, 64);
    if (machine.format != 8 || machine.bytes != QByteArray(host)) return 0;
    const Property pid = readProperty(c, window, internAtom(c, "_NET_WM_PID"), 1);
    if (pid.format != 32 || pid.bytes.size() != 4) return 0;
    uint32_t value = 0;
    std::memcpy(&value, pid.bytes.constData(), 4);
    return value;
}

// The real user id of a process from /proc; false when it cannot be read.
bool userOfProcess(uint32_t pid, uid_t *uid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) return false;
    // Files in /proc report no size: read until the end, not up to it.
    const QList<QByteArray> lines = status.readAll().split('\n');
    for (const QByteArray &line : lines) {
        if (line.startsWith("Uid:")) {
            bool ok = false;
            const QList<QByteArray> fields = line.mid(4).simplified().split(' ');
            *uid = uid_t(fields.value(0).toUInt(&ok));
            return ok;
        }
    }
    return false;
}

// False only when the window is known to belong to another user's process.
bool windowOfThisUser(xcb_connection_t *c, xcb_window_t window)
{
    const uint32_t pid = processOfWindow(c, window);
    uid_t uid = 0;
    if (!pid || !userOfProcess(pid, &uid)) return true;
    return uid == getuid();
}

bool checked(xcb_connection_t *c, xcb_void_cookie_t cookie)
{
    xcb_generic_error_t *error = xcb_request_check(c, cookie);
    std::free(error);
    return !error;
}

} // namespace

WindowId findTopLevelWindow(const QString &prefix)
{
    xcb_connection_t *c = connection();
    if (!c) return 0;
    const QVector<xcb_window_t> windows = topLevelWindowsTopmostFirst(c, rootWindow(c));
    const TitleAtoms atoms{internAtom(c, "_NET_WM_NAME"), internAtom(c, "UTF8_STRING")};
    const QVector<QString> titles = titlesOf(c, windows, atoms);
    for (int i = 0; i < windows.size(); ++i) {
        if (titles[i].startsWith(prefix, Qt::CaseSensitive) && windowOfThisUser(c, windows[i]))
            return windows[i];
    }
    return 0;
}

void activateWindow(WindowId window, WindowId sender)
{
    xcb_connection_t *c = connection();
    if (!c || !window) return;
    const xcb_window_t root = rootWindow(c);
    if (windowManagerCheckWindow(c, root)) {
        // Source 1: a request from an application, with its active window.
        xcb_client_message_event_t event;
        std::memset(&event, 0, sizeof event);
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = xcb_window_t(window);
        event.type = internAtom(c, "_NET_ACTIVE_WINDOW");
        event.data.data32[0] = 1;
        event.data.data32[1] = XCB_CURRENT_TIME;
        event.data.data32[2] = xcb_window_t(sender);
        checked(c, xcb_send_event_checked(c, 0, root,
                                          XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT |
                                              XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                                          reinterpret_cast<const char *>(&event)));
        return;
    }
    // No window manager: raise it ourselves and focus it when it is on show.
    const uint32_t above = XCB_STACK_MODE_ABOVE;
    if (!checked(c, xcb_configure_window_checked(c, xcb_window_t(window),
                                                 XCB_CONFIG_WINDOW_STACK_MODE, &above)))
        return;
    xcb_get_window_attributes_reply_t *attributes = xcb_get_window_attributes_reply(
        c, xcb_get_window_attributes(c, xcb_window_t(window)), nullptr);
    if (attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE)
        checked(c, xcb_set_input_focus_checked(c, XCB_INPUT_FOCUS_PARENT, xcb_window_t(window),
                                               XCB_CURRENT_TIME));
    std::free(attributes);
}

DataMessage::DataMessage(QObject *parent) : QObject(parent)
{
    m_poll.setInterval(pollIntervalMs);
    connect(&m_poll, &QTimer::timeout, this, &DataMessage::checkTaken);
}

DataMessage::~DataMessage()
{
    xcb_connection_t *c = connection();
    if (isWaiting() && c)
        checked(c, xcb_delete_property_checked(c, xcb_window_t(m_target), xcb_atom_t(m_name)));
}

bool DataMessage::send(WindowId target, WindowId sender, quint32 number, const QByteArray &data,
                       int timeoutMs)
{
    xcb_connection_t *c = connection();
    if (!c || !target || isWaiting()) return false;
    const xcb_window_t window = xcb_window_t(target);
    const xcb_atom_t name = internAtom(c, dataMessageName);
    if (name == XCB_ATOM_NONE) return false;

    if (!checked(c, xcb_change_property_checked(c, XCB_PROP_MODE_REPLACE, window, name, name, 8,
                                                uint32_t(data.size()), data.constData())))
        return false;

    xcb_client_message_event_t event;
    std::memset(&event, 0, sizeof event);
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = name;
    event.data.data32[0] = number;
    event.data.data32[1] = xcb_window_t(sender);
    event.data.data32[2] = uint32_t(data.size());
    // No event mask: the event goes to the client that created the window.
    if (!checked(c, xcb_send_event_checked(c, 0, window, XCB_EVENT_MASK_NO_EVENT,
                                           reinterpret_cast<const char *>(&event)))) {
        // No message announces the data: it is not left on the window.
        checked(c, xcb_delete_property_checked(c, window, name));
        return false;
    }

    m_target = target;
    m_name = name;
    m_timeoutMs = timeoutMs;
    m_clock.start();
    m_poll.start();
    return true;
}

// The receiver takes the data by deleting the property.
void DataMessage::checkTaken()
{
    xcb_connection_t *c = connection();
    const xcb_window_t window = xcb_window_t(m_target);
    const xcb_atom_t name = xcb_atom_t(m_name);
    DataMessageResult result = DataMessageResult::Failed;
    if (c) {
        const Property p = readProperty(c, window, name, 0);
        if (p.windowExists && p.type != XCB_ATOM_NONE) {
            if (m_clock.elapsed() < m_timeoutMs) return;
            checked(c, xcb_delete_property_checked(c, window, name));
            result = DataMessageResult::TimedOut;
        } else if (p.windowExists) {
            result = DataMessageResult::Taken;
        }
    }
    m_poll.stop();
    emit finished(result);
}

bool programFilesFolder(QString *path)
{
    QString folder = qEnvironmentVariable("LX_PROGRAM_FILES_DIR");
    if (folder.isEmpty()) folder = QStringLiteral("/opt");
    if (path) *path = QDir::fromNativeSeparators(folder);
    return true;
}

QString programFileName(const QString &baseName)
{
    return baseName;
}

} // namespace platform
