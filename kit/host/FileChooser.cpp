#include "kit/host/FileChooser.h"

#include "kit/foundation/Log.h"
#include "kit/foundation/RunLoop.h"

#include <gio/gio.h>

#include <atomic>
#include <cstdlib>
#include <memory>

namespace kit {

namespace {

constexpr const char* kPortalName = "org.freedesktop.portal.Desktop";
constexpr const char* kPortalPath = "/org/freedesktop/portal/desktop";
constexpr const char* kFileChooserInterface = "org.freedesktop.portal.FileChooser";
constexpr const char* kRequestInterface = "org.freedesktop.portal.Request";
// GLib's own events run only while a chooser is open, from the main run loop.
constexpr double kPumpInterval = 0.05;
// The call returns at once with a request; the player's choice comes later as a signal.
constexpr int kCallTimeoutMs = 10000;

Error chooserError(FileChooser::ErrorCode code, std::string message) {
    return Error{FileChooser::kErrorDomain, code, std::move(message)};
}

// One open chooser: its bus, the signal it waits for and the caller's completion.
struct PortalRequest {
    GDBusConnection* connection = nullptr;
    guint subscription = 0;
    std::string handlePath;
    FileChooser::Completion completion;
    bool finished = false;
    // GLib still holds the request's address until the call is answered.
    bool callPending = false;

    ~PortalRequest() {
        if (!connection) return;
        if (subscription) g_dbus_connection_signal_unsubscribe(connection, subscription);
        g_dbus_connection_close_sync(connection, nullptr, nullptr);
        g_object_unref(connection);
    }
};

// A request stays alive, held by its pump, until it is answered and GLib lets go of it.
void pump(std::shared_ptr<PortalRequest> request) {
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
    if (request->finished && !request->callPending) return;
    performAfter(request.get(), "pump", kPumpInterval, [request] { pump(request); });
}

void finish(PortalRequest& request, std::optional<std::filesystem::path> path, std::optional<Error> error) {
    if (request.finished) return;
    request.finished = true;
    auto completion = std::move(request.completion);
    // Answered from the main loop's next turn, outside GLib's callback.
    dispatchMain([completion, path, error] {
        if (completion) completion(path, error);
    });
}

// "/org/freedesktop/portal/desktop/request/SENDER/TOKEN", SENDER being the unique name without its
// colon and with its dots as underscores.
std::string expectedHandlePath(GDBusConnection* connection, const std::string& token) {
    std::string sender = g_dbus_connection_get_unique_name(connection);
    if (!sender.empty() && sender[0] == ':') sender.erase(0, 1);
    for (auto& c : sender)
        if (c == '.') c = '_';
    return std::string(kPortalPath) + "/request/" + sender + "/" + token;
}

void onResponse(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* parameters,
                gpointer data) {
    auto& request = *static_cast<PortalRequest*>(data);
    guint32 response = 2;
    GVariant* results = nullptr;
    g_variant_get(parameters, "(u@a{sv})", &response, &results);
    std::optional<std::filesystem::path> path;
    const gchar** uris = nullptr;
    if (response == 0 && results && g_variant_lookup(results, "uris", "^a&s", &uris) && uris && uris[0]) {
        if (gchar* file = g_filename_from_uri(uris[0], nullptr, nullptr)) {
            path = std::filesystem::path(file);
            g_free(file);
        }
    }
    g_free(uris);
    if (results) g_variant_unref(results);
    if (response == 0 && !path)
        return finish(request, std::nullopt, chooserError(FileChooser::Failed, "The chosen file is not a local file"));
    if (response == 0 || response == 1) return finish(request, path, std::nullopt);
    finish(request, std::nullopt, chooserError(FileChooser::Failed, "The file chooser failed"));
}

void subscribe(PortalRequest& request, const std::string& handlePath) {
    if (request.subscription) g_dbus_connection_signal_unsubscribe(request.connection, request.subscription);
    request.handlePath = handlePath;
    request.subscription = g_dbus_connection_signal_subscribe(
        request.connection, kPortalName, kRequestInterface, "Response", handlePath.c_str(), nullptr,
        G_DBUS_SIGNAL_FLAGS_NONE, onResponse,
        &request, nullptr);
}

void onOpenFileAnswered(GObject* source, GAsyncResult* result, gpointer data) {
    auto& request = *static_cast<PortalRequest*>(data);
    request.callPending = false;
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
    if (!reply) {
        std::string message = error ? error->message : "no answer";
        logInfo("No desktop file chooser: " + message);
        if (error) g_error_free(error);
        return finish(request, std::nullopt,
                      chooserError(FileChooser::NoPortal, "This desktop has no file chooser: " + message));
    }
    const gchar* handle = nullptr;
    g_variant_get(reply, "(&o)", &handle);
    // Older portals answer on a path of their own choosing.
    if (handle && request.handlePath != handle) subscribe(request, handle);
    g_variant_unref(reply);
}

GVariant* pictureOptions(const std::string& token) {
    GVariantBuilder patterns;
    g_variant_builder_init(&patterns, G_VARIANT_TYPE("a(us)"));
    for (const char* glob : {"*.png", "*.PNG", "*.jpg", "*.JPG", "*.jpeg", "*.JPEG"})
        g_variant_builder_add(&patterns, "(us)", 0u, glob);
    for (const char* type : {"image/png", "image/jpeg"})
        g_variant_builder_add(&patterns, "(us)", 1u, type);
    GVariant* filter = g_variant_new("(s@a(us))", "PNG, JPEG", g_variant_builder_end(&patterns));
    GVariantBuilder filters;
    g_variant_builder_init(&filters, G_VARIANT_TYPE("a(sa(us))"));
    g_variant_builder_add_value(&filters, filter);
    GVariantBuilder options;
    g_variant_builder_init(&options, G_VARIANT_TYPE("a{sv}"));
    g_variant_builder_add(&options, "{sv}", "handle_token", g_variant_new_string(token.c_str()));
    g_variant_builder_add(&options, "{sv}", "modal", g_variant_new_boolean(TRUE));
    g_variant_builder_add(&options, "{sv}", "filters", g_variant_builder_end(&filters));
    return g_variant_builder_end(&options);
}

} // namespace

bool FileChooser::hasSessionBus() {
    // Never let GLib start a bus of its own (autolaunch) just to look for a portal.
    if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS"); address && *address) return true;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::error_code ignored;
    return runtime && *runtime && std::filesystem::exists(std::filesystem::path(runtime) / "bus", ignored);
}

void FileChooser::choosePicture(const std::string& title, Completion completion) {
    auto request = std::make_shared<PortalRequest>();
    request->completion = std::move(completion);
    if (!hasSessionBus())
        return finish(*request, std::nullopt, chooserError(NoPortal, "There is no session bus"));
    GError* error = nullptr;
    // A connection of its own, closed with the request: the bus may change between two choosers.
    if (gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, &error)) {
        request->connection = g_dbus_connection_new_for_address_sync(
            address,
            static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                              G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, &error);
        g_free(address);
    }
    if (!request->connection) {
        std::string message = error ? error->message : "no session bus";
        if (error) g_error_free(error);
        return finish(*request, std::nullopt, chooserError(NoPortal, "There is no session bus: " + message));
    }
    static std::atomic<unsigned> requests{0};
    const std::string token = "velmora" + std::to_string(++requests);
    // Subscribed before asking, so an answer that comes at once is not missed.
    subscribe(*request, expectedHandlePath(request->connection, token));
    request->callPending = true;
    g_dbus_connection_call(request->connection, kPortalName, kPortalPath, kFileChooserInterface, "OpenFile",
                           g_variant_new("(ss@a{sv})", "", title.c_str(), pictureOptions(token)),
                           G_VARIANT_TYPE("(o)"), G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs, nullptr,
                           onOpenFileAnswered, request.get());
    pump(request);
}

} // namespace kit
