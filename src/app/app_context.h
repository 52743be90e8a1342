// The fixed description of the application the shell is started with: its identity, its one
// window and the table of embedded front-end files. Nothing of it is read from disk.
#pragma once

#include <filesystem>
#include <memory>
#include <span>
#include <string>

#include "platform/embedded_files.h"

namespace kestry::app {

inline constexpr const char* kAppIdentifier = "com.kestry.desktop";
inline constexpr const char* kProductName = "Kestry";
// The scheme the embedded files are served on, and the main window's first document.
inline constexpr const char* kAppScheme = "kestry";
inline constexpr const char* kAppOrigin = "kestry://localhost";
inline constexpr const char* kMainDocumentUrl = "kestry://localhost/";

struct WindowOptions {
  std::string label = "main";
  std::string title = "Kestry";
  std::string url = kMainDocumentUrl;
  int width = 1360;
  int height = 880;
  int min_width = 300;
  int min_height = 640;
  bool centred = true;
  bool maximized = true;
  bool visible = false;      // shown at the reveal
  bool decorations = false;  // the page draws its own title bar
  bool resizable = true;
};

struct AppContext {
  std::string identifier = kAppIdentifier;
  std::string product_name = kProductName;
  std::string version;
  WindowOptions main_window;
  std::unique_ptr<platform::EmbeddedFiles> files;
};

AppContext generate_app_context(std::span<const platform::EmbeddedFile> table);

// The single-instance id for a data folder: launches with the same folder meet, launches with
// different folders (tests) never do. A valid application id: "com.kestry.desktop.i" and 16
// lower-case hex digits of the folder's SHA-256.
std::string application_id_for(const std::filesystem::path& data_folder);

}  // namespace kestry::app
