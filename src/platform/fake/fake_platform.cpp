/*
 * Reads a JSON script and passes each setting on to the fake it steers. apply_script checks one
 * key at a time and changes its fake at once, so when a later key fails, the settings before it
 * stay in force. The hardware object is first read into ScriptedMachine, whose fields mirror the
 * JSON, and then turned into HardwareFacts.
 */
#include "platform/fake/fake_platform.h"

#include <cstdint>
#include <optional>
#include <vector>

#include "common/json_record.h"

namespace kestry::platform::fake {
namespace {

// The result has two layers: a value of the wrong type is an error in the outer Result, while null
// is a success holding an empty optional.
Result<std::optional<std::string>> path_or_null(const std::string& key, const Json& value) {
  if (value.is_null()) return std::optional<std::string>();
  if (value.is_string()) return std::optional<std::string>(value.get<std::string>());
  return fail("Fake setting `" + key + "` must be a text or null");
}

// One entry of the adapters list; an entry without a name makes the whole hardware setting fail.
struct ScriptedAdapter {
  std::string name;
  std::optional<uint64_t> vram_mb;
  static const json::RecordReader<ScriptedAdapter>& json_reader() {
    // Built on the first call and shared by later ones; the language makes this initialisation
    // thread-safe.
    static const auto reader = json::RecordReader<ScriptedAdapter>("ScriptedAdapter")
                                   .required("name", &ScriptedAdapter::name)
                                   .optional("vramMb", &ScriptedAdapter::vram_mb);
    return reader;
  }
};

// Every field is optional, so a missing key reaches hardware_of as an empty value and the default
// is chosen there.
struct ScriptedMachine {
  std::optional<uint64_t> total_ram_bytes;
  std::optional<uint64_t> available_ram_bytes;
  std::optional<uint64_t> logical_cores;
  std::optional<uint64_t> physical_cores;
  std::optional<std::string> cpu_brand;
  std::optional<std::vector<ScriptedAdapter>> adapters;
  std::optional<std::vector<std::string>> simd;
  static const json::RecordReader<ScriptedMachine>& json_reader() {
    using M = ScriptedMachine;
    static const auto reader = json::RecordReader<M>("ScriptedMachine")
                                   .optional("totalRamBytes", &M::total_ram_bytes)
                                   .optional("availableRamBytes", &M::available_ram_bytes)
                                   .optional("logicalCores", &M::logical_cores)
                                   .optional("physicalCores", &M::physical_cores)
                                   .optional("cpuBrand", &M::cpu_brand)
                                   .optional("adapters", &M::adapters)
                                   .optional("simd", &M::simd);
    return reader;
  }
};

Result<HardwareFacts> hardware_of(const Json& value) {
  auto machine = json::read_value<ScriptedMachine>(value);
  if (!machine) return fail("Fake setting `hardware`: " + machine.message());
  HardwareFacts facts;
  // Missing numbers become 0, while physical_cores and cpu_brand are passed on as they are and
  // stay empty when not given. An empty object thus gives 0 bytes of RAM and 0 logical cores.
  facts.total_ram_bytes = machine->total_ram_bytes.value_or(0);
  facts.available_ram_bytes = machine->available_ram_bytes.value_or(0);
  facts.logical_cores = machine->logical_cores.value_or(0);
  facts.physical_cores = machine->physical_cores;
  facts.cpu_brand = machine->cpu_brand;
  for (const auto& adapter : machine->adapters.value_or(std::vector<ScriptedAdapter>{})) {
    facts.adapters.push_back({adapter.name, adapter.vram_mb.value_or(0)});
  }
  // Names must match exactly, case included, so "avx2" is an error. No name implies another:
  // "AVX2" alone leaves fma untouched.
  for (const auto& set : machine->simd.value_or(std::vector<std::string>{})) {
    if (set == "AVX-512") facts.simd.avx512f = true;
    else if (set == "AVX2") facts.simd.avx2 = true;
    else if (set == "FMA") facts.simd.fma = true;
    else if (set == "SSE4.2") facts.simd.sse42 = true;
    else return fail("Fake setting `hardware`: unknown instruction set \"" + set + "\"");
  }
  return facts;
}

}  // namespace

Status FakePlatform::apply_script(const Json& script) {
  if (!script.is_object()) return fail("A fake script must be a JSON object");
  for (const auto& [key, value] : script.items()) {
    if (key == "folderDialog" || key == "fileDialog") {
      auto path = path_or_null(key, value);
      // Tests the outer Result only; a null answer passes and is pushed like a path.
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
      // An unsigned value above INT64_MAX would not survive the conversion to int64_t below, so
      // 9223372036854775807 is accepted and 9223372036854775808 refused. A fraction such as 1.5
      // fails the integer test.
      if (!value.is_number_integer() ||
          (value.is_number_unsigned() && value.get<uint64_t>() > INT64_MAX)) {
        return fail("Fake setting `clockOffsetMs` must be an integer");
      }
      clock.set_offset_ms(value.get<int64_t>());
    } else if (key == "hardware") {
      // The object is converted in full before set is called, so a bad one leaves the hardware
      // fake as it was.
      auto facts = hardware_of(value);
      if (!facts) return facts.error();
      hardware.set(std::move(*facts));
    } else if (key == "installerFailure") {
      if (value.is_null()) {
        installer.set_failure(std::nullopt);
      } else if (value.is_string()) {
        installer.set_failure(value.get<std::string>());
      } else {
        return fail("Fake setting `installerFailure` must be a text or null");
      }
    } else {
      // A misspelt key ends the script here instead of being skipped.
      return fail("Unknown fake setting `" + key + "`");
    }
  }
  return {};
}

}  // namespace kestry::platform::fake
