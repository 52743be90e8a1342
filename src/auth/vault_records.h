// The records that cross the command boundary beside `SecurityStatus` (auth/security_status.h):
// the set-up and settings payloads the front end sends, and the answer of the first step of a
// two-step unlock.
//
// Payloads are read leniently as to keys (unknown keys skipped, null means absent) and strictly
// as to types; nothing is validated while reading: the commands apply their own rules.
//
// Thread-safety: plain values.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/json.h"
#include "common/json_record.h"

namespace kestry::auth {

struct SetupVaultPayload {
  std::string auth_mode;
  std::vector<std::string> auth_types;
  std::optional<std::string> master_password;
  std::optional<bool> lock_on_launch;
  std::optional<std::uint32_t> auto_lock_minutes;
  static const json::RecordReader<SetupVaultPayload>& json_reader();
};

struct UpdateSecuritySettingsPayload {
  std::optional<std::string> auth_mode;
  std::optional<std::vector<std::string>> auth_types;
  std::optional<bool> lock_on_launch;
  std::optional<std::uint32_t> auto_lock_minutes;
  static const json::RecordReader<UpdateSecuritySettingsPayload>& json_reader();
};

struct StepVerificationResult {
  bool success = false;
  std::optional<std::string> step_token;
};

Json to_json(const StepVerificationResult& result);

}  // namespace kestry::auth
