/*
 * Checks that a configured device id is used without its surrounding blanks, and that a missing or
 * blank one is replaced by a generated id which is saved and then stays the same.
 */
#include "sync/device_id.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "config/config_store.h"

namespace kestry::sync {
namespace {

void configure(std::optional<std::string> id) {
  ASSERT_TRUE(config::update_app_config([&](config::AppConfig& c) { c.device_id = id; }));
  // Drops the remembered id, so that the next call reads the configuration again.
  forget_device_id_for_tests();
}

TEST(DeviceId, AConfiguredIdIsUsedTrimmedAndTheFileKeepsItsText) {
  configure("  dev_configured \t");
  EXPECT_EQ(get_or_create_device_id(), "dev_configured");
  EXPECT_EQ(config::app_config_snapshot()->device_id, "  dev_configured \t");
}

TEST(DeviceId, AMissingOrBlankIdIsMadeOnceAndSaved) {
  for (const std::optional<std::string>& start :
       {std::optional<std::string>(), std::optional<std::string>(" \n")}) {
    configure(start);
    const std::string id = get_or_create_device_id();
    // Four characters of "dev_" and twelve lower-case hex digits.
    ASSERT_EQ(id.size(), 16u);
    EXPECT_TRUE(id.starts_with("dev_"));
    EXPECT_EQ(id.find_first_not_of("0123456789abcdef", 4), std::string::npos) << id;
    EXPECT_EQ(get_or_create_device_id(), id);
    EXPECT_EQ(config::app_config_snapshot()->device_id, id);
  }
}

}  // namespace
}  // namespace kestry::sync
