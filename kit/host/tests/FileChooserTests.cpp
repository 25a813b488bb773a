// The desktop portal's file chooser, against a private session bus (dbus-daemon) and a portal of the
// test's own that answers as the player's choice would.
#include "kit/foundation/RunLoop.h"
#include "kit/host/FileChooser.h"

#include <gio/gio.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

extern char** environ;

namespace kit {
namespace {

// The one method the fake portal serves. It returns the object path of the request whose Response
// signal carries the answer.
constexpr const char* kPortalXml = R"(<node>
  <interface name="org.freedesktop.portal.FileChooser">
    <method name="OpenFile">
      <arg type="s" name="parent_window" direction="in"/>
      <arg type="s" name="title" direction="in"/>
      <arg type="a{sv}" name="options" direction="in"/>
      <arg type="o" name="handle" direction="out"/>
    </method>
  </interface>
</node>)";

/// What the fake portal answers, and what it was asked.
struct PortalScript {
    // Code sent in the Response signal. The test uses 0 with a URI for a choice, 1 for a cancel
    // and 2 for a failure.
    guint32 response = 0;
    // Empty sends no "uris" entry at all.
    std::string uri;
    std::string askedTitle;
    bool askedForPictures = false;
};

void openFile(GDBusConnection* connection, const gchar* sender, const gchar*, const gchar*, const gchar*,
              GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data) {
    auto& script = *static_cast<PortalScript*>(data);
    const gchar* title = nullptr;
    GVariant* options = nullptr;
    // The parent window is skipped, the title is borrowed from `parameters`, and the options come
    // as a new reference that is released further down.
    g_variant_get(parameters, "(&s&s@a{sv})", nullptr, &title, &options);
    script.askedTitle = title;
    // Stays "none" when the caller's options carry no handle_token.
    const gchar* token = "none";
    g_variant_lookup(options, "handle_token", "&s", &token);
    // The filter list is printed as text and counts as asking for pictures when it names
    // image/jpeg anywhere.
    if (GVariant* filters = g_variant_lookup_value(options, "filters", G_VARIANT_TYPE("a(sa(us))"))) {
        gchar* text = g_variant_print(filters, FALSE);
        script.askedForPictures = std::string(text).find("image/jpeg") != std::string::npos;
        g_free(text);
        g_variant_unref(filters);
    }
    // The request path is built from the caller's unique bus name without its first character,
    // with dots turned into underscores, followed by the token.
    std::string name = sender + 1;
    for (auto& c : name)
        if (c == '.') c = '_';
    const std::string handle = "/org/freedesktop/portal/desktop/request/" + name + "/" + token;
    g_variant_unref(options);
    // The method reply goes out before the signal, and both use the same handle, so the caller
    // learns the path before the answer on it arrives.
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(o)", handle.c_str()));

    GVariantBuilder results;
    g_variant_builder_init(&results, G_VARIANT_TYPE("a{sv}"));
    if (!script.uri.empty()) {
        const gchar* uris[] = {script.uri.c_str(), nullptr};
        g_variant_builder_add(&results, "{sv}", "uris", g_variant_new_strv(uris, -1));
    }
    // The signal is addressed to the caller alone.
    g_dbus_connection_emit_signal(connection, sender, handle.c_str(), "org.freedesktop.portal.Request", "Response",
                                  g_variant_new("(ua{sv})", script.response, &results), nullptr);
}

/// A session bus of the test's own; with `withPortal`, a file chooser portal on it.
class PrivateBus {
public:
    // With a null `script` the bus has no portal on it, which is the case where the chooser should
    // report NoPortal.
    explicit PrivateBus(PortalScript* script) {
        // A child of this process, waited for at the end.
        int fds[2];
        // The daemon writes its address to the write end of this pipe, named by descriptor number
        // in --print-address. Any failure leaves `address_` empty, so running() is false.
        if (pipe(fds) != 0) return;
        const std::string printAddress = "--print-address=" + std::to_string(fds[1]);
        const char* argv[] = {"dbus-daemon", "--session", "--nofork", printAddress.c_str(), nullptr};
        // Spawning searches PATH. If dbus-daemon is missing, `pid_` becomes 0 and no address is
        // read.
        if (posix_spawnp(&pid_, "dbus-daemon", nullptr, nullptr, const_cast<char**>(argv), environ) != 0) pid_ = 0;
        // The parent closes its own write end so that fgets returns at end of file if the daemon
        // exits without printing, instead of blocking.
        close(fds[1]);
        FILE* out = fdopen(fds[0], "r");
        char line[512] = {};
        if (pid_ > 0 && out && std::fgets(line, sizeof line, out)) address_ = line;
        if (out) fclose(out);
        while (!address_.empty() && address_.back() == '\n')
            address_.pop_back();
        if (address_.empty()) return;
        // The chooser under test finds this bus through the environment. The destructor removes
        // the variable again.
        setenv("DBUS_SESSION_BUS_ADDRESS", address_.c_str(), 1);
        if (!script) return;
        portal_ = g_dbus_connection_new_for_address_sync(
            address_.c_str(),
            static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                              G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, nullptr);
        if (!portal_) return;
        GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kPortalXml, nullptr);
        // Only the method-call handler is set. The table is static because the registration keeps
        // a pointer to it beyond this constructor.
        static const GDBusInterfaceVTable vtable{openFile, nullptr, nullptr, {}};
        g_dbus_connection_register_object(portal_, "/org/freedesktop/portal/desktop", node->interfaces[0], &vtable,
                                          script, nullptr, nullptr);
        g_dbus_node_info_unref(node);
        // Claims the portal's well-known name so that calls addressed to it reach this connection.
        // The reply is discarded, and a failed claim only shows up later as a test failure.
        GVariant* owned = g_dbus_connection_call_sync(
            portal_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
            g_variant_new("(su)", "org.freedesktop.portal.Desktop", 4u), nullptr, G_DBUS_CALL_FLAGS_NONE, 2000,
            nullptr, nullptr);
        if (owned) g_variant_unref(owned);
    }
    // The portal connection is closed before the daemon is terminated and reaped.
    ~PrivateBus() {
        if (portal_) {
            g_dbus_connection_close_sync(portal_, nullptr, nullptr);
            g_object_unref(portal_);
        }
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
        unsetenv("DBUS_SESSION_BUS_ADDRESS");
    }
    bool running() const { return !address_.empty(); }

private:
    // Empty means the daemon did not start or gave no address.
    std::string address_;
    pid_t pid_ = 0;
    GDBusConnection* portal_ = nullptr;
};

// `answered` tells a reply from the chooser apart from a timeout.
struct Chosen {
    bool answered = false;
    std::optional<std::filesystem::path> path;
    std::optional<Error> error;
};

// Polls for the answer, moving the shared run loop's virtual clock on by 0.05 per pass and
// sleeping 5 ms of real time so bus traffic can arrive. After 10 real seconds it returns with
// `answered` false.
Chosen choose() {
    RunLoop::sharedInstance().useVirtualClock();
    Chosen chosen;
    FileChooser::choosePicture("Choose a picture", [&](auto path, auto error) {
        chosen = {true, path, error};
    });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!chosen.answered && std::chrono::steady_clock::now() < deadline) {
        RunLoop::sharedInstance().advance(0.05);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return chosen;
}

TEST(FileChooser, ThePortalsAnswerIsThePlayersChoice) {
    struct Case {
        const char* name;
        guint32 response;
        std::string uri;
        std::optional<std::filesystem::path> path;
        std::optional<int> error;
    };
    // The file URI must come back percent-decoded as a path. A cancel yields neither a path nor an
    // error, while a non-file URI and response 2 both yield Failed.
    for (const auto& c : {Case{"chosen", 0, "file:///home/ann/Pictures/lake%20view.jpg",
                               std::filesystem::path("/home/ann/Pictures/lake view.jpg"), std::nullopt},
                          Case{"cancelled", 1, "", std::nullopt, std::nullopt},
                          Case{"not a local file", 0, "https://example.org/a.png", std::nullopt, FileChooser::Failed},
                          Case{"portal failed", 2, "", std::nullopt, FileChooser::Failed}}) {
        // Each case gets a fresh script and a fresh bus, so nothing carries over from one case to
        // the next.
        PortalScript script;
        script.response = c.response;
        script.uri = c.uri;
        PrivateBus bus(&script);
        // Skipping returns from the whole test, not just this case.
        if (!bus.running()) GTEST_SKIP() << "dbus-daemon is not installed";
        const auto chosen = choose();
        ASSERT_TRUE(chosen.answered) << c.name;
        EXPECT_EQ(chosen.path, c.path) << c.name;
        // Only the error code is compared.
        EXPECT_EQ(chosen.error ? std::optional(chosen.error->code) : std::nullopt, c.error) << c.name;
        EXPECT_EQ(script.askedTitle, "Choose a picture") << c.name;
        EXPECT_TRUE(script.askedForPictures) << c.name;
    }
}

TEST(FileChooser, WithoutAPortalOrABusTheChooserSaysSo) {
    {
        // The bus runs but nobody owns the portal name.
        PrivateBus bus(nullptr);
        if (!bus.running()) GTEST_SKIP() << "dbus-daemon is not installed";
        const auto chosen = choose();
        ASSERT_TRUE(chosen.error);
        EXPECT_EQ(chosen.error->code, FileChooser::NoPortal);
    }
    // By this point the bus destructor has removed the bus address. With XDG_RUNTIME_DIR unset as
    // well, the chooser has no session bus to reach at all.
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    const std::string keptRuntime = runtime ? runtime : "";
    unsetenv("XDG_RUNTIME_DIR");
    const auto chosen = choose();
    // The variable is put back before the assertions, because a failed ASSERT returns from the
    // test. It is restored only when it was set to something non-empty.
    if (!keptRuntime.empty()) setenv("XDG_RUNTIME_DIR", keptRuntime.c_str(), 1);
    ASSERT_TRUE(chosen.error);
    EXPECT_EQ(chosen.error->code, FileChooser::NoPortal);
}

} // namespace
} // namespace kit
