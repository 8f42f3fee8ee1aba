#include "viewer/accessibledocument_ui.h"

#include <atk/atk.h>
#include <gio/gio.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

namespace viewer {
namespace {

using Clock = std::chrono::steady_clock;

// The web process answers in a few milliseconds; right after it started it
// may still be connecting to the bus.
constexpr auto kPatience = std::chrono::milliseconds(1000);
constexpr guint kPlugPollMs = 20;
constexpr const char* kAccessible = "org.a11y.atspi.Accessible";

struct Request {
    GtkWidget* view;  // referenced until the request ends
    std::function<void()> done;
    Clock::time_point deadline;
    std::string busName;  // of the web process
};

// The accessibility bus, one connection for the program.
enum class BusState { Unknown, Connecting, Ready, Absent };
BusState busState = BusState::Unknown;
GDBusConnection* bus = nullptr;
std::vector<Request*> waitingForBus;

void askRegistry(Request* request);

void finish(Request* request) {
    g_object_unref(request->view);
    auto done = std::move(request->done);
    delete request;
    done();
}

int remainingMs(const Request* request) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(request->deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

void busFound(GDBusConnection* connection) {
    bus = connection;
    busState = connection ? BusState::Ready : BusState::Absent;
    std::vector<Request*> waiting;
    waiting.swap(waitingForBus);
    for (Request* request : waiting) {
        if (bus)
            askRegistry(request);
        else
            finish(request);
    }
}

void openBus(const char* address) {
    g_dbus_connection_new_for_address(
        address,
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr,
        [](GObject*, GAsyncResult* result, gpointer) {
            busFound(g_dbus_connection_new_for_address_finish(result, nullptr));
        },
        nullptr);
}

// Where the web engine finds the bus too: the variable, else the session
// bus's accessibility service.
void connectBus() {
    busState = BusState::Connecting;
    const char* address = g_getenv("AT_SPI_BUS_ADDRESS");
    if (address && *address) {
        openBus(address);
        return;
    }
    g_bus_get(G_BUS_TYPE_SESSION, nullptr,
              [](GObject*, GAsyncResult* result, gpointer) {
                  GDBusConnection* session = g_bus_get_finish(result, nullptr);
                  if (!session) {
                      busFound(nullptr);
                      return;
                  }
                  g_dbus_connection_call(
                      session, "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress", nullptr,
                      G_VARIANT_TYPE("(s)"), G_DBUS_CALL_FLAGS_NONE, static_cast<int>(kPatience.count()), nullptr,
                      [](GObject* source, GAsyncResult* result, gpointer) {
                          GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, nullptr);
                          g_object_unref(source);
                          if (!reply) {
                              busFound(nullptr);
                              return;
                          }
                          const gchar* address = nullptr;
                          g_variant_get(reply, "(&s)", &address);
                          openBus(address);
                          g_variant_unref(reply);
                      },
                      nullptr);
              },
              nullptr);
}

// One call on the bus, whose answer, of the type given, goes to next with the
// request; a call that fails ends the request.
void callBus(Request* request, const char* destination, const char* path, const char* interface,
             const char* method, GVariant* parameters, const char* replyType, void (*next)(Request*, GVariant*)) {
    struct Step {
        Request* request;
        void (*next)(Request*, GVariant*);
    };
    g_dbus_connection_call(
        bus, destination, path, interface, method, parameters, G_VARIANT_TYPE(replyType),
        G_DBUS_CALL_FLAGS_NO_AUTO_START, std::max(remainingMs(request), 1), nullptr,
        [](GObject*, GAsyncResult* result, gpointer data) {
            auto* step = static_cast<Step*>(data);
            GVariant* reply = g_dbus_connection_call_finish(bus, result, nullptr);
            if (!reply) {
                finish(step->request);
            } else {
                step->next(step->request, reply);
                g_variant_unref(reply);
            }
            delete step;
        },
        new Step{request, next});
}

void callWebProcess(Request* request, const char* path, const char* interface, const char* method,
                    GVariant* parameters, const char* replyType, void (*next)(Request*, GVariant*)) {
    callBus(request, request->busName.c_str(), path, interface, method, parameters, replyType, next);
}

// The path of the object a GetChildAtIndex answer names, when it names one.
std::string childPath(GVariant* reply) {
    const gchar* name = nullptr;
    const gchar* path = nullptr;
    g_variant_get(reply, "((&s&o))", &name, &path);
    const std::string child = path ? path : "";
    return child == "/org/a11y/atspi/null" ? std::string() : child;
}

// The document's children, made while it is hidden, are made hidden.
void askChildren(Request* request, GVariant* reply) {
    const std::string document = childPath(reply);
    if (document.empty()) {
        finish(request);
        return;
    }
    callWebProcess(request, document.c_str(), "org.freedesktop.DBus.Properties", "Get",
                   g_variant_new("(ss)", kAccessible, "ChildCount"), "(v)", [](Request* r, GVariant*) { finish(r); });
}

// The page's scroll pane holds the document.
void askDocument(Request* request, GVariant* reply) {
    const std::string scrollPane = childPath(reply);
    if (scrollPane.empty()) {
        finish(request);
        return;
    }
    callWebProcess(request, scrollPane.c_str(), kAccessible, "GetChildAtIndex", g_variant_new("(i)", 0), "((so))",
                   &askChildren);
}

// The web process's accessible root, as its socket in the view was given it:
// "name:path". Empty until the web process has joined the bus.
bool findPlug(Request* request, std::string& path) {
    AtkObject* accessible = gtk_widget_get_accessible(request->view);
    if (!accessible || !ATK_IS_SOCKET(accessible) || !ATK_SOCKET(accessible)->embedded_plug_id) return false;
    const std::string plug = ATK_SOCKET(accessible)->embedded_plug_id;
    const size_t colon = plug.find(":/");
    if (colon == std::string::npos || colon == 0) return false;
    request->busName = plug.substr(0, colon);
    path = plug.substr(colon + 1);
    return true;
}

// Marks a view whose web process never joined the bus in time: its later
// documents do not wait for it again.
constexpr const char* kNoPlug = "ravelund-no-accessible-plug";

void askRoot(Request* request) {
    std::string root;
    // A view taken out of its window is going away.
    const bool leaving = !gtk_widget_get_parent(request->view);
    if (leaving || !findPlug(request, root)) {
        if (leaving || g_object_get_data(G_OBJECT(request->view), kNoPlug)) {
            finish(request);
            return;
        }
        if (remainingMs(request) == 0) {
            g_object_set_data(G_OBJECT(request->view), kNoPlug, GINT_TO_POINTER(1));
            finish(request);
            return;
        }
        g_timeout_add(kPlugPollMs,
                      [](gpointer data) -> gboolean {
                          askRoot(static_cast<Request*>(data));
                          return G_SOURCE_REMOVE;
                      },
                      request);
        return;
    }
    callWebProcess(request, root.c_str(), kAccessible, "GetChildAtIndex", g_variant_new("(i)", 0), "((so))",
                   &askDocument);
}

// Without a screen reader listening, the web engine is not asked to build
// accessible objects nobody reads.
void askRegistry(Request* request) {
    callBus(request, "org.a11y.atspi.Registry", "/org/a11y/atspi/registry", "org.a11y.atspi.Registry",
            "GetRegisteredEvents", nullptr, "(a(ss))", [](Request* r, GVariant* reply) {
                GVariant* events = g_variant_get_child_value(reply, 0);
                const bool listened = g_variant_n_children(events) > 0;
                g_variant_unref(events);
                if (listened)
                    askRoot(r);
                else
                    finish(r);
            });
}

}  // namespace

void buildAccessibleDocument(GtkWidget* webView, std::function<void()> done) {
    if (busState == BusState::Absent) {
        done();
        return;
    }
    auto* request = new Request{GTK_WIDGET(g_object_ref(webView)), std::move(done), Clock::now() + kPatience, {}};
    switch (busState) {
        case BusState::Ready:
            askRegistry(request);
            break;
        case BusState::Unknown:
            waitingForBus.push_back(request);
            connectBus();
            break;
        default:
            waitingForBus.push_back(request);
            break;
    }
}

}  // namespace viewer
