/*
 * Maps a platform name to a reader and a kind of dialog through one table, and runs the import
 * commands on top of it. Picking a source only asks for a path. Inspecting and importing both
 * build a fresh reader, then check the path, then hand over to the reader's scan or to the import
 * writer, whose records go out as JSON. Cancelling shares nothing with a running import but the
 * atomic flag.
 */
#include "importer/import_commands.h"

#include <exception>
#include <filesystem>
#include <utility>
#include <vector>

#include "common/unicode.h"
#include "importer/bear_joplin_source.h"
#include "importer/import_cancel.h"
#include "importer/import_writer.h"
#include "importer/logseq_source.h"
#include "importer/markdown_source.h"
#include "importer/notion_source.h"
#include "importer/obsidian_source.h"

namespace kestry::importer {
namespace {

using platform::FileDialogKind;
using platform::FileDialogRequest;

enum class Reader { markdown, bear_joplin, notion, logseq, obsidian, none };
enum class Picker { markdown, bear_joplin, notion, folder };

struct PlatformEntry {
  std::string_view name;
  Reader reader;
  Picker picker;
};

// Names must stand here in normalised form, lower-case with "_", because the lookup compares them
// with a normalised name: "Plain-Text" is looked up as "plain_text". Reader and picker are
// independent: "plain_text" is read as Markdown but gets the plain folder dialog, with no zip
// dialog after it.
constexpr PlatformEntry kPlatforms[] = {
    {"text", Reader::markdown, Picker::markdown},
    {"markdown", Reader::markdown, Picker::markdown},
    {"plain_text", Reader::markdown, Picker::folder},
    {"plain_markdown", Reader::markdown, Picker::markdown},
    {"markdown_folder", Reader::markdown, Picker::markdown},
    {"bear", Reader::bear_joplin, Picker::bear_joplin},
    {"joplin", Reader::bear_joplin, Picker::bear_joplin},
    {"bear_joplin", Reader::bear_joplin, Picker::bear_joplin},
    {"notion", Reader::notion, Picker::notion},
    {"logseq", Reader::logseq, Picker::folder},
    {"obsidian", Reader::obsidian, Picker::folder},
};

PlatformEntry entry_for(const std::string& platform) {
  const std::string name = normalize_platform(platform);
  for (const PlatformEntry& entry : kPlatforms)
    if (entry.name == name) return entry;
  // An unknown name still gets a folder dialog, titled with the name as given; it is
  // `create_importer` that turns Reader::none into an error.
  return {"", Reader::none, Picker::folder};
}

FileDialogRequest folder_request(std::string title) {
  FileDialogRequest request;
  request.kind = FileDialogKind::pick_folder;
  request.title = std::move(title);
  return request;
}

FileDialogRequest file_request(std::string title, platform::FileDialogFilter filter) {
  FileDialogRequest request;
  request.kind = FileDialogKind::pick_file;
  request.title = std::move(title);
  request.filters.push_back(std::move(filter));
  return request;
}

// A cancelled dialog is a successful null, not an error.
Json chosen_json(const std::optional<std::string>& chosen) {
  return chosen ? Json(sanitize_utf8(*chosen)) : Json(nullptr);
}

// Keeps a relative path from being resolved against the process's current directory. Whether the
// path exists is not checked here.
Status check_source_path(const std::string& path) {
  if (!std::filesystem::path(path).is_absolute()) return fail("Source path must be absolute");
  return {};
}

}  // namespace

std::string normalize_platform(std::string_view platform) {
  std::string name = to_lower_full(platform);
  for (char& c : name)
    if (c == ' ' || c == '-') c = '_';
  return name;
}

Result<std::unique_ptr<ImportSource>> create_importer(const std::string& platform) {
  switch (entry_for(platform).reader) {
    case Reader::markdown: return std::unique_ptr<ImportSource>(std::make_unique<MarkdownImporter>());
    case Reader::obsidian: return std::unique_ptr<ImportSource>(std::make_unique<ObsidianImporter>());
    case Reader::logseq: return std::unique_ptr<ImportSource>(std::make_unique<LogseqImporter>());
    case Reader::notion: return std::unique_ptr<ImportSource>(std::make_unique<NotionImporter>());
    case Reader::bear_joplin:
      return std::unique_ptr<ImportSource>(std::make_unique<BearJoplinImporter>());
    case Reader::none: break;
  }
  return fail("Unsupported import platform: '" + platform + "'");
}

void select_import_source(platform::FileDialogs& dialogs, const std::string& platform,
                          std::function<void(Result<Json>)> reply) {
  switch (entry_for(platform).picker) {
    case Picker::markdown:
      // A request picks either a folder or a file, so the zip dialog is opened from the first
      // one's callback when the user cancels the folder. `dialogs` is captured by reference there
      // and must outlive that callback; `reply` is copied into both, and just one of them answers.
      dialogs.show(folder_request("Select Markdown Folder or Zip Archive"),
                   [&dialogs, reply](std::optional<std::string> folder) {
                     if (folder) return reply(chosen_json(folder));
                     dialogs.show(file_request("Select Markdown Archive (.zip)",
                                               {"Zip Archive", {"zip"}}),
                                  [reply](std::optional<std::string> file) {
                                    reply(chosen_json(file));
                                  });
                   });
      return;
    case Picker::bear_joplin:
      dialogs.show(file_request("Select Bear or Joplin Export Archive (.zip, .jex)",
                                {"Archive", {"zip", "jex", "tar"}}),
                   [reply](std::optional<std::string> file) { reply(chosen_json(file)); });
      return;
    case Picker::notion:
      dialogs.show(file_request("Select Notion Export Archive (.zip)", {"Zip Archive", {"zip"}}),
                   [reply](std::optional<std::string> file) { reply(chosen_json(file)); });
      return;
    case Picker::folder:
      break;
  }
  dialogs.show(folder_request("Select " + platform + " Vault / Workspace Folder"),
               [reply](std::optional<std::string> folder) { reply(chosen_json(folder)); });
}

Result<Json> inspect_import_source(const std::string& platform, const std::string& path) {
  auto reader = create_importer(platform);
  // The platform is checked before the path, so a request wrong in both reports the unsupported
  // platform.
  if (!reader) return reader.error();
  if (auto absolute = check_source_path(path); !absolute) return absolute.error();
  auto summary = (*reader)->scan(path);
  if (!summary) return summary.error();
  return to_json(*summary);
}

Result<Json> execute_import(const std::string& platform, const std::string& path,
                            const std::optional<std::string>& target_subfolder,
                            const ProgressSink& progress) {
  // A throw from the reader or the writer ends here instead of reaching the caller. The writer's
  // locals, an open transaction among them, are destroyed before the error text is built.
  try {
    auto reader = create_importer(platform);
    if (!reader) return reader.error();
    if (auto absolute = check_source_path(path); !absolute) return absolute.error();
    auto result = write_import_bundle(**reader, path, target_subfolder, progress);
    if (!result) return result.error();
    return to_json(*result);
  } catch (const std::exception& e) {
    return fail(std::string("Import failed: ") + e.what());
  } catch (...) {
    return fail("Import failed: unknown exception");
  }
}

// Returns at once without waiting for the import to stop: the writer sees the flag at its next
// check. With no import running it has no lasting effect, since the next one clears the flag
// first.
void cancel_import() { import_cancel_requested().store(true); }

}  // namespace kestry::importer
