/*
 * Verifies a fingerprint through the fprintd service on the system bus, with blocking GLib calls.
 * Construction starts a background probe, whose outcome `available` reads and `wait_for_probe`
 * waits for. `verify` does not consult the probe: it opens a new connection, finds a reader with
 * an enrolled finger and runs one verification on it. That run subscribes to the status signal,
 * claims the reader, starts it, iterates a private main context until a final status or the time
 * limit, and then undoes these steps in reverse.
 */
#include "platform/linux/fprintd_verifier.h"

#include <gio/gio.h>

#include <chrono>
#include <optional>
#include <thread>

namespace kestry::platform::linux {
namespace {

constexpr const char* kBusName = "net.reactivated.Fprint";
constexpr const char* kManagerPath = "/net/reactivated/Fprint/Manager";
constexpr const char* kManagerInterface = "net.reactivated.Fprint.Manager";
constexpr const char* kDeviceInterface = "net.reactivated.Fprint.Device";
// Bounds a single method call on the bus; the wait for the finger has its own limit,
// `verify_limit_`.
constexpr int kCallTimeoutMs = 5000;

struct ObjectUnref {
  void operator()(gpointer object) const { g_object_unref(object); }
};
struct VariantUnref {
  void operator()(GVariant* v) const { g_variant_unref(v); }
};
struct ErrorFree {
  void operator()(GError* e) const { g_error_free(e); }
};
struct ContextUnref {
  void operator()(GMainContext* c) const { g_main_context_unref(c); }
};
using Bus = std::unique_ptr<GDBusConnection, ObjectUnref>;
using Variant = std::unique_ptr<GVariant, VariantUnref>;
using ErrorPtr = std::unique_ptr<GError, ErrorFree>;

// Takes ownership of `error`. The text is copied into the returned string before `owned` frees it.
std::string message_of(GError* error) {
  ErrorPtr owned(error);
  return error ? error->message : "unknown error";
}

// A connection of our own to the system bus (or the bus `DBUS_SYSTEM_BUS_ADDRESS` names).
Result<Bus> connect_system_bus() {
  GError* error = nullptr;
  gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SYSTEM, nullptr, &error);
  if (!address) return fail(message_of(error));
  // A connection made from an address is a plain peer connection by default; the message bus flag
  // makes GLib do the Hello exchange that a bus requires before other calls.
  GDBusConnection* bus = g_dbus_connection_new_for_address_sync(
      address,
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, &error);
  g_free(address);
  if (!bus) return fail(message_of(error));
  return Bus(bus);
}

// A floating `args`, as g_variant_new returns it, is consumed by the call, so callers do not free
// it. With a `reply_type`, a reply of another type comes back as an error, which lets callers
// unpack the reply without checking it; null accepts any reply.
Result<Variant> call(GDBusConnection* bus, const char* path, const char* interface,
                     const char* method, GVariant* args, const char* reply_type) {
  GError* error = nullptr;
  GVariant* reply =
      g_dbus_connection_call_sync(bus, kBusName, path, interface, method, args,
                                  reply_type ? G_VARIANT_TYPE(reply_type) : nullptr,
                                  G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs, nullptr, &error);
  if (!reply) return fail(message_of(error));
  return Variant(reply);
}

// The default reader's object path, when it has a finger of this user enrolled.
Result<std::string> enrolled_reader(GDBusConnection* bus) {
  auto device = call(bus, kManagerPath, kManagerInterface, "GetDefaultDevice", nullptr, "(o)");
  if (!device) return device.error();
  const gchar* path = nullptr;
  // "&o" lends a pointer into the reply instead of copying, so the path is copied into `reader`
  // below.
  g_variant_get(device->get(), "(&o)", &path);
  std::string reader = path;
  auto fingers = call(bus, reader.c_str(), kDeviceInterface, "ListEnrolledFingers",
                      g_variant_new("(s)", ""), "(as)");
  if (!fingers) return fingers.error();
  Variant list(g_variant_get_child_value(fingers->get(), 0));
  if (g_variant_n_children(list.get()) == 0) return fail("No finger is enrolled");
  return reader;
}

// A missing bus, service, reader or enrolled finger all give false; the reason is dropped.
bool probe_fprintd() {
  auto bus = connect_system_bus();
  return bus && enrolled_reader(bus->get());
}

// Shared by the two callbacks and the loop in `verify_on`. It needs no lock because the callbacks
// run on the thread that iterates the context. It lives on that function's stack, and the
// callbacks hold a bare pointer to it.
struct VerifyWait {
  GMainContext* context = nullptr;
  std::optional<std::string> result;  // the last status that ended the verification
  bool timed_out = false;
};

gboolean on_verify_timeout(gpointer data) {
  static_cast<VerifyWait*>(data)->timed_out = true;
  return G_SOURCE_REMOVE;
}

void on_verify_status(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                      GVariant* parameters, gpointer data) {
  auto* wait = static_cast<VerifyWait*>(data);
  const gchar* result = nullptr;
  gboolean done = FALSE;
  g_variant_get(parameters, "(&sb)", &result, &done);
  // A status that is not final, such as "verify-retry-scan" with done false, leaves `result`
  // empty, so the loop goes on waiting for the next one.
  if (done) wait->result = result;
  g_main_context_wakeup(wait->context);
}

// The unique name that owns fprintd's name now: only its signals count, so that no other
// client of the bus can announce a match.
Result<std::string> fprintd_owner(GDBusConnection* bus) {
  // GetNameOwner does not start a service and fails for a name without an owner. `enrolled_reader`
  // has called fprintd before this point, which lets the bus start it on demand.
  GError* error = nullptr;
  GVariant* reply = g_dbus_connection_call_sync(
      bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "GetNameOwner",
      g_variant_new("(s)", kBusName), G_VARIANT_TYPE("(s)"), G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs,
      nullptr, &error);
  if (!reply) return fail(message_of(error));
  Variant owned(reply);
  const gchar* owner = nullptr;
  g_variant_get(reply, "(&s)", &owner);
  return std::string(owner);
}

// The user's answer to one verification on `reader`, claimed for it.
Result<bool> verify_on(GDBusConnection* bus, const std::string& reader,
                       std::chrono::milliseconds limit) {
  auto owner = fprintd_owner(bus);
  if (!owner) return fail("Biometric hardware not found.");
  std::unique_ptr<GMainContext, ContextUnref> context(g_main_context_new());
  // GLib delivers a signal to the context that was the thread's default when it was subscribed to,
  // so this push must come before the subscription. The pop at the end must happen on the same
  // thread.
  g_main_context_push_thread_default(context.get());
  VerifyWait wait{context.get(), std::nullopt, false};
  // Subscribed before the reader is started, so that a status sent straight after VerifyStart is
  // not missed.
  const guint subscription = g_dbus_connection_signal_subscribe(
      bus, owner->c_str(), kDeviceInterface, "VerifyStatus", reader.c_str(), nullptr,
      G_DBUS_SIGNAL_FLAGS_NONE, on_verify_status, &wait, nullptr);
  // Stays false for "verify-no-match": a finger that does not match is an answer, while the other
  // ways to end without a match are errors.
  Result<bool> outcome = false;
  // Release is sent only after a successful Claim, and VerifyStop only after a successful
  // VerifyStart; keep that nesting when adding a way out.
  if (auto claimed =
          call(bus, reader.c_str(), kDeviceInterface, "Claim", g_variant_new("(s)", ""), nullptr);
      !claimed) {
    outcome = fail("Biometric sensor is busy. Please try again.");
  } else {
    if (auto started = call(bus, reader.c_str(), kDeviceInterface, "VerifyStart",
                            g_variant_new("(s)", "any"), nullptr);
        !started) {
      outcome = fail("Biometric authentication failed");
    } else {
      // The limit is a source on this context: without it a reader that never answers (the
      // user walked away, the daemon stalled) would block the iteration, and with it every vault
      // command waiting behind this one, for ever.
      GSource* timeout = g_timeout_source_new(static_cast<guint>(limit.count()));
      g_source_set_callback(timeout, on_verify_timeout, &wait, nullptr);
      g_source_attach(timeout, context.get());
      while (!wait.result && !wait.timed_out) g_main_context_iteration(context.get(), TRUE);
      // The timeout may already have fired and been removed from the context. Our own reference
      // keeps the source valid until the unref, so destroying it again does nothing.
      g_source_destroy(timeout);
      g_source_unref(timeout);
      (void)call(bus, reader.c_str(), kDeviceInterface, "VerifyStop", nullptr, nullptr);
      // No final status means that the limit ended the loop. If both arrived, the status counts.
      if (!wait.result) {
        outcome = fail("Biometric authentication failed");
      } else if (*wait.result == "verify-match") {
        outcome = true;
      } else if (*wait.result == "verify-disconnected") {
        outcome = fail("Biometric hardware not found.");
      } else if (*wait.result != "verify-no-match") {
        outcome = fail("Biometric authentication failed");
      }
    }
    (void)call(bus, reader.c_str(), kDeviceInterface, "Release", nullptr, nullptr);
  }
  // Ends the subscription while `wait`, which its callback writes to, still exists.
  g_dbus_connection_signal_unsubscribe(bus, subscription);
  g_main_context_pop_thread_default(context.get());
  return outcome;
}

}  // namespace

// The constructor returns without waiting for the bus. The thread is detached and holds its own
// share of the flag, so the verifier may be destroyed while the probe still runs.
FprintdVerifier::FprintdVerifier(std::chrono::milliseconds verify_limit)
    : verify_limit_(verify_limit), probe_(std::make_shared<std::atomic<int>>(running)) {
  std::thread([probe = probe_] {
    probe->store(probe_fprintd() ? present : absent);
    probe->notify_all();
  }).detach();
}

// Also false while the probe is still running, so an early caller may see false and a later one
// true.
bool FprintdVerifier::available() { return probe_->load() == present; }

bool FprintdVerifier::wait_for_probe() {
  // Returns at once when the probe has already stored its outcome.
  probe_->wait(running);
  return available();
}

// Blocks the calling thread for the bus calls and for up to `verify_limit_` of waiting. The reason
// is not used. A failure to reach the bus or find an enrolled reader is reported as missing
// hardware, whatever its cause.
Result<bool> FprintdVerifier::verify(const std::string&) {
  auto bus = connect_system_bus();
  if (!bus) return fail("Biometric hardware not found.");
  auto reader = enrolled_reader(bus->get());
  if (!reader) return fail("Biometric hardware not found.");
  return verify_on(bus->get(), *reader, verify_limit_);
}

}  // namespace kestry::platform::linux
