/*
 * Starts the GTK application, builds the program's objects once and connects GTK, WebKit and the
 * page to them. `run` prepares the context before it enters the GLib loop, because the first
 * activation reads that context to build the window. The signal handlers get no user data and find
 * the shared state through `program()`. Window signals become events for `events`; requests from
 * the page pass through the bridge to the application or to the window operations, and shell
 * events travel back to the page the same way.
 */
#include "shell/application.h"

#include <gtk/gtk.h>
#include <openssl/rand.h>

#include <array>
#include <asio/post.hpp>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/app_context.h"
#include "app/application.h"
#include "app/browser_switches.h"
#include "app/main_window.h"
#include "app/network_security.h"
#include "app/reminder_loop.h"
#include "app/startup.h"
#include "app/subsystem_seams.h"
#include "config/app_data_dir.h"
#include "importer/import_cancel.h"
#include "platform/biometrics.h"
#include "platform/clock.h"
#include "platform/fake/scripted_file_dialogs.h"
#include "platform/linux/fprintd_verifier.h"
#include "platform/linux/getaddrinfo_resolver.h"
#include "platform/linux/inotify_notifier.h"
#include "platform/linux/libnotify_notifier.h"
#include "platform/linux/package_installer.h"
#include "platform/linux/proc_network_inventory.h"
#include "platform/linux/proc_process_tree.h"
#include "platform/linux/secret_service_store.h"
#include "platform/linux/socket_connector.h"
#include "platform/linux/sysfs_hardware.h"
#include "platform/stack_thread.h"
#include "shell/bridge.h"
#include "shell/data_folder.h"
#include "shell/desktop_theme.h"
#include "shell/glib_main_loop.h"
#include "shell/gtk_file_dialogs.h"
#include "shell/gtk_shell.h"
#include "shell/gtk_window.h"
#include "shell/logging_installer.h"
#include "shell/main_thread.h"
#include "shell/openers.h"
#include "shell/packed_files.h"
#include "shell/pointer_drag.h"
#include "shell/web_view.h"
#include "shell/webkit_pdf_printer.h"
#include "shell/website_data.h"
#include "shell/window_ops.h"
#include "workspace/watcher.h"

namespace kestry::shell {
namespace {

// 8388608 bytes. The message in `run` for a thread that could not be created spells this size out,
// so the two change together.
constexpr size_t kContextStack = 8 * 1024 * 1024;

// Everything the running program holds. It lives until the process ends with _exit, so it is
// never destroyed.
struct Program {
  // Set by `on_local_options`, which GApplication calls before activation, so the value is settled
  // when the window is built.
  bool automation = false;
  // Goes true at the first activation and is never reset, so the window is built once per process.
  bool activated = false;
  // Written on the context thread and read on the main thread after that thread has ended, hence
  // without a lock.
  app::AppContext context;
  GObjectPtr<GDBusConnection> bus;

  GtkShell shell;
  GlibMainLoop main_loop;
  platform::SystemClock clock;
  platform::linux::FprintdVerifier biometrics;
  platform::linux::SecretServiceStore credentials;
  platform::linux::ProcProcessTree process_tree;
  platform::linux::NoopThrottler throttler;
  platform::linux::ProcNetworkInventory network_inventory;
  platform::linux::SocketConnector connector;
  platform::linux::GetaddrinfoResolver resolver;
  platform::linux::LibnotifyNotifier notifier{app::kProductName};
  WebKitPdfPrinter pdf;
  platform::SysfsHardware hardware;
  // The pointers and optionals from here on start empty and are filled by `build_main_window`.
  // Signal handlers can run in between, so those that use `window`, `web` or `events` test them
  // first.
  std::unique_ptr<platform::UpdateInstaller> installer;
  std::unique_ptr<platform::FileDialogs> dialogs;
  std::unique_ptr<DesktopTheme> theme;
  std::unique_ptr<platform::Opener> opener;
  std::shared_ptr<GtkMainWindow> window;
  std::unique_ptr<WebView> web;
  std::unique_ptr<WebKitWebViewData> web_data;
  std::unique_ptr<app::Application> application;
  std::optional<app::MainWindowEvents> events;
  std::unique_ptr<PointerDrag> drag;
  std::optional<WindowOpsContext> window_ops;
  std::unique_ptr<Bridge> bridge;
};

Program& program() {
  // Constructed at the first call, which `run` makes after marking the main thread and applying
  // the switches, so the members' constructors run after both.
  static Program instance;
  return instance;
}

// Turns 24 random bytes into 48 lowercase hex digits. Without random bytes the process ends here,
// so the bridge never starts with a predictable token.
std::string random_token() {
  std::array<unsigned char, 24> bytes{};
  if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1) {
    std::cerr << "[Kestry Shell] no random source for the bridge token\n";
    // `_exit` skips the flush of a normal exit, so the C streams are flushed by hand.
    std::fflush(nullptr);
    ::_exit(kFatalStatus);
  }
  std::string token;
  // Two digits and the terminating zero; the format keeps a leading zero, so a byte of 10 gives
  // "0a".
  char hex[3];
  for (auto b : bytes) {
    std::snprintf(hex, sizeof hex, "%02x", b);
    token += hex;
  }
  return token;
}

void notify_desktop(const std::string& title, const std::string& body) {
  (void)program().notifier.show(title, body);
}

// Drops the event while `events` or `window` is missing: the signals are connected early in
// `build_main_window`, well before `events` is created.
void send_window_event(app::WindowEventKind kind) {
  auto& p = program();
  if (p.events && p.window) p.events->handle(*p.window, {kind});
}

// TRUE stops GTK's default answer to a delete event, which is to destroy the window.
gboolean on_delete(GtkWidget*, GdkEvent*, gpointer) {
  send_window_event(app::WindowEventKind::close_requested);
  return TRUE;  // held back: the page or the grace period ends the program
}

void on_destroy(GtkWidget*, gpointer) {
  auto& p = program();
  // Sent before `forget_window`, so the event's handler runs before the window object is told to
  // let go.
  send_window_event(app::WindowEventKind::destroyed);
  if (p.window) p.window->forget_window();
}

gboolean on_window_state(GtkWidget*, GdkEventWindowState* event, gpointer) {
  auto& p = program();
  // Recorded before the event below is sent, so that a handler asking for the minimised state gets
  // the new one.
  if (p.window)
    p.window->set_minimized((event->new_window_state & GDK_WINDOW_STATE_ICONIFIED) != 0);
  // `changed_mask` holds the bits that flipped. A change of the focused bit alone, for example,
  // sends no resize event.
  if (event->changed_mask &
      (GDK_WINDOW_STATE_ICONIFIED | GDK_WINDOW_STATE_MAXIMIZED | GDK_WINDOW_STATE_FULLSCREEN)) {
    send_window_event(app::WindowEventKind::resized);
  }
  return FALSE;
}

gboolean on_focus_in(GtkWidget*, GdkEventFocus*, gpointer) {
  send_window_event(app::WindowEventKind::focus_gained);
  // FALSE lets GTK's own focus handling run afterwards; TRUE would stop it.
  return FALSE;
}

gboolean on_focus_out(GtkWidget*, GdkEventFocus*, gpointer) {
  send_window_event(app::WindowEventKind::focus_lost);
  return FALSE;
}

// Hands the driver the program's existing view rather than a new one, so that it drives the real
// page; null while there is no view.
WebKitWebView* on_automation_web_view(WebKitAutomationSession*, gpointer) {
  auto& p = program();
  return p.web ? p.web->view() : nullptr;
}

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer) {
  auto& p = program();
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, p.context.product_name.c_str());
  webkit_automation_session_set_application_info(session, info);
  // The session holds its own reference, so the one from `new` is given up here.
  webkit_application_info_unref(info);
  g_signal_connect(session, "create-web-view", G_CALLBACK(on_automation_web_view), nullptr);
}

// Under automation a suite may script the pickers' answers, one path a line, taken in order:
// KESTRY_E2E_FOLDER_ANSWERS for the folder pickers, KESTRY_E2E_FILE_ANSWERS for the file open
// and save dialogs; a picker with nothing scripted answers as if cancelled.
std::vector<std::string> scripted_answers(const char* variable) {
  std::vector<std::string> answers;
  const char* text = std::getenv(variable);
  if (text == nullptr) return answers;
  std::string_view rest(text);
  while (!rest.empty()) {
    const size_t end = rest.find('\n');
    // Without a newline `end` is npos and the line is all that remains. The text "/a", two
    // newlines, "/b" gives the answers "/a" and "/b", since the empty line is skipped.
    const std::string_view line = rest.substr(0, end);
    if (!line.empty()) answers.emplace_back(line);
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
  return answers;
}

void script_dialog_answers(platform::fake::ScriptedFileDialogs& dialogs) {
  for (auto& path : scripted_answers("KESTRY_E2E_FOLDER_ANSWERS")) dialogs.push_folder_answer(path);
  for (auto& path : scripted_answers("KESTRY_E2E_FILE_ANSWERS")) dialogs.push_file_answer(path);
}

// Under automation KESTRY_E2E_IMPORT_PAUSE, a number of documents, holds an import that has
// written that many until it is cancelled, so that a suite can cancel it midway.
void script_import_pause() {
  const char* text = std::getenv("KESTRY_E2E_IMPORT_PAUSE");
  if (text == nullptr) return;
  const std::string_view digits(text);
  std::uint64_t documents = 0;
  // The whole text must be a number in range: "12" pauses after 12 documents, while "12x", "-1" or
  // an empty value sets no pause.
  auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), documents);
  if (error == std::errc() && end == digits.data() + digits.size())
    importer::pause_imports_after(documents);
}

// Under automation KESTRY_E2E_UPDATE_INSTALLER=record puts an installer that only writes what
// it was given in place of the real one, which would replace the program under test.
std::unique_ptr<platform::UpdateInstaller> make_update_installer(bool automation) {
  const char* choice = std::getenv("KESTRY_E2E_UPDATE_INSTALLER");
  // The variable counts only under automation, and only with this exact value; otherwise the real
  // installer is built.
  if (automation && choice != nullptr && std::string_view(choice) == "record")
    return std::make_unique<LoggingInstaller>();
  // With an error code, a link that cannot be read gives an empty path instead of an exception.
  std::error_code no_link;
  return std::make_unique<platform::linux::PackageInstaller>(
      std::filesystem::read_symlink("/proc/self/exe", no_link), update_cache_folder());
}

// Builds the window and its view, the application over them, the bridge between the two, and
// runs the set-up hook; main thread.
void build_main_window(GtkApplication* application) {
  auto& p = program();
  // The getter only lends the connection, so a reference is taken for `Program`. It answers null
  // when the application has no bus connection.
  p.bus = GObjectPtr<GDBusConnection>::retain(
      g_application_get_dbus_connection(G_APPLICATION(application)));
  p.theme = std::make_unique<DesktopTheme>(p.bus.get());
  p.window = std::make_shared<GtkMainWindow>(application, p.context.main_window);
  p.shell.set_main_window(p.window);
  GtkWindow* window = p.window->gtk_window();
  if (p.automation) {
    // Under automation nothing may reach the desktop: links are only written down and a
    // dialog answers from the suite's script, or as if cancelled.
    p.opener = std::make_unique<LoggingOpener>();
    // Kept under its concrete type until the answers are pushed, because `p.dialogs` holds only
    // the general interface.
    auto scripted = std::make_unique<platform::fake::ScriptedFileDialogs>(p.main_loop);
    script_dialog_answers(*scripted);
    script_import_pause();
    p.dialogs = std::move(scripted);
  } else {
    p.opener = std::make_unique<DesktopOpener>(p.bus.get());
    p.dialogs = std::make_unique<GtkFileDialogs>(window);
  }
  g_signal_connect(window, "delete-event", G_CALLBACK(on_delete), nullptr);
  g_signal_connect(window, "destroy", G_CALLBACK(on_destroy), nullptr);
  g_signal_connect(window, "window-state-event", G_CALLBACK(on_window_state), nullptr);
  g_signal_connect(window, "focus-in-event", G_CALLBACK(on_focus_in), nullptr);
  g_signal_connect(window, "focus-out-event", G_CALLBACK(on_focus_out), nullptr);

  // The files and the opener are dereferenced, so both must exist by now: `run` refuses to start
  // the loop without files, and the opener was chosen above.
  p.web = std::make_unique<WebView>(WebViewOptions{
      *p.context.files, *p.opener, web_view_data_folder(), web_view_cache_folder(), p.automation});
  if (p.automation) {
    g_signal_connect(p.web->context(), "automation-started", G_CALLBACK(on_automation_started),
                     nullptr);
  }
  p.web_data = std::make_unique<WebKitWebViewData>(p.web->data_manager(), web_view_cache_folder());
  GtkWidget* view = GTK_WIDGET(p.web->view());
  gtk_container_add(GTK_CONTAINER(window), view);
  // GTK 3 widgets start hidden; a view left so would stay invisible inside a visible window.
  gtk_widget_show(view);
  p.window->stage();
  p.drag = std::make_unique<PointerDrag>(window, view);

  app::install_subsystem_seams();
  p.installer = make_update_installer(p.automation);
  // Dialogs, theme, web data and installer are dereferenced here, so the application can only be
  // built after them.
  p.application = std::make_unique<app::Application>(
      app::PlatformServices{p.shell, p.main_loop, *p.dialogs, *p.theme, p.biometrics, p.credentials,
                            p.clock, p.process_tree, p.throttler, *p.web_data, std::cout, p.pdf,
                            p.network_inventory, p.connector, p.resolver, p.hardware,
                            *p.installer, p.automation});
  app::AppHandle& handle = p.application->handle();
  // `delay` must not be negative: the cast would turn -1 ms into 4294967295 ms, more than 49 days.
  app::RunLater run_later = [](std::chrono::milliseconds delay, std::function<void()> task) {
    post_to_main_after(static_cast<unsigned>(delay.count()), std::move(task));
  };
  // From here on `send_window_event` passes window signals on instead of dropping them.
  p.events.emplace(p.shell, handle.shell.efficiency, handle.shell.shutdown, run_later);
  p.events->set_focus_refresh([] { workspace::emit_workspace_snapshot(program().shell); });
  workspace::install_file_notifier_factory(std::make_shared<platform::InotifyNotifierFactory>());

  p.window_ops.emplace(
      WindowOpsContext{p.window, *p.drag, *p.opener, p.context.version, notify_desktop});
  // On a false answer the bridge itself tells the page that the command was not found. The
  // responder may be called later and from another thread, since the bridge moves such answers to
  // the main thread.
  CommandHandler commands = [](std::string name, Json args, Responder respond) {
    return program().application->invoke_handler(
        app::CommandRequest{std::move(name), std::move(args), std::move(respond)});
  };
  p.bridge = std::make_unique<Bridge>(p.web->view(), random_token(), std::move(commands),
                                      [](const std::string& op, const Json& args) {
                                        // `window_ops` is dereferenced without a test, which is
                                        // why it is emplaced before the bridge.
                                        return run_window_op(*program().window_ops, op, args);
                                      });
  // Must come before the page is loaded: the bridge's script is injected at document start, so a
  // document already begun would run without it.
  p.bridge->attach();
  // A new document has not reported itself ready, so events are queued again. Those queued before
  // the first document are kept; at later changes the queue is cleared, as it was meant for the
  // page that is gone.
  p.web->on_document_committed([] { program().bridge->document_changed(); });
  p.shell.set_deliver([](const std::string& event, const std::string& payload) {
    program().bridge->deliver(event, payload);
  });
  p.theme->on_change([](platform::Theme theme) {
    auto& prog = program();
    if (prog.events && prog.window) {
      prog.events->handle(*prog.window, {app::WindowEventKind::theme_changed, theme});
    }
  });

  // Loaded only now that the script, the document hook and the event delivery are in place.
  p.web->load(p.context.main_window.url.c_str());

  // The lambdas may capture `handle` by reference because it belongs to `p.application`, which
  // outlives this function. Other locals would be gone when a background task runs.
  app::SetupContext setup{
      p.shell, handle.shell.shutdown, run_later,
      [&handle](std::function<void()> task) { asio::post(handle.runtime.io(), std::move(task)); },
      app::BackgroundLoops{
          [&handle](std::shared_ptr<app::ShutdownToken> token) {
            (void)app::start_network_security_monitor(handle, std::move(token));
          },
          [&handle](std::shared_ptr<app::ShutdownToken> token) {
            (void)app::start_reminder_loop(handle, program().notifier, std::move(token));
          }}};
  app::setup_app(setup);
}

void on_activate(GtkApplication* application, gpointer) {
  auto& p = program();
  if (p.activated) {
    // A second launch with the same data folder.
    app::focus_main_window(p.shell);
    return;
  }
  // Set before the build, so that an activation arriving during it asks for focus instead of
  // building a second window.
  p.activated = true;
  build_main_window(application);
}

gint on_local_options(GApplication*, GVariantDict* options, gpointer) {
  // The option takes no value, so its presence is the answer. Local options are handled in the
  // launching process: a second launch with the option does not change an instance already
  // running.
  program().automation = g_variant_dict_contains(options, "automation");
  return -1;  // go on
}

// Tries a real connection instead of looking for an address in the environment, and gives its
// reference back, as only the answer matters.
bool session_bus_available() {
  GError* raw_error = nullptr;
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &raw_error);
  GErrorPtr error(raw_error);
  if (!bus) return false;
  g_object_unref(bus);
  return true;
}

}  // namespace

int run(int argc, char** argv) {
  mark_main_thread();
  app::apply_second_switch_pass();
  auto& p = program();

  GApplicationFlags flags = G_APPLICATION_DEFAULT_FLAGS;
  if (!session_bus_available()) {
    // Non-unique means that a second launch with the same data folder runs on its own instead of
    // activating this one.
    flags = static_cast<GApplicationFlags>(flags | G_APPLICATION_NON_UNIQUE);
    std::cout << "[Kestry] No session bus: running as a non-unique instance" << std::endl;
  }
  // GApplication joins launches that share an id, so an id derived from the data folder is what
  // ties an instance to its folder.
  std::string id = app::application_id_for(config::app_data_dir());
  GtkApplication* application = gtk_application_new(id.c_str(), flags);
  // GLib refuses options it was not told about; with no storage given, the parsed value lands in
  // the dictionary that `on_local_options` reads.
  g_application_add_main_option(G_APPLICATION(application), "automation", 0, G_OPTION_FLAG_NONE,
                                G_OPTION_ARG_NONE, "Let WebKitWebDriver drive the program",
                                nullptr);
  g_signal_connect(application, "handle-local-options", G_CALLBACK(on_local_options), nullptr);
  g_signal_connect(application, "activate", G_CALLBACK(on_activate), nullptr);

  bool context_failed = false;
  // The job may use this function's locals by reference because the call waits for the thread to
  // end.
  auto started = platform::run_on_thread_with_stack(kContextStack, "app-context", [&] {
    try {
      p.context = app::generate_app_context(packed_files());
    } catch (...) {
      // An exception leaving the thread's function would terminate the process on the spot, so a
      // flag carries the failure back to be reported below.
      context_failed = true;
    }
  });
  if (!started) {
    std::cerr << "unable to create thread with 8MiB stack: " << started.message() << std::endl;
    return kFatalStatus;
  }
  // A context without files counts as failed too, since `build_main_window` dereferences them.
  if (context_failed || !p.context.files) {
    std::cerr << "[Kestry] the generated application context failed during its creation"
              << std::endl;
    return kFatalStatus;
  }

  // Blocks until the application ends; option handling, activation and the window's whole life
  // happen inside this call.
  int status = g_application_run(G_APPLICATION(application), argc, argv);
  // Any other status is replaced by 101: the 1 that GLib answers for an unknown option, for
  // example, is printed but not returned.
  if (status != 0) {
    std::cerr << "[Kestry] running the application failed with status " << status << std::endl;
    return kFatalStatus;
  }
  return 0;
}

}  // namespace kestry::shell
