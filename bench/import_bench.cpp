// Importing a 10,000-note Markdown folder (2 KB a note, 100 folders, 200 small PNGs), with
// Markdown mirroring off and on, beside the floor in the same run: reading the same files, then
// writing the same page rows and full-text rows with bare statements in transactions of 100.
// The target is at least 3,000 notes a second with mirroring off.
//
//   build/bench/import_bench --benchmark_repetitions=3 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "db/connection.h"
#include "db/statement.h"
#include "db/transaction.h"
#include "db/workspace_db.h"
#include "importer/import_writer.h"
#include "importer/markdown_source.h"
#include "support/app_harness.h"
#include "support/png_bytes.h"
#include "workspace/mirroring_mode.h"

namespace kestry {
namespace {

namespace fs = std::filesystem;

// This is both the number of notes written and the exact document count an import has to report.
constexpr int kNotes = 10'000;
constexpr int kFolders = 100;
constexpr int kPictures = 200;

// The process id in the name keeps two runs at the same time apart, and every folder of one
// process shares the same base.
fs::path bench_dir(const std::string& what) {
  static const fs::path base =
      fs::temp_directory_path() / ("kestry-import-bench-" + std::to_string(::getpid()));
  return base / what;
}

// The parent folders come first because an ofstream does not create them. The temporary stream
// closes at the end of its statement, so the bytes are handed over before the function returns.
void write(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// Made once per process.
const fs::path& source_folder() {
  static const fs::path root = [] {
    const fs::path root = bench_dir("source");
    // Each folder gets two pictures; folder7 holds pic7 and pic107. The numbers stay below 200, so
    // the cast to unsigned char loses nothing and every picture has its own shade.
    for (int p = 0; p < kPictures; ++p) {
      write(root / ("folder" + std::to_string(p % kFolders)) / ("pic" + std::to_string(p) + ".png"),
            test::png_bytes({.width = 16, .height = 16, .shade = static_cast<unsigned char>(p)}));
    }
    for (int n = 0; n < kNotes; ++n) {
      const int folder = n % kFolders;
      // Front matter and a heading come first, then whole filler lines until the text has at least
      // 2,048 bytes, so a note can run over by part of a line.
      std::string text = "---\ntitle: Note " + std::to_string(n) + "\ntags: [bench]\n---\n# Note " +
                         std::to_string(n) + "\n\n";
      // Multiples of 50 fall in folder0 and folder50 only, so 200 notes link pic0 or pic50. Both
      // pictures lie in the same folder as the notes that link them, so the bare file name
      // resolves.
      if (n % 50 == 0) text += "![](pic" + std::to_string(folder) + ".png)\n\n";
      while (text.size() < 2048) text += "Some words of the note #topic" + std::to_string(n % 17) + " and more.\n";
      write(root / ("folder" + std::to_string(folder)) / ("note" + std::to_string(n) + ".md"), text);
    }
    return root;
  }();
  return root;
}

// The counter is shared by all the benchmarks and never goes back, so every iteration gets a
// folder of its own, and rows of an earlier import cannot slow down or change the next. Clearing
// the folder first covers leftovers of an earlier process with the same id. A failed command or
// mode change gives nullopt, and the caller then skips the benchmark with an error.
std::optional<fs::path> new_workspace(test::AppHarness& app, bool mirroring) {
  static int run = 0;
  const fs::path root = bench_dir("ws" + std::to_string(run++));
  fs::remove_all(root);
  fs::create_directories(root);
  if (!app.call("initialize_new_workspace", {{"workspacePath", root.string()}})) return std::nullopt;
  if (!workspace::set_markdown_mirroring_mode(root.string(), mirroring ? "normal" : "none"))
    return std::nullopt;
  return root;
}

// The harness and the source notes are made before the loop and the workspace is made while the
// clock is paused, so only the import itself is measured.
void import_folder(benchmark::State& state, bool mirroring) {
  test::AppHarness app;
  const fs::path& source = source_folder();
  for (auto _ : state) {
    state.PauseTiming();
    const auto root = new_workspace(app, mirroring);
    state.ResumeTiming();
    if (!root) {
      state.SkipWithError("no workspace");
      break;
    }
    auto result = importer::write_import_bundle(importer::MarkdownImporter(), source.string(),
                                                std::nullopt, [](importer::ImportProgress) {});
    // Without this check an import that dropped notes would look fast. The pictures must not be
    // counted as documents, since the total has to be exactly 10,000.
    if (!result || result->total_documents != kNotes) {
      state.SkipWithError(result ? "wrong count" : result.message().c_str());
      break;
    }
  }
  // kIsRate divides by the elapsed time: 10,000 notes in 2.5 seconds show as 4,000.
  state.counters["notes_per_s"] =
      benchmark::Counter(static_cast<double>(kNotes) * state.iterations(), benchmark::Counter::kIsRate);
}

void BM_ImportMirroringOff(benchmark::State& state) { import_folder(state, false); }
void BM_ImportMirroringOn(benchmark::State& state) { import_folder(state, true); }

// A file that cannot be opened gives an empty string.
std::string read_whole(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The least an import must do: read every file, then write one page row and one full-text row a
// note with prepared statements, 100 notes a transaction.
void BM_Floor(benchmark::State& state) {
  test::AppHarness app;
  const fs::path& source = source_folder();
  for (auto _ : state) {
    state.PauseTiming();
    const auto root = new_workspace(app, false);
    state.ResumeTiming();
    if (!root) {
      state.SkipWithError("no workspace");
      break;
    }
    // All the notes are held in memory, about 20 MB, before the first row is written.
    std::vector<std::pair<std::string, std::string>> notes;
    for (const auto& entry : fs::recursive_directory_iterator(source)) {
      if (!entry.is_regular_file()) continue;
      std::string bytes = read_whole(entry.path());
      // The pictures have been read by now too, so the floor pays for reading every source file,
      // but only notes become rows. The id is the relative path without its extension, such as
      // "folder7/note107".
      if (entry.path().extension() == ".md")
        notes.emplace_back(entry.path().lexically_relative(source).replace_extension().string(),
                           std::move(bytes));
    }
    auto conn = db::open_workspace_db(root->string());
    if (!conn) {
      state.SkipWithError(conn.message().c_str());
      break;
    }
    // Both statements are prepared once and reused for every note, which keeps SQL parsing out of
    // the cost per note.
    auto page = conn->prepare(
        "INSERT INTO pages (id, title, content, parent_id, cover_width, created_at, updated_at, "
        "edit_count) VALUES (?1, ?2, ?3, ?4, 'restricted', CURRENT_TIMESTAMP, CURRENT_TIMESTAMP, 1)");
    auto fts = conn->prepare("INSERT INTO pages_fts (id, title, content) VALUES (?1, ?2, ?3)");
    if (!page || !fts) {
      state.SkipWithError("prepare failed");
      break;
    }
    // 10,000 notes make 100 transactions; the minimum below would also cover a shorter last batch.
    for (std::size_t from = 0; from < notes.size(); from += 100) {
      auto tx = db::Transaction::begin(*conn);
      for (std::size_t i = from; i < std::min(notes.size(), from + 100); ++i) {
        const auto& [id, text] = notes[i];
        // The parent is the part before the first slash, "folder7" for "folder7/note107". Every
        // source note lies in a folder, so the slash is there.
        const std::string parent = id.substr(0, id.find('/'));
        (void)page->bind({id, id, text, parent});
        (void)page->step();
        // SQLite refuses new bindings on a statement that has been stepped and not reset, so the
        // next note depends on this.
        page->reset();
        (void)fts->bind({id, id, text});
        (void)fts->step();
        fts->reset();
      }
      if (tx) (void)tx->commit();
    }
  }
  state.counters["notes_per_s"] =
      benchmark::Counter(static_cast<double>(kNotes) * state.iterations(), benchmark::Counter::kIsRate);
}

// One iteration means one full import into a fresh workspace; the repetitions option supplies the
// spread. Real time also counts waiting for the disk, which CPU time would leave out.
BENCHMARK(BM_Floor)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_ImportMirroringOff)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_ImportMirroringOn)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace
}  // namespace kestry

BENCHMARK_MAIN();
