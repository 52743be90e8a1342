// The application handle: what every command body, task and handler reaches. It holds the
// platform (shell, main loop, dialogs, system theme, biometrics, credential store, clock), the
// managed state of the process and the asynchronous runtime. One instance lives from the building
// of the application until the process ends. (The build-time description of the application, its
// window and embedded files, is the separate `AppContext`.)
//
// Thread-safety: the members are safe to use from any thread as their own headers say; the
// references never change.
#pragma once

#include <cstdint>
#include <ostream>

#include "app/runtime.h"
#include "app/shell_state.h"
#include "auth/auth_state.h"
#include "net/network_security_state.h"
#include "net/pending_update.h"
#include "platform/biometrics.h"
#include "platform/clock.h"
#include "platform/credential_store.h"
#include "platform/file_dialogs.h"
#include "platform/hardware.h"
#include "platform/main_loop.h"
#include "platform/name_resolver.h"
#include "platform/network_inventory.h"
#include "platform/pdf_printer.h"
#include "platform/process_tree.h"
#include "platform/shell.h"
#include "platform/tcp_connector.h"
#include "platform/theme.h"
#include "platform/update_installer.h"
#include "platform/web_view_data.h"

namespace kestry::app {

// The operating system as the core sees it (the system theme as its two sources); the program
// passes the GTK implementations, the headless host and the tests the fakes. Every object
// outlives the application. `console` takes the program's own progress lines (the cold start-up
// line): standard output in the program, standard error in the headless host, whose standard
// output carries nothing but JSON lines.
struct PlatformServices {
  platform::Shell& shell;
  platform::MainLoop& main_loop;
  platform::FileDialogs& dialogs;
  platform::ThemeSource& theme;
  platform::Biometrics& biometrics;
  platform::CredentialStore& credentials;
  platform::Clock& clock;
  platform::ProcessTree& processes;
  platform::Throttler& throttler;
  platform::WebViewData& web_view;
  std::ostream& console;
  platform::PdfPrinter& pdf;
  // The network-isolation scan's reads, and the connectivity probe's connect and resolve.
  platform::NetworkInventory& network_inventory;
  platform::TcpConnector& connector;
  platform::NameResolver& resolver;
  platform::HardwareProbe& hardware;
  platform::UpdateInstaller& installer;
  // The headless host and the automation mode take the release manifest and its key from
  // KESTRY_UPDATE_MANIFEST and KESTRY_UPDATE_KEY; an ordinary start never does.
  bool update_overrides = false;
};

// The process-wide records the shell manages for the commands: the vault's state, the latest
// network-isolation verdict (fail-closed until the first scan) and the pending update (none).
struct ManagedState {
  // The vault's lock-out and step tokens run on the program's clock.
  explicit ManagedState(platform::Clock& clock)
      : auth(clock), network(net::fail_closed_air_gap_status(clock.now_unix_ms())) {}

  auth::AuthState auth;
  net::NetworkSecurityState network;
  net::PendingUpdate pending_update;
};

struct AppHandle {
  explicit AppHandle(PlatformServices services)
      : platform(services),
        state(services.clock),
        shell(services.shell, services.processes, services.throttler, state.auth) {}
  AppHandle(const AppHandle&) = delete;
  AppHandle& operator=(const AppHandle&) = delete;

  PlatformServices platform;
  ManagedState state;
  ShellState shell;
  // Last, so that it is stopped first: no task outlives the state it uses.
  Runtime runtime;
};

}  // namespace kestry::app
