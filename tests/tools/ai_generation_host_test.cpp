// A reply of each persona through the headless host, with sparse model files of the
// catalogue's sizes: the pieces, then exactly one closing token and one stream-done, all with
// the request's id; an abort in the middle; and the early outcomes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/json.h"
#include "support/invoke_host.h"
#include "support/temp_dir.h"

namespace kestry {
namespace {

namespace fs = std::filesystem;

// Runs generations through the headless host and checks the lines it prints. Each test sends its
// commands as JSON lines to a host with its own data folder, then sorts the output into token
// pieces and closing events and compares text, order and error log. The model files need only a
// short head and the expected length, so they are stretched rather than filled, which takes little
// disk space where the file system supports holes. The stretch has to follow the write, because
// opening the file for writing truncates it.
void sparse_model(const fs::path& path, std::uintmax_t size) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << "GGUF";
  fs::resize_file(path, size);
}

struct Stream {
  std::string text;
  std::vector<Json> ends;  // the events without a token
  std::size_t pieces = 0;
};

// Lines without an event are answers to commands and are passed over. A wrong request id is
// reported as a failure, but the event is still sorted in, so the later checks see the whole
// stream.
Stream stream_of(const std::vector<Json>& lines, const std::string& request_id) {
  Stream s;
  for (const auto& line : lines) {
    if (!line.contains("event")) continue;
    const Json& payload = line["payload"];
    EXPECT_EQ(payload["requestId"], request_id) << line.dump();
    // The key decides, not the event's name: the closing ai:token event carries done but no token
    // and so lands among the ends.
    if (payload.contains("token")) {
      ++s.pieces;
      s.text += payload["token"].get<std::string>();
    } else {
      s.ends.push_back(line);
    }
  }
  return s;
}

class GenerationHost : public testing::Test {
 protected:
  void SetUp() override {
    const auto models = data() / "kestry" / "models";
    sparse_model(models / "gemma-4-12B-it-Q5_K_M.gguf", 8774965728);
    sparse_model(models / "google_gemma-3-4b-it-Q5_K_M.gguf", 2829562272);
  }
  fs::path data() const { return dir_.path() / "data"; }
  // The request ends with its own newline, so whatever is passed in after must be whole lines that
  // bring theirs.
  test::HostRun generate(const Json& payload, const std::string& after = "") {
    return test::run_host(
        Json{{"cmd", "ai_generate"}, {"args", {{"payload", payload}}}}.dump() + "\n" + after,
        data());
  }
  test::TempDir dir_{"kestry-generation-host"};
};

TEST_F(GenerationHost, TovalRewritesASelection) {
  const auto run = generate({{"prompt", "make this a bullet list"},
                             {"model", "toval"},
                             {"device", "cpu"},
                             {"selectedText", "The first long sentence. The second long one"},
                             {"regenerationCount", 1},
                             {"requestId", "t-1"}});
  ASSERT_EQ(run.status, 0) << run.errors;
  ASSERT_FALSE(run.lines.empty());
  EXPECT_EQ(run.lines[0], (Json{{"ok", true}, {"value", nullptr}}));
  const auto s = stream_of(run.lines, "t-1");
  // The selection's last sentence has no full stop, yet the expected item ends with one.
  EXPECT_EQ(s.text, "- [ ] The first long sentence.\n- [ ] The second long one.");
  // Pins how the reply is cut up; the joined text alone would look the same if it came in one
  // piece.
  EXPECT_EQ(s.pieces, 13u);
  // One comparison of the whole array checks the number of closing events, their order and their
  // payloads.
  EXPECT_EQ(
      Json(s.ends),
      Json::array({Json{{"event", "ai:token"},
                        {"payload", {{"done", true}, {"device", "cpu"}, {"requestId", "t-1"}}}},
                   Json{{"event", "ai-stream-done"},
                        {"payload", {{"done", true}, {"device", "cpu"}, {"requestId", "t-1"}}}}}));
  // The log gives the prompt by its length only: "make this a bullet list" is 23 bytes.
  EXPECT_NE(
      run.errors.find("[Kestry AI Engine] Starting generation for '<23 bytes>' (Model: toval, "
                      "Device: CPU, Air-Gap: false, KV Prefix Hit: ~0 tok)\n"),
      std::string::npos)
      << run.errors;
  EXPECT_EQ(run.errors.find("make this a bullet list"), std::string::npos);
}

TEST_F(GenerationHost, OskelProposesATask) {
  const auto run = generate(
      {{"prompt", "create a task for Budget review"}, {"model", "oskel"}, {"requestId", "o-1"}});
  ASSERT_EQ(run.status, 0) << run.errors;
  const auto s = stream_of(run.lines, "o-1");
  const auto open = s.text.find("```json\n");
  ASSERT_NE(open, std::string::npos) << s.text;
  ASSERT_TRUE(s.text.ends_with("\n```"));
  // Skips the 8 characters of the opening fence with its newline and leaves off the 3 backticks at
  // the end. The newline before them stays in the block, as JSON allows trailing white space.
  const auto block = parse_json(s.text.substr(open + 8, s.text.size() - open - 8 - 3));
  ASSERT_TRUE(block) << s.text;
  EXPECT_EQ((*block)["tool"], "create_task");
  EXPECT_EQ((*block)["parameters"]["title"], "Budget review");
  ASSERT_EQ(s.ends.size(), 2u);
  EXPECT_EQ(s.ends[0]["payload"]["done"], true);
  EXPECT_EQ(s.ends[1]["event"], "ai-stream-done");
  EXPECT_NE(run.errors.find("🔮 [OSKEL 12B LOCAL CO-PILOT] INFERENCE SESSION INITIALIZED"),
            std::string::npos);
  EXPECT_NE(run.errors.find("Tool Name:   create_task\n"), std::string::npos);
  EXPECT_NE(run.errors.find("GENERATION COMPLETED"), std::string::npos);
  // The title reaches the reply but must not reach the log, which may name only the tool.
  EXPECT_EQ(run.errors.find("Budget review"), std::string::npos) << run.errors;
}

TEST_F(GenerationHost, AnAbortEndsTheStream) {
  // The abort is the input line right behind the request. How many pieces come out before it takes
  // effect is left unchecked.
  const auto run =
      generate({{"prompt", "a"}, {"model", "toval"}, {"requestId", "a-1"}}, R"({"cmd":"ai_abort"})"
                                                                            "\n");
  ASSERT_EQ(run.status, 0) << run.errors;
  const auto s = stream_of(run.lines, "a-1");
  ASSERT_EQ(s.ends.size(), 2u);
  EXPECT_EQ(s.ends[0]["payload"],
            (Json{{"done", true}, {"cancelled", true}, {"device", "cpu"}, {"requestId", "a-1"}}));
  // Unlike the closing token, the stream-done of an aborted reply carries cancelled without done.
  EXPECT_EQ(s.ends[1]["payload"],
            (Json{{"cancelled", true}, {"device", "cpu"}, {"requestId", "a-1"}}));
}

// This data folder has no model files and its settings disable oskel, so the three requests end in
// three ways: a blank prompt, a disabled model and missing weights. The last one names no model
// and is answered about Toval.
TEST(GenerationHostEarly, RefusalsWithoutAThread) {
  test::TempDir dir("kestry-generation-early");
  const auto data = dir.path() / "data";
  fs::create_directories(data / "kestry");
  std::ofstream(data / "kestry" / "kestry-config.json") << R"({"enabledModels": {"oskel": false}})";
  const auto run =
      test::run_host(R"({"cmd":"ai_generate","args":{"payload":{"prompt":" ","requestId":"e"}}})"
                     "\n"
                     R"({"cmd":"ai_generate","args":{"payload":{"prompt":"hi","model":"oskel"}}})"
                     "\n"
                     R"({"cmd":"ai_generate","args":{"payload":{"prompt":"hi"}}})"
                     "\n",
                     data);
  ASSERT_EQ(run.status, 0) << run.errors;
  std::vector<Json> events;
  for (const auto& line : run.lines) {
    if (line.contains("event")) events.push_back(line["payload"]);
  }
  const std::string missing =
      "Toval (4B) model weights are not installed. Download Toval (4B) in Settings > Network & "
      "AI to enable local generation.";
  // Each request yields two events in order. The blank prompt ends with done in both, as a reply
  // with nothing in it, while a refusal has done only in the first and the bare error in the
  // second. Requests sent without an id get no requestId key.
  EXPECT_EQ(
      Json(events),
      Json::array({{{"done", true}, {"requestId", "e"}},
                   {{"done", true}, {"requestId", "e"}},
                   {{"done", true}, {"error", "Model 'oskel' is disabled in workspace settings."}},
                   {{"error", "Model 'oskel' is disabled in workspace settings."}},
                   {{"done", true}, {"error", missing}},
                   {{"error", missing}}}));
}

}  // namespace
}  // namespace kestry
