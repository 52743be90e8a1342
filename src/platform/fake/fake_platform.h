// Every platform fake in one place, as the headless host and the tests use them, and the
// script that steers them: the object of a host `{"fake": {...}}` line.
//
// Script keys (any subset, applied in the order given):
//   "folderDialog": text or null   the next folder dialog's answer (null: cancelled)
//   "fileDialog": text or null     the next file dialog's answer, open or save (null: cancelled)
//   "systemTheme": "light"|"dark"   the desktop portal's stated preference
//   "biometricsAvailable": boolean
//   "clockOffsetMs": integer       added to the system clock from now on
//   "hardware": object             the machine the hardware profile sees, every key optional:
//       totalRamBytes, availableRamBytes, logicalCores, physicalCores (integers), cpuBrand
//       (text), adapters ([{"name": text, "vramMb": integer}]), simd (a list of "AVX-512",
//       "AVX2", "FMA", "SSE4.2")
//   "installerFailure": text or null  the update installer fails with this text (null: it
//       succeeds)
//
// Thread-safety: as the single fakes; `apply_script` on the main thread (the theme source is
// read there).
#pragma once

#include <string>
#include <vector>

#include "common/json.h"
#include "common/result.h"
#include "platform/fake/counting_connector.h"
#include "platform/fake/fake_process_tree.h"
#include "platform/fake/fake_theme_source.h"
#include "platform/fake/fixture_network_inventory.h"
#include "platform/fake/marked_pdf_printer.h"
#include "platform/fake/memory_credential_store.h"
#include "platform/fake/offset_clock.h"
#include "platform/fake/recording_shell.h"
#include "platform/fake/recording_update_installer.h"
#include "platform/fake/recording_web_view_data.h"
#include "platform/fake/scripted_biometrics.h"
#include "platform/fake/scripted_file_dialogs.h"
#include "platform/fake/scripted_hardware.h"
#include "platform/fake/table_resolver.h"
#include "platform/linux/socket_connector.h"
#include "platform/main_loop.h"

namespace kestry::platform::fake {

struct FakePlatform {
  explicit FakePlatform(MainLoop& loop,
                        const std::vector<std::string>& window_labels = {"main"})
      : shell(window_labels), dialogs(loop) {}

  // Applies a script object; a key that is not known, or a value of the wrong kind, is an
  // error and nothing after it is applied.
  Status apply_script(const Json& script);

  RecordingShell shell;
  ScriptedFileDialogs dialogs;
  FakeThemeSource theme;
  ScriptedBiometrics biometrics;
  MemoryCredentialStore credentials;
  OffsetClock clock;
  FakeProcessTree processes;
  RecordingThrottler throttler;
  RecordingWebViewData web_view;
  MarkedPdfPrinter pdf;
  // No socket and no adapter unless a test sets some; connections (to the loopback addresses
  // a test names) are real and counted; no name resolves.
  FixtureNetworkInventory network_inventory;
  linux::SocketConnector socket_connector;
  CountingConnector connector{socket_connector};
  TableResolver resolver;
  ScriptedHardware hardware;
  RecordingUpdateInstaller installer;
};

}  // namespace kestry::platform::fake
