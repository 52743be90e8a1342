#include "platform/web_painting.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "support/temp_dir.h"

namespace kestry::platform {
namespace {

namespace fs = std::filesystem;

// The variable as the test found it, put back afterwards: the rest of the suite may read it.
class PaintingVariable {
 public:
  PaintingVariable() {
    if (const char* value = std::getenv(kCpuPaintingVariable)) saved_ = value;
    ::unsetenv(kCpuPaintingVariable);
  }
  ~PaintingVariable() {
    if (saved_) ::setenv(kCpuPaintingVariable, saved_->c_str(), 1);
    else ::unsetenv(kCpuPaintingVariable);
  }
  static std::string value() {
    const char* value = std::getenv(kCpuPaintingVariable);
    return value ? value : "(unset)";
  }

 private:
  std::optional<std::string> saved_;
};

TEST(WebPainting, TheCpuPaintsOnlyWithoutARenderNodeAndAChoiceMadeIsKept) {
  test::TempDir dir;
  const fs::path none = dir.path() / "missing";
  const fs::path card_only = dir.path() / "card";
  const fs::path render = dir.path() / "render";
  fs::create_directories(card_only);
  fs::create_directories(render);
  std::ofstream(card_only / "card0").put('\n');
  std::ofstream(render / "card0").put('\n');
  std::ofstream(render / "renderD128").put('\n');

  struct Case {
    const fs::path& devices;
    const char* before;
    const char* after;
  };
  const Case cases[] = {
      {none, nullptr, "1"},          // no device folder at all (a virtual display)
      {card_only, nullptr, "1"},     // a display device without a render node
      {render, nullptr, "(unset)"},  // a GPU: WebKit's own choice
      {none, "0", "0"},              // the user's choice stands either way
      {render, "1", "1"},
  };
  for (const auto& c : cases) {
    PaintingVariable variable;
    if (c.before) ::setenv(kCpuPaintingVariable, c.before, 1);
    choose_web_painting(c.devices);
    EXPECT_EQ(PaintingVariable::value(), c.after) << c.devices;
  }
  EXPECT_TRUE(has_render_node(render));
  EXPECT_FALSE(has_render_node(none));
}

}  // namespace
}  // namespace kestry::platform
