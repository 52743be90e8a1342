// The page commands on generated workspaces of 10,000 and 100,000 pages, with Markdown mirroring
// off and on, each figure beside a floor: the same queries in plain SQLite on the same file, in
// the same run.
//
//   build/bench/scale_bench --benchmark_repetitions=7 --benchmark_report_aggregates_only=true
//   build/bench/scale_bench --pages=100000 --mirroring=on   (one size, one mode)
//   build/bench/scale_bench --pages=100000 --keep --benchmark_filter=none   (a workspace to try)
//   build/bench/scale_bench --pages=100000 --mirroring=off --reuse=/tmp/kestry-scale-N   (again)
//
// The generator: pages of about 2 KB of the editor's HTML, one folder of 1,000 pages ("inbox")
// and the rest spread over 1,000 folders, every page written by `save_note` through the
// dispatcher, as the front end writes it. `save_note` stamps every page "now" and counts one
// edit, so a second step gives the rows a history (change times over a year, access and edit
// counts, a favourite in 500) with one UPDATE per row that touches only those columns, so that
// the ranked list has something to rank. Three pages share each rare word ("zyx" and six
// digits), for the search of a rare word.
//
// "First command" starts a fresh kestry-invoke, waits for its answer to a command that does not
// open the workspace, then times the first command that does (`read_note`, or the front end's
// own first query `get_bootstrap_state`): the once-per-process first-open steps are in that
// figure. The first process after the fill is reported on its own, before the repetitions.
//
// "--remote-entries=N" adds the op-logs of two other devices, N entries in all (task writes, in
// files of at most 4 MiB as their devices rotate them), as a syncing service would bring them,
// reports the first command that applies them, and then measures with them applied: the first
// open of a process goes on from the places the database keeps instead of reading them again.
//
// Everything lives in one temporary folder (LOCALAPPDATA included) under the system's temporary
// folder, removed at the end; 100,000 pages take about 1 GB per mirroring mode. Never part of
// the test run: figures on a shared machine are noisy, so read the medians.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "common/json.h"
#include "db/connection.h"
#include "db/page_fts.h"
#include "db/query.h"
#include "db/wal_keeper.h"
#include "format/index_text.h"
#include "sync/hlc.h"
#include "sync/oplog_format.h"
#include "sync/oplog_frame.h"
#include "sync/oplog_paths.h"
#include "support/app_harness.h"
#include "workspace/mirroring_mode.h"

#include "page_text.h"

namespace kestry {
namespace {

namespace fs = std::filesystem;
using bench::kWords;
using Clock = std::chrono::steady_clock;

constexpr int kInboxPages = 1'000;
constexpr int kFolders = 1'000;
constexpr int kRareWordShare = 3;  // pages per rare word

std::string padded(int value, int width) {
  std::string text = std::to_string(value);
  return std::string(text.size() < std::size_t(width) ? width - text.size() : 0, '0') + text;
}

std::string page_id(int i) {
  const std::string folder = i < kInboxPages ? "inbox" : "area-" + padded(i % kFolders, 3);
  return folder + "/note-" + padded(i, 6);
}

std::string rare_word(int i) { return "zyx" + padded(i / kRareWordShare, 6); }

// A page's text carries its rare word first.
std::string page_content(int i, int edit) {
  return bench::page_html("<h2>Note " + std::to_string(i) + "</h2><p>" + rare_word(i) + "</p>", i,
                          edit);
}

struct Config {
  int pages = 0;
  bool mirroring = false;
  fs::path root;
  std::string name() const {
    return std::to_string(pages) + "/mirroring:" + (mirroring ? "on" : "off");
  }
  fs::path db_file() const { return root / ".kestry" / "kestry.db"; }
};

struct Options {
  std::vector<int> sizes{10'000, 100'000};
  std::vector<bool> modes{false, true};
  fs::path base;
  bool keep = false;  // leave the generated workspaces for a look afterwards
  fs::path reuse;     // a folder left by --keep: its workspaces are measured again, none made
  int remote_entries = 0;
};

test::AppHarness& harness() {
  static test::AppHarness instance;
  return instance;
}

// The configured workspace of this process and of the hosts it starts (they share the data
// folder).
// A new workspace is made with `initialize_new_workspace`, an existing one made active again with
// `initialize_workspace`.
void activate(const Config& config, bool create = false) {
  static std::optional<fs::path> active;
  if (active == config.root && !create) return;
  const char* name = create ? "initialize_new_workspace" : "initialize_workspace";
  auto done = harness().call(name, {{"workspacePath", config.root.string()}});
  if (!done) {
    std::cerr << "[bench] " << name << ": " << done.message() << '\n';
    std::exit(1);
  }
  active = config.root;
}

// A connection as the floors use one: opened per operation like the commands' own, with the
// settings every workspace connection gets.
db::Connection raw_connection(const Config& config) {
  auto conn = db::Connection::open(config.db_file().string());
  (void)conn->execute_batch(
      "PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL; PRAGMA busy_timeout = 5000; "
      "PRAGMA foreign_keys = ON; PRAGMA cache_size = -64000; PRAGMA temp_store = MEMORY;");
  return std::move(conn).value();
}

void give_history(const Config& config) {
  db::Connection conn = raw_connection(config);
  (void)conn.execute_batch("BEGIN");
  auto update = conn.prepare(
      "UPDATE pages SET updated_at = datetime('now', ?2), access_count = ?3, edit_count = ?4, "
      "is_favorite = ?5 WHERE id = ?1");
  std::mt19937 random(42);
  for (int i = 0; i < config.pages; ++i) {
    const int age = static_cast<int>(random() % (365 * 86400));
    const bool busy = random() % 20 == 0;
    const int64_t access = busy ? random() % 300 : random() % 5;
    const int64_t edits = busy ? 1 + random() % 150 : 1 + random() % 3;
    const int64_t favorite = random() % 500 == 0 ? 1 : 0;
    (void)update->bind({page_id(i), "-" + std::to_string(age) + " seconds", access, edits,
                        favorite});
    (void)update->step();
    update->reset();
  }
  (void)conn.execute_batch("COMMIT");
}

void report_sizes(const Config& config) {
  db::Connection conn = raw_connection(config);
  auto number = [&](const char* sql) {
    auto r = db::query_row(conn, sql, {}, [](db::Row& row) { return row.integer(0); });
    return r ? *r : int64_t(-1);
  };
  const int64_t page_size = number("PRAGMA page_size");
  const int64_t page_count = number("PRAGMA page_count");
  const double per_thousand = double(page_size * page_count) / config.pages * 1000 / 1e6;
  std::cerr << "[bench] " << config.name() << ": page size " << page_size << ", file "
            << page_size * page_count / 1'000'000 << " MB, " << per_thousand
            << " MB per 1,000 pages\n";
  auto parts = db::query_list_skipping(
      conn, "SELECT name, SUM(pgsize) FROM dbstat GROUP BY name ORDER BY 2 DESC LIMIT 8", {},
      [](db::Row& row) { return std::make_pair(row.text(0), row.integer(1)); });
  for (const auto& [name, bytes] : parts)
    std::cerr << "[bench]     " << name << " " << bytes / 1'000'000 << " MB\n";
}

bool is_busy_error(const std::string& message) {
  return message.find("database is locked") != std::string::npos;
}

void generate(Config& config) {
  std::error_code ec;
  fs::remove_all(config.root, ec);
  fs::create_directories(config.root);
  activate(config, /*create=*/true);
  if (config.mirroring) (void)workspace::set_markdown_mirroring_mode(config.root, "normal");
  const Clock::time_point start = Clock::now();
  for (int i = 0; i < config.pages; ++i) {
    const Json request = {{"relativePath", page_id(i)}, {"content", page_content(i, 0)}};
    auto saved = harness().call("save_note", request);
    // On a loaded machine a save can find the file busy past its timeout; the fill tries it
    // again a little later rather than lose the workspace made so far.
    for (int attempt = 1; !saved && attempt < 20 && is_busy_error(saved.message()); ++attempt) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100 * attempt));
      saved = harness().call("save_note", request);
    }
    if (!saved) {
      std::cerr << "[bench] save_note " << page_id(i) << ": " << saved.message() << '\n';
      std::exit(1);
    }
  }
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  give_history(config);
  std::cerr << "[bench] " << config.name() << ": filled in " << seconds << " s ("
            << seconds / config.pages * 1000 << " ms a page)\n";
}

// Two other devices' op-log files, `entries` task writes in all: each device writes 1,000 tasks
// over and over, its files rotated at 4 MiB as its appender does.
void write_remote_oplogs(const Config& config, int entries) {
  const fs::path directory = sync::oplog_directory(config.root);
  fs::create_directories(directory);
  const std::uint64_t start_ms = sync::unix_time_ms() - 86'400'000;
  for (const std::string device : {"dev_00000000000a", "dev_00000000000b"}) {
    std::string bytes;
    for (int i = 0; i < entries / 2; ++i) {
      const std::uint64_t seq = static_cast<std::uint64_t>(i) + 1;
      const sync::OpLogEntry entry{
          device, seq, sync::format_hlc({start_ms + seq, 0}, device),
          db::UpsertTaskOp{device + "-task-" + std::to_string(i % 1000), "",
                           "Task " + std::to_string(i), "To Do", "Medium", std::nullopt}};
      auto frame = sync::encode_oplog_frame(entry, std::nullopt);
      if (!frame) std::abort();
      if (bytes.size() + frame->size() > sync::kOplogRotationSize) {
        std::ofstream(sync::rotated_oplog_file(directory, device, seq), std::ios::binary) << bytes;
        bytes.clear();
      }
      bytes += *frame;
    }
    std::ofstream(sync::current_oplog_file(directory, device), std::ios::binary) << bytes;
  }
}

// A fresh kestry-invoke on the bench's data folder, spoken to line by line.
class Host {
 public:
  Host() {
    int in[2], out[2];
    if (::pipe(in) != 0 || ::pipe(out) != 0) std::abort();
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(in[0], 0);
      ::dup2(out[1], 1);
      const int null = ::open("/dev/null", O_WRONLY);
      ::dup2(null, 2);
      ::close(in[1]);
      ::close(out[0]);
      ::execl(KESTRY_BINARY_DIR "/kestry-invoke", "kestry-invoke", nullptr);
      ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    to_ = ::fdopen(in[1], "w");
    from_ = ::fdopen(out[0], "r");
  }
  ~Host() {
    std::fclose(to_);
    char buffer[4096];
    while (std::fgets(buffer, sizeof buffer, from_) != nullptr) {
    }
    std::fclose(from_);
    int status = 0;
    ::waitpid(pid_, &status, 0);
  }
  Host(const Host&) = delete;
  Host& operator=(const Host&) = delete;

  // Sends a request and answers its answer line as written, events skipped: the line is only
  // parsed by `parsed` afterwards, so that reading a long answer costs the timing nothing.
  std::string call(const Json& request) {
    const std::string text = dump_json(request) + "\n";
    std::fputs(text.c_str(), to_);
    std::fflush(to_);
    for (;;) {
      char* raw = nullptr;
      std::size_t size = 0;
      const ssize_t length = ::getline(&raw, &size, from_);
      std::string line = length > 0 ? std::string(raw, static_cast<std::size_t>(length)) : "";
      std::free(raw);
      if (length <= 0) return line;
      if (!line.starts_with("{\"event\"")) return line;
    }
  }

 private:
  pid_t pid_ = -1;
  FILE* to_ = nullptr;
  FILE* from_ = nullptr;
};

// Seconds from sending `first` to a fresh host (once it has answered a command that does not
// open the workspace) to its answer.
double time_first_command(const Json& first, std::string* error = nullptr) {
  Host host;
  (void)host.call({{"cmd", "get_app_version"}});
  const Clock::time_point start = Clock::now();
  const std::string line = host.call(first);
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  auto answer = parse_json(line);
  if (error && !(answer && answer->is_object() && answer->value("ok", false))) *error = line;
  return seconds;
}

Json read_note_request(const Config& config) {
  return {{"cmd", "read_note"}, {"args", {{"relativePath", page_id(config.pages / 2)}}}};
}

void fail_if_error(benchmark::State& state, const Result<Json>& answer) {
  if (!answer) state.SkipWithError(answer.message().c_str());
}

void first_command(benchmark::State& state, const Config& config, const Json& request) {
  activate(config);
  // This process lets its own hold on the file go, as a quit program would.
  db::release_wal_keeper();
  for (auto _ : state) {
    std::string error;
    state.SetIterationTime(time_first_command(request, &error));
    if (!error.empty()) state.SkipWithError(error.c_str());
  }
}

// Plain SQLite: a new connection, its settings, the read of one page.
void first_command_floor(benchmark::State& state, const Config& config) {
  for (auto _ : state) {
    db::Connection conn = raw_connection(config);
    auto row = db::query_row_first_text(conn, "SELECT content FROM pages WHERE id = ?",
                                        {page_id(config.pages / 2)});
    benchmark::DoNotOptimize(row);
  }
}

// A command through the dispatcher, its answer written out as the host writes every reply.
void command(benchmark::State& state, const Config& config, const std::string& name,
             const Json& args) {
  activate(config);
  for (auto _ : state) {
    auto answer = harness().call(name, args);
    fail_if_error(state, answer);
    if (answer) benchmark::DoNotOptimize(dump_json(*answer));
  }
}

// The tree's and the bootstrap's SQL: every page id (and the profile row).
void tree_floor(benchmark::State& state, const Config& config, bool profile) {
  for (auto _ : state) {
    db::Connection conn = raw_connection(config);
    auto ids = db::query_text_list(conn, "SELECT id FROM pages", {});
    benchmark::DoNotOptimize(ids);
    if (profile) {
      auto row = db::query_text_list(conn, "SELECT raw_data FROM user_profile WHERE id = 1", {});
      benchmark::DoNotOptimize(row);
    }
  }
}

// The ranking columns of every page, then the covers and content prefix of 50 of them.
void ranked_floor(benchmark::State& state, const Config& config) {
  for (auto _ : state) {
    db::Connection conn = raw_connection(config);
    auto stmt = conn.prepare(
        "SELECT id, title, COALESCE(CAST(updated_at AS TEXT), ''), COALESCE(access_count, 0), "
        "COALESCE(edit_count, 0), COALESCE(is_favorite, 0), "
        "COALESCE(CAST(strftime('%s', updated_at) AS INTEGER), 0) FROM pages");
    int rows = 0;
    while (*stmt->step()) ++rows;
    auto prefix = conn.prepare(
        "SELECT cover_image, cover_width, SUBSTR(content, 1, 2000) FROM pages WHERE id = ?1");
    for (int i = 0; i < 50; ++i) {
      (void)prefix->bind({page_id((i * 997) % config.pages)});
      (void)prefix->step();
      prefix->reset();
    }
    benchmark::DoNotOptimize(rows);
  }
}

void save_note(benchmark::State& state, const Config& config) {
  activate(config);
  int n = 0;
  for (auto _ : state) {
    const int i = (n * 37) % config.pages;
    fail_if_error(state, harness().call("save_note", {{"relativePath", page_id(i)},
                                                      {"content", page_content(i, ++n)}}));
  }
}

// The save's statements: the merge base, the row, the index row, in one transaction.
void save_note_floor(benchmark::State& state, const Config& config) {
  int n = 0;
  for (auto _ : state) {
    const int i = (n * 41) % config.pages;
    const std::string id = page_id(i);
    const std::string content = page_content(i, ++n);
    const std::string title = id.substr(id.rfind('/') + 1);
    db::Connection conn = raw_connection(config);
    (void)conn.execute_batch("BEGIN IMMEDIATE");
    (void)conn.execute(
        "INSERT INTO pages (id, title, content, parent_id, cover_image, cover_width, created_at, "
        "updated_at, edit_count) VALUES (?1, ?2, ?3, ?4, NULL, 'restricted', CURRENT_TIMESTAMP, "
        "CURRENT_TIMESTAMP, 1) ON CONFLICT(id) DO UPDATE SET content = excluded.content, "
        "updated_at = CURRENT_TIMESTAMP, edit_count = COALESCE(pages.edit_count, 0) + 1",
        {id, title, content, id.substr(0, id.rfind('/'))});
    (void)conn.execute(
        "DELETE FROM pages_fts WHERE rowid IN (SELECT id FROM pages_fts_content WHERE c0 = ?1)",
        {id});
    (void)conn.execute("INSERT INTO pages_fts (id, title, content) VALUES (?, ?, ?)",
                       {id, title, format::strip_page_text_for_index(content)});
    (void)conn.execute_batch("COMMIT");
  }
}

void read_note(benchmark::State& state, const Config& config) {
  activate(config);
  int n = 0;
  for (auto _ : state) {
    fail_if_error(state, harness().call("read_note",
                                        {{"relativePath", page_id((n++ * 53) % config.pages)}}));
  }
}

void read_note_floor(benchmark::State& state, const Config& config) {
  int n = 0;
  for (auto _ : state) {
    db::Connection conn = raw_connection(config);
    auto row = db::query_row_first_text(conn, "SELECT content FROM pages WHERE id = ? LIMIT 1",
                                        {page_id((n++ * 53) % config.pages)});
    benchmark::DoNotOptimize(row);
  }
}

void search_rare(benchmark::State& state, const Config& config) {
  activate(config);
  int n = 0;
  for (auto _ : state) {
    auto hits = db::search_pages_fts(config.root.string(),
                                     rare_word((n++ * 3001) % config.pages), 10);
    if (hits.empty()) state.SkipWithError("no hits");
    benchmark::DoNotOptimize(hits);
  }
}

void search_rare_floor(benchmark::State& state, const Config& config) {
  int n = 0;
  for (auto _ : state) {
    db::Connection conn = raw_connection(config);
    auto stmt = conn.prepare(
        "SELECT id, snippet(pages_fts, 2, '', '', '...', 24) FROM pages_fts WHERE pages_fts "
        "MATCH ? LIMIT ?");
    (void)stmt->bind({"\"" + rare_word((n++ * 3001) % config.pages) + "\"*", 10});
    int rows = 0;
    while (*stmt->step()) ++rows;
    benchmark::DoNotOptimize(rows);
  }
}

void register_all(const std::vector<Config>& configs) {
  for (const Config& c : configs) {
    const std::string n = "/" + c.name();
    auto reg = [&](const std::string& name, auto fn) {
      return benchmark::RegisterBenchmark((name + n).c_str(), fn)->Unit(benchmark::kMillisecond);
    };
    reg("FirstCommand_read_note", [c](benchmark::State& s) {
      first_command(s, c, read_note_request(c));
    })->UseManualTime()->Iterations(1);
    reg("FirstCommand_get_bootstrap_state", [c](benchmark::State& s) {
      first_command(s, c, {{"cmd", "get_bootstrap_state"}});
    })->UseManualTime()->Iterations(1);
    reg("FirstCommand_floor", [c](benchmark::State& s) { first_command_floor(s, c); });
    reg("get_workspace_tree", [c](benchmark::State& s) {
      command(s, c, "get_workspace_tree", Json::object());
    });
    reg("get_workspace_tree_floor", [c](benchmark::State& s) { tree_floor(s, c, false); });
    reg("get_bootstrap_state", [c](benchmark::State& s) {
      command(s, c, "get_bootstrap_state", Json::object());
    });
    reg("get_bootstrap_state_floor", [c](benchmark::State& s) { tree_floor(s, c, true); });
    reg("get_ranked_pages_50", [c](benchmark::State& s) {
      command(s, c, "get_ranked_pages", {{"limit", 50}});
    });
    reg("get_ranked_pages_50_floor", [c](benchmark::State& s) { ranked_floor(s, c); });
    reg("read_note", [c](benchmark::State& s) { read_note(s, c); });
    reg("read_note_floor", [c](benchmark::State& s) { read_note_floor(s, c); });
    reg("save_note", [c](benchmark::State& s) { save_note(s, c); });
    reg("save_note_floor", [c](benchmark::State& s) { save_note_floor(s, c); });
    reg("search_rare_word", [c](benchmark::State& s) { search_rare(s, c); });
    reg("search_rare_word_floor", [c](benchmark::State& s) { search_rare_floor(s, c); });
  }
}

std::vector<int> parse_sizes(const std::string& list) {
  std::vector<int> sizes;
  std::size_t start = 0;
  while (start <= list.size()) {
    const std::size_t comma = list.find(',', start);
    sizes.push_back(std::stoi(list.substr(start, comma - start)));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return sizes;
}

// Takes this program's own flags out of the arguments, leaving Google Benchmark's.
Options parse_options(int& argc, char** argv) {
  Options options;
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.starts_with("--pages=")) {
      options.sizes = parse_sizes(arg.substr(8));
    } else if (arg == "--mirroring=on") {
      options.modes = {true};
    } else if (arg == "--mirroring=off") {
      options.modes = {false};
    } else if (arg.starts_with("--remote-entries=")) {
      options.remote_entries = std::stoi(arg.substr(17));
    } else if (arg == "--keep") {
      options.keep = true;
    } else if (arg.starts_with("--reuse=")) {
      options.reuse = arg.substr(8);
      options.keep = true;
    } else {
      argv[kept++] = argv[i];
    }
  }
  argc = kept;
  return options;
}

}  // namespace
}  // namespace kestry

int main(int argc, char** argv) {
  using namespace kestry;
  Options options = parse_options(argc, argv);
  options.base = !options.reuse.empty()
                     ? options.reuse
                     : fs::temp_directory_path() / ("kestry-scale-" + std::to_string(::getpid()));
  // A data folder of the run's own, set before the configuration is first used; the hosts
  // started for the first-command figures inherit it.
  ::setenv("LOCALAPPDATA", (options.base / "data").c_str(), 1);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

  std::vector<Config> configs;
  for (int pages : options.sizes) {
    for (bool mirroring : options.modes) {
      Config config{pages, mirroring,
                    options.base / (std::to_string(pages) + (mirroring ? "-mirrored" : "-plain"))};
      if (!options.reuse.empty()) {
        if (!fs::exists(config.db_file())) {
          std::cerr << "[bench] " << config.db_file() << " was not found\n";
          return 1;
        }
        configs.push_back(std::move(config));
        continue;
      }
      generate(config);
      db::release_wal_keeper();
      std::string error;
      const double after_fill = time_first_command(read_note_request(config), &error);
      std::cerr << "[bench] " << config.name() << ": first command after the fill "
                << after_fill * 1000 << " ms" << (error.empty() ? "" : " " + error) << '\n';
      report_sizes(config);
      configs.push_back(std::move(config));
    }
  }
  for (const Config& config : configs) {
    if (options.remote_entries <= 0) break;
    activate(config);
    db::release_wal_keeper();
    write_remote_oplogs(config, options.remote_entries);
    std::string error;
    const double applying = time_first_command(read_note_request(config), &error);
    db::Connection conn = raw_connection(config);
    auto applied = db::query_row(conn, "SELECT COUNT(*) FROM _sync_applied_ops WHERE device_id "
                                       "IN ('dev_00000000000a', 'dev_00000000000b')",
                                 {}, [](db::Row& row) { return row.integer(0); });
    std::cerr << "[bench] " << config.name() << ": first command applying "
              << options.remote_entries << " entries of two other devices " << applying * 1000
              << " ms, " << (applied ? *applied : -1) << " marked applied"
              << (error.empty() ? "" : " " + error) << '\n';
    // For comparison: what every first open would cost if the database kept no places.
    (void)conn.execute_batch("DELETE FROM _sync_oplog_offsets");
    const double rereading = time_first_command(read_note_request(config), &error);
    std::cerr << "[bench] " << config.name() << ": first command reading them all again "
              << rereading * 1000 << " ms (no places kept)\n";
  }
  register_all(configs);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  db::release_wal_keeper();
  if (options.keep) {
    std::cerr << "[bench] kept " << options.base << " (LOCALAPPDATA " << options.base / "data"
              << ")\n";
    std::_Exit(0);
  }
  // The last fold of the log may still be changing the files while they go: a removal that
  // trips over one is tried again.
  for (int attempt = 0; attempt < 20 && fs::exists(options.base); ++attempt) {
    std::error_code ec;
    fs::remove_all(options.base, ec);
    if (fs::exists(options.base)) std::this_thread::sleep_for(std::chrono::milliseconds(250));
  }
  if (fs::exists(options.base)) std::cerr << "[bench] could not remove " << options.base << '\n';
  std::_Exit(0);
}
