#include "platform/fake/fake_platform.h"

#include <cstdint>
#include <optional>

namespace kestry::platform::fake {
namespace {

Result<std::optional<std::string>> path_or_null(const std::string& key, const Json& value) {
  if (value.is_null()) return std::optional<std::string>();
  if (value.is_string()) return std::optional<std::string>(value.get<std::string>());
  return fail("Fake setting `" + key + "` must be a text or null");
}

}  // namespace

Status FakePlatform::apply_script(const Json& script) {
  if (!script.is_object()) return fail("A fake script must be a JSON object");
  for (const auto& [key, value] : script.items()) {
    if (key == "folderDialog" || key == "fileDialog") {
      auto path = path_or_null(key, value);
      if (!path) return path.error();
      if (key == "folderDialog") {
        dialogs.push_folder_answer(std::move(*path));
      } else {
        dialogs.push_file_answer(std::move(*path));
      }
    } else if (key == "systemTheme") {
      // The portal's "color-scheme": 1 prefers dark, 2 prefers light.
      if (value == "light") {
        theme.portal = 2;
      } else if (value == "dark") {
        theme.portal = 1;
      } else {
        return fail("Fake setting `systemTheme` must be \"light\" or \"dark\"");
      }
    } else if (key == "biometricsAvailable") {
      if (!value.is_boolean()) return fail("Fake setting `biometricsAvailable` must be a boolean");
      biometrics.set_available(value.get<bool>());
    } else if (key == "clockOffsetMs") {
      if (!value.is_number_integer() ||
          (value.is_number_unsigned() && value.get<uint64_t>() > INT64_MAX)) {
        return fail("Fake setting `clockOffsetMs` must be an integer");
      }
      clock.set_offset_ms(value.get<int64_t>());
    } else {
      return fail("Unknown fake setting `" + key + "`");
    }
  }
  return {};
}

}  // namespace kestry::platform::fake
