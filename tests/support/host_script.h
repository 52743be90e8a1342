// A script for the headless host: commands with ids, fake lines between them, and the host's
// lines sorted back to the commands.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/json.h"
#include "support/invoke_host.h"

namespace kestry::test {

// Commands with ids, and the host's lines sorted back to them.
class HostScript {
 public:
  int cmd(const std::string& name, Json args = Json::object()) {
    const int id = next_++;
    text_ += dump_json(Json{{"cmd", name}, {"args", std::move(args)}, {"id", id}}) + "\n";
    return id;
  }
  // A line that scripts the fakes (platform/fake/fake_platform.h).
  void fake(Json settings) { text_ += dump_json(Json{{"fake", std::move(settings)}}) + "\n"; }
  void run(const std::filesystem::path& data_dir) {
    result_ = run_host(text_, data_dir);
    EXPECT_EQ(result_.status, 0) << result_.errors;
  }
  // The answer line of a command.
  const Json& answer(int id) const {
    for (const Json& line : result_.lines)
      if (line.contains("id") && line["id"] == id) return line;
    static const Json none;
    ADD_FAILURE() << "no answer for " << id;
    return none;
  }
  Json value(int id) const {
    const Json& line = answer(id);
    EXPECT_EQ(line.value("ok", false), true) << dump_json(line);
    return line.value("value", Json());
  }
  std::string error(int id) const { return answer(id).value("error", std::string("<ok>")); }
  // The lines before the answer of `id` that are events, since the previous answer.
  std::vector<Json> events_before(int id) const {
    std::vector<Json> events;
    for (const Json& line : result_.lines) {
      if (line.contains("event")) events.push_back(line);
      else if (line.contains("id") && line["id"] == id) return events;
      else events.clear();
    }
    return {};
  }
  const HostRun& result() const { return result_; }

 private:
  std::string text_;
  int next_ = 1;
  HostRun result_;
};

}  // namespace kestry::test
