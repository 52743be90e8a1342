// Damaged files met by the headless host: the workspace database, the manifest, the
// configuration and a blob, each cut short, overwritten with garbage, emptied, given a
// byte-order mark or holding the wrong kind of thing. Each gets a clear error or the
// program's fallback, and no damaged file is overwritten: a file the program cannot read
// is left as it is, or (the configuration) moved aside before a new one takes its place.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "common/json.h"
#include "support/file_text.h"
#include "support/invoke_host.h"
#include "support/temp_dir.h"

namespace kestry {
namespace {

namespace fs = std::filesystem;

const std::string kImage = "data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAAB";

enum class Target { database, manifest, configuration, blob };
enum class Damage { cut, garbage, empty, byte_order_mark, wrong_type };

enum class Outcome {
  fresh_schema,    // the workspace works again, on a new schema
  error,           // the command that needs the file answers a clear error
  kept,            // the command goes on without the file's content and leaves it
  defaults,        // the configuration's defaults apply; a new save keeps the old bytes aside
  reference_kept,  // the page reads, with the blob's reference text in its content
};

struct Case {
  const char* name;
  Target target;
  Damage damage;
  Outcome outcome;
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

std::string command(const std::string& name, Json args, int id) {
  return dump_json(Json{{"cmd", name}, {"args", std::move(args)}, {"id", id}}) + "\n";
}

const Json* answer(const test::HostRun& run, int id) {
  for (const Json& line : run.lines)
    if (line.contains("id") && line["id"] == id) return &line;
  return nullptr;
}

// Every regular file under `folder`, whole.
std::vector<std::string> file_texts(const fs::path& folder) {
  std::vector<std::string> texts;
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    if (entry.is_regular_file()) texts.push_back(test::read_file_text(entry.path()));
  return texts;
}

class CorruptFiles : public testing::TestWithParam<Case> {
 protected:
  // A workspace with mirroring on, a user name, pages enough for a database of many pages and
  // a page whose image lives in a blob.
  void SetUp() override {
    std::string script =
        command("initialize_new_workspace", {{"workspacePath", root().string()}}, 1);
    script += command(
        "save_settings",
        {{"settings", {{"markdownGenerationFrequency", "normal"}, {"username", "Ada"}}}}, 2);
    script += command("create_note", {{"relativePath", "Picture"}, {"isFolder", false}}, 3);
    script +=
        command("save_note", {{"relativePath", "Picture"}, {"content", "![x](" + kImage + ")"}}, 4);
    for (int page = 0; page < 40; ++page) {
      const std::string id = "Page " + std::to_string(page);
      script += command("create_note", {{"relativePath", id}, {"isFolder", false}}, 10 + 2 * page);
      script += command("save_note",
                        {{"relativePath", id}, {"content", std::string(3000, 'a' + page % 26)}},
                        11 + 2 * page);
    }
    const test::HostRun run = test::run_host(script, data());
    ASSERT_EQ(run.status, 0);
    for (const Json& line : run.lines) ASSERT_TRUE(line.value("ok", false)) << dump_json(line);
    for (const auto& entry : fs::directory_iterator(root() / ".kestry" / "blobs"))
      blob_ = entry.path();
    ASSERT_FALSE(blob_.empty());
  }

  fs::path root() const { return dir_.path() / "ws"; }
  fs::path data() const { return dir_.path() / "data"; }

  fs::path target_path(Target target) const {
    switch (target) {
      case Target::database:
        return root() / ".kestry" / "kestry.db";
      case Target::manifest:
        return root() / ".kestry" / "workspace.json";
      case Target::configuration:
        return data() / "kestry" / "kestry-config.json";
      case Target::blob:
        return blob_;
    }
    return {};
  }

  // Damages the file; answers its bytes afterwards (empty for a folder put in its place).
  std::string damage(Target target, Damage how) {
    const fs::path path = target_path(target);
    const std::string whole = test::read_file_text(path);
    // The database goes with its write-ahead log, so that only the damaged file speaks.
    fs::remove(path.string() + "-wal");
    fs::remove(path.string() + "-shm");
    std::string text;
    switch (how) {
      case Damage::cut:
        text = whole.substr(0, target == Target::blob ? 20 : whole.size() / 2);
        break;
      case Damage::garbage:
        for (size_t i = 0; i < std::max<size_t>(whole.size(), 64); ++i)
          text.push_back(static_cast<char>((i * 131 + 7) % 251));
        break;
      case Damage::empty:
        break;
      case Damage::byte_order_mark:
        text = "\xEF\xBB\xBF" + whole;
        break;
      case Damage::wrong_type:
        if (target == Target::database || target == Target::blob) {
          fs::remove(path);
          fs::create_directory(path);
          return {};
        }
        text = target == Target::manifest ? R"(["normal"])" : R"({"username": 5})";
        break;
    }
    test::write_file_text(path, text);
    return text;
  }

  test::TempDir dir_{"kestry-corrupt"};
  fs::path blob_;
};

TEST_P(CorruptFiles, AClearErrorOrTheFallbackAndTheDamagedFileSurvives) {
  const Case& c = GetParam();
  const fs::path path = target_path(c.target);
  const std::string damaged = damage(c.target, c.damage);
  const bool folder = fs::is_directory(path);

  std::string script = command("get_workspace_tree", Json::object(), 1);
  script += command("read_note", {{"relativePath", "Picture"}}, 2);
  script += command("get_settings", Json::object(), 3);
  script +=
      command("save_settings", {{"settings", {{"markdownGenerationFrequency", "normal"}}}}, 4);
  script += command("save_settings", {{"settings", {{"username", "Grace"}}}}, 5);
  script += command("create_note", {{"relativePath", "Fresh"}, {"isFolder", false}}, 6);
  script += command("save_note", {{"relativePath", "Fresh"}, {"content", "fresh text"}}, 7);
  script += command("read_note", {{"relativePath", "Fresh"}}, 8);
  const test::HostRun run = test::run_host(script, data());
  ASSERT_EQ(run.status, 0) << run.errors;
  auto ok = [&](int id) {
    const Json* line = answer(run, id);
    return line != nullptr && line->value("ok", false);
  };
  auto error_of = [&](int id) {
    const Json* line = answer(run, id);
    return line == nullptr ? std::string("<no answer>") : line->value("error", std::string());
  };

  switch (c.outcome) {
    case Outcome::fresh_schema:
      EXPECT_TRUE(ok(1)) << error_of(1);
      EXPECT_TRUE(ok(7)) << error_of(7);
      ASSERT_TRUE(ok(8)) << error_of(8);
      EXPECT_EQ((*answer(run, 8))["value"]["content"], "fresh text");
      return;  // an empty database has nothing to keep
    case Outcome::error: {
      // The command that needs the file says why, and nothing is written over it.
      const int needs = c.target == Target::database ? 1 : 4;
      EXPECT_FALSE(ok(needs)) << "answered " << dump_json(*answer(run, needs));
      EXPECT_FALSE(error_of(needs).empty());
      if (c.target == Target::database) {
        EXPECT_FALSE(ok(7)) << "a page saved into a damaged database";
      }
      break;
    }
    case Outcome::kept:
      EXPECT_TRUE(ok(4)) << error_of(4);
      break;
    case Outcome::defaults: {
      ASSERT_TRUE(ok(3)) << error_of(3);
      EXPECT_FALSE((*answer(run, 3))["value"].contains("username") &&
                   (*answer(run, 3))["value"]["username"] == "Ada");
      EXPECT_TRUE(ok(5)) << error_of(5);
      auto saved = parse_json(test::read_file_text(path));
      ASSERT_TRUE(saved) << "the new configuration does not read";
      EXPECT_EQ(saved->value("username", std::string()), "Grace");
      // The damaged text was moved aside before the new file replaced it.
      if (!damaged.empty()) {
        const auto texts = file_texts(data() / "kestry");
        EXPECT_NE(std::find(texts.begin(), texts.end(), damaged), texts.end())
            << "the damaged configuration was overwritten";
      }
      return;
    }
    case Outcome::reference_kept: {
      ASSERT_TRUE(ok(2)) << error_of(2);
      const std::string content = (*answer(run, 2))["value"]["content"];
      EXPECT_NE(content.find("blob_ref:" + blob_.stem().string()), std::string::npos) << content;
      break;
    }
  }
  if (folder) {
    EXPECT_TRUE(fs::is_directory(path));
  } else {
    EXPECT_EQ(test::read_file_text(path), damaged) << "the damaged file was overwritten";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Damaged, CorruptFiles,
    testing::Values(
        Case{"DatabaseCut", Target::database, Damage::cut, Outcome::error},
        Case{"DatabaseGarbage", Target::database, Damage::garbage, Outcome::error},
        Case{"DatabaseEmpty", Target::database, Damage::empty, Outcome::fresh_schema},
        Case{"DatabaseWithByteOrderMark", Target::database, Damage::byte_order_mark, Outcome::error},
        Case{"DatabaseIsAFolder", Target::database, Damage::wrong_type, Outcome::error},
        Case{"ManifestCut", Target::manifest, Damage::cut, Outcome::error},
        Case{"ManifestGarbage", Target::manifest, Damage::garbage, Outcome::error},
        Case{"ManifestEmpty", Target::manifest, Damage::empty, Outcome::error},
        Case{"ManifestWithByteOrderMark", Target::manifest, Damage::byte_order_mark,
             Outcome::error},
        Case{"ManifestNotAnObject", Target::manifest, Damage::wrong_type, Outcome::kept},
        Case{"ConfigurationCut", Target::configuration, Damage::cut, Outcome::defaults},
        Case{"ConfigurationGarbage", Target::configuration, Damage::garbage, Outcome::defaults},
        Case{"ConfigurationEmpty", Target::configuration, Damage::empty, Outcome::defaults},
        Case{"ConfigurationWithByteOrderMark", Target::configuration, Damage::byte_order_mark,
             Outcome::defaults},
        Case{"ConfigurationWrongType", Target::configuration, Damage::wrong_type, Outcome::defaults},
        Case{"BlobCut", Target::blob, Damage::cut, Outcome::reference_kept},
        Case{"BlobGarbage", Target::blob, Damage::garbage, Outcome::reference_kept},
        Case{"BlobEmpty", Target::blob, Damage::empty, Outcome::reference_kept},
        Case{"BlobWithByteOrderMark", Target::blob, Damage::byte_order_mark,
             Outcome::reference_kept},
        Case{"BlobIsAFolder", Target::blob, Damage::wrong_type, Outcome::reference_kept}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kestry
