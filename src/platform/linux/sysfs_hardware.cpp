/*
 * Collects facts about the machine from the proc and sys trees, the pci.ids list, sysconf and the
 * processor's feature flags. Small readers turn files into text and numbers and give nothing when
 * one is missing or malformed, so a failed source leaves its own fact empty or zero and does not
 * stop the others. The parsers take their text or root folders as parameters, and
 * SysfsHardware::read joins them using its configured roots.
 */
#include "platform/linux/sysfs_hardware.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <system_error>
#include <utility>

#include "common/unicode.h"

namespace kestry::platform {
namespace {

namespace fs = std::filesystem;

std::optional<std::string> read_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::optional<uint64_t> parse_number(std::string_view text, int base = 10) {
  // from_chars does not accept a "0x" prefix, so "0x0300" has to become "0300" first.
  if (base == 16 && text.starts_with("0x")) text.remove_prefix(2);
  uint64_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  // Text after the digits is tolerated, so "12 kB" gives 12; no digits at all, or a value beyond
  // 64 bits, gives nothing.
  if (ec != std::errc() || end == text.data()) return std::nullopt;
  return value;
}

std::optional<uint64_t> read_number(const fs::path& path, int base = 10) {
  auto text = read_text(path);
  if (!text) return std::nullopt;
  return parse_number(trim_unicode(*text), base);
}

// "cpu12" and "card0" but not "cpufreq" or "card0-HDMI-A-1".
bool is_numbered(const std::string& name, std::string_view prefix) {
  if (!name.starts_with(prefix) || name.size() == prefix.size()) return false;
  return std::all_of(name.begin() + prefix.size(), name.end(),
                     [](unsigned char c) { return std::isdigit(c) != 0; });
}

std::vector<fs::path> numbered_entries(const fs::path& dir, std::string_view prefix) {
  std::vector<std::pair<uint64_t, fs::path>> found;
  std::error_code ec;
  // A folder that cannot be opened sets ec, which ends the loop before it starts and gives an
  // empty list.
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const auto name = it->path().filename().string();
    if (!is_numbered(name, prefix)) continue;
    found.emplace_back(parse_number(std::string_view(name).substr(prefix.size())).value_or(0),
                       it->path());
  }
  // Sorting by the number puts "cpu2" before "cpu10", which sorting by name would not.
  std::sort(found.begin(), found.end());
  std::vector<fs::path> paths;
  for (auto& [number, path] : found) paths.push_back(std::move(path));
  return paths;
}

// The vendor and device names of one PCI id pair, from pci.ids: vendor lines start in the first
// column, their devices follow indented by one tab.
std::optional<std::string> pci_name(const fs::path& pci_ids, uint64_t vendor, uint64_t device) {
  std::ifstream in(pci_ids);
  if (!in) return std::nullopt;
  std::string vendor_name;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    if (line[0] != '\t') {
      if (!vendor_name.empty()) return vendor_name;  // the vendor's devices have ended
      // The id takes the first four columns and the name follows after blanks, as in "abcd  Some
      // Vendor". An id that does not parse compares unequal to every vendor.
      if (line.size() > 6 && parse_number(std::string_view(line).substr(0, 4), 16) == vendor) {
        vendor_name = trim_unicode(std::string_view(line).substr(4));
      }
      continue;
    }
    // Device lines count only once the vendor has been found. A second tab marks a subsystem line,
    // which belongs to the device above it and is passed over.
    if (vendor_name.empty() || line.size() < 7 || line[1] == '\t') continue;
    if (parse_number(std::string_view(line).substr(1, 4), 16) == device) {
      return vendor_name + " " + trim_unicode(std::string_view(line).substr(5));
    }
  }
  // The vendor was the last in the list and the device is not in it, so the vendor's name alone
  // has to do.
  if (!vendor_name.empty()) return vendor_name;
  return std::nullopt;
}

// Display drivers with no graphics hardware behind them.
bool is_software_adapter(const std::string& driver, uint64_t vendor) {
  static const std::set<std::string> software = {"simple-framebuffer", "simpledrm", "efifb",
                                                 "vesafb", "vkms"};
  // The driver name is empty when its link could not be read; the vendor test still works then.
  return vendor == 0x1af4 || driver.starts_with("virtio") || software.contains(driver);
}

}  // namespace

std::optional<MemoryStatus> parse_meminfo(const std::string& text) {
  std::optional<uint64_t> total;
  std::optional<uint64_t> available;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    const auto colon = line.find(':');
    if (colon == std::string::npos) continue;
    const auto key = std::string_view(line).substr(0, colon);
    auto field = trim_unicode(std::string_view(line).substr(colon + 1));
    if (field.ends_with(" kB")) field.resize(field.size() - 3);
    const auto kib = parse_number(field);
    if (!kib) continue;
    // The figures are in KiB: "MemTotal: 16384 kB" becomes 16777216 bytes.
    if (key == "MemTotal") total = *kib * 1024;
    if (key == "MemAvailable") available = *kib * 1024;
  }
  // Both figures are required; one alone gives no result.
  if (!total || !available) return std::nullopt;
  return MemoryStatus{*total, *available};
}

std::optional<std::string> first_model_name(const std::string& cpuinfo) {
  std::istringstream lines(cpuinfo);
  for (std::string line; std::getline(lines, line);) {
    const auto colon = line.find(':');
    if (colon == std::string::npos) continue;
    if (trim_unicode(std::string_view(line).substr(0, colon)) != "model name") continue;
    auto name = trim_unicode(std::string_view(line).substr(colon + 1));
    // An empty model name is skipped and the search goes on to the next processor's entry.
    if (!name.empty()) return name;
  }
  return std::nullopt;
}

std::optional<uint64_t> count_physical_cores(const fs::path& sys) {
  // Core ids repeat between packages and hardware threads share one, so the distinct pairs are
  // counted. Two packages with cores 0 and 1 and two threads per core list 8 processors but 4
  // pairs.
  std::set<std::pair<uint64_t, uint64_t>> cores;
  for (const auto& cpu : numbered_entries(sys / "devices/system/cpu", "cpu")) {
    const auto package = read_number(cpu / "topology/physical_package_id");
    const auto core = read_number(cpu / "topology/core_id");
    // A processor whose ids are missing or negative is left out, since the number parser takes no
    // minus sign.
    if (package && core) cores.emplace(*package, *core);
  }
  // No usable topology means the count is unknown, which is not reported as zero.
  if (cores.empty()) return std::nullopt;
  return cores.size();
}

std::vector<GraphicsAdapter> read_drm_adapters(const fs::path& sys, const fs::path& pci_ids) {
  std::vector<GraphicsAdapter> adapters;
  for (const auto& card : numbered_entries(sys / "class/drm", "card")) {
    const auto device = card / "device";
    const auto pci_class = read_number(device / "class", 16);
    // The top byte of the 24-bit PCI class is the base class, and 0x03 is display: 0x030200 passes
    // and 0x040300 does not. A card without a class file is skipped too.
    if (!pci_class || (*pci_class >> 16) != 0x03) continue;
    std::error_code ec;
    // The link's target ends in the driver's name. If it cannot be read, the path and so the name
    // are empty.
    const auto driver = fs::read_symlink(device / "driver", ec).filename().string();
    const auto vendor = read_number(device / "vendor", 16).value_or(0);
    const auto product = read_number(device / "device", 16).value_or(0);
    if (is_software_adapter(driver, vendor)) continue;
    auto name = pci_name(pci_ids, vendor, product);
    if (!name) {
      char ids[32];
      // Ids are padded to four digits, so 0x10 and 0xab give "[0010:00ab]".
      std::snprintf(ids, sizeof ids, "[%04llx:%04llx]", static_cast<unsigned long long>(vendor),
                    static_cast<unsigned long long>(product));
      name = (driver.empty() ? std::string("Graphics adapter") : driver) + " " + ids;
    }
    const auto vram = read_number(device / "mem_info_vram_total").value_or(0);
    // Bytes become MiB: 8589934592 gives 8192. A driver that offers no such file leaves 0.
    adapters.push_back({trim_unicode(*name), vram / 1048576});
  }
  return adapters;
}

HardwareFacts SysfsHardware::read() {
  HardwareFacts facts;
  if (auto meminfo = read_text(roots_.proc / "meminfo")) {
    if (auto memory = parse_meminfo(*meminfo)) {
      facts.total_ram_bytes = memory->total_bytes;
      facts.available_ram_bytes = memory->available_bytes;
    }
  }
  const long online = ::sysconf(_SC_NPROCESSORS_ONLN);
  // sysconf answers -1 on failure, which must not be cast into a huge unsigned count.
  facts.logical_cores = online > 0 ? static_cast<uint64_t>(online) : 0;
  facts.physical_cores = count_physical_cores(roots_.sys);
  if (auto cpuinfo = read_text(roots_.proc / "cpuinfo"))
    facts.cpu_brand = first_model_name(*cpuinfo);
  facts.adapters = read_drm_adapters(roots_.sys, roots_.pci_ids);
  __builtin_cpu_init();
  // The values are matched by position, so their order must follow the fields of the simd member.
  facts.simd = {__builtin_cpu_supports("avx512f") != 0, __builtin_cpu_supports("avx2") != 0,
                __builtin_cpu_supports("fma") != 0, __builtin_cpu_supports("sse4.2") != 0};
  return facts;
}

}  // namespace kestry::platform
