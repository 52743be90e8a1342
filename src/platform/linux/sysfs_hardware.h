// The hardware facts of a Linux machine, read from /proc and /sys:
//   memory      "MemTotal" and "MemAvailable" of /proc/meminfo (kB)
//   processors  the online count (sysconf); the distinct (physical_package_id, core_id) pairs
//               under /sys/devices/system/cpu/cpuN/topology; the first "model name" of
//               /proc/cpuinfo
//   graphics    /sys/class/drm/cardN whose device/class is 0x03xxxx (display controllers),
//               named from pci.ids by vendor and device (else "<driver> [vvvv:dddd]"); video
//               memory from amdgpu's mem_info_vram_total, else 0. The virtual adapters
//               (virtio, simple-framebuffer and the like, drivers without hardware) are
//               software and left out
//   vector sets __builtin_cpu_supports
// The folder roots are parameters so that tests read fixture trees.
//
// Thread-safety: `read` touches only the file system; any thread.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/hardware.h"

namespace kestry::platform {

struct HardwareRoots {
  std::filesystem::path proc = "/proc";
  std::filesystem::path sys = "/sys";
  std::filesystem::path pci_ids = "/usr/share/misc/pci.ids";
};

// Total and available bytes of a meminfo text; nothing when either line is missing.
struct MemoryStatus {
  uint64_t total_bytes = 0;
  uint64_t available_bytes = 0;
};
std::optional<MemoryStatus> parse_meminfo(const std::string& text);

// The value of the first "model name" line of a cpuinfo text, trimmed.
std::optional<std::string> first_model_name(const std::string& cpuinfo);

// Distinct package and core pairs under `<sys>/devices/system/cpu`; nothing when none is read.
std::optional<uint64_t> count_physical_cores(const std::filesystem::path& sys);

// The hardware display adapters under `<sys>/class/drm`, by card number.
std::vector<GraphicsAdapter> read_drm_adapters(const std::filesystem::path& sys,
                                               const std::filesystem::path& pci_ids);

class SysfsHardware final : public HardwareProbe {
 public:
  explicit SysfsHardware(HardwareRoots roots = {}) : roots_(std::move(roots)) {}
  HardwareFacts read() override;

 private:
  HardwareRoots roots_;
};

}  // namespace kestry::platform
