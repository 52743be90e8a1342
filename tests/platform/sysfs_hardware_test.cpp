/*
 * Lays out small copies of the sysfs and procfs trees in temporary folders and checks the hardware
 * facts read from them: physical cores, display adapters, memory and processor name. The readers
 * take their root folders as arguments, so the results don't depend on the machine running the
 * tests. The last test runs SysfsHardware over a nearly empty tree to show that one missing source
 * leaves the others intact.
 */
#include "platform/linux/sysfs_hardware.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/file_text.h"
#include "support/temp_dir.h"

namespace kestry::platform {
namespace {

namespace fs = std::filesystem;

// Creates the parent folders first, so a test can name a deep path directly.
void write(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  test::write_file_text(path, text);
}

// A card as the kernel lists it: class, ids, a driver link, and amdgpu's memory figure.
void add_card(const fs::path& sys, int number, const std::string& pci_class,
              const std::string& vendor, const std::string& device, const std::string& driver,
              const std::string& vram = "") {
  const auto card = sys / "class/drm" / ("card" + std::to_string(number)) / "device";
  write(card / "class", pci_class + "\n");
  write(card / "vendor", vendor + "\n");
  write(card / "device", device + "\n");
  // The target does not exist and need not: a symlink can dangle, and its last component still
  // carries the driver's name. The writes above have already made the folder it goes in.
  fs::create_symlink("../../../bus/pci/drivers/" + driver, card / "driver");
  // Without a figure no file is made, which the reader must report as 0 and not as a failure.
  if (!vram.empty()) write(card / "mem_info_vram_total", vram + "\n");
  // Connector entries sit beside the cards and are not adapters.
  write(sys / "class/drm" / ("card" + std::to_string(number) + "-HDMI-A-1") / "status",
        "connected");
}

// Indentation carries the meaning: vendors have no tab, devices one, subsystems two. The subsystem
// line begins with 1002 like the vendor line and must not be taken for it.
constexpr const char* kPciIds =
    "# pci.ids excerpt\n"
    "1002  Advanced Micro Devices, Inc. [AMD/ATI]\n"
    "\t73bf  Navi 21 [Radeon RX 6800/6800 XT / 6900 XT]\n"
    "\t\t1002 0e3a  Radeon RX 6900 XT\n"
    "8086  Intel Corporation\n"
    "\t4680  AlderLake-S GT1\n"
    "\t46a6  Alder Lake-P GT2 [Iris Xe Graphics]\n"
    "1af4  Red Hat, Inc.\n"
    "\t1050  Virtio 1.0 GPU\n";

TEST(SysfsHardware, SmtCoresCountedOncePerCore) {
  test::TempDir root;
  // Eight logical processors, two threads on each of four cores in one package.
  for (int cpu = 0; cpu < 8; ++cpu) {
    const auto topology =
        root.path() / "devices/system/cpu" / ("cpu" + std::to_string(cpu)) / "topology";
    write(topology / "physical_package_id", "0\n");
    // Processors 0 and 4 share core 0, 1 and 5 share core 1, and so on.
    write(topology / "core_id", std::to_string(cpu % 4) + "\n");
  }
  // This folder's name also starts with "cpu" but it is no processor, so it must not be counted.
  write(root.path() / "devices/system/cpu/cpufreq/boost", "1\n");
  EXPECT_EQ(count_physical_cores(root.path()), 4u);
  // The same core numbers in a second package are other cores.
  for (int cpu = 8; cpu < 12; ++cpu) {
    const auto topology =
        root.path() / "devices/system/cpu" / ("cpu" + std::to_string(cpu)) / "topology";
    write(topology / "physical_package_id", "1\n");
    write(topology / "core_id", std::to_string(cpu % 4) + "\n");
  }
  // Cores are told apart by package and core number together: 4 in package 0 and 4 in package 1,
  // where each core has a single thread.
  EXPECT_EQ(count_physical_cores(root.path()), 8u);
  test::TempDir empty;
  // No topology gives no value instead of a count of 0.
  EXPECT_EQ(count_physical_cores(empty.path()), std::nullopt);
}

TEST(SysfsHardware, DisplayAdaptersNamedFromPciIds) {
  test::TempDir root;
  const auto sys = root.path() / "sys";
  const auto ids = root.path() / "pci.ids";
  write(ids, kPciIds);
  add_card(sys, 0, "0x030000", "0x8086", "0x46a6", "i915");
  add_card(sys, 1, "0x030000", "0x1002", "0x73bf", "amdgpu", "17163091968");
  add_card(sys, 2, "0x038000", "0x10de", "0x2684", "nvidia");      // not in this pci.ids
  // The excerpt names this device and its class is a display's, so it must be left out for its
  // driver or ids, not for want of a name.
  add_card(sys, 3, "0x030000", "0x1af4", "0x1050", "virtio-pci");  // software
  add_card(sys, 4, "0x0c0330", "0x8086", "0x7ae0", "xhci_hcd");    // not a display
  // simple-framebuffer: a platform device without PCI class, ids or memory.
  write(sys / "class/drm/card5/device/modalias", "of:Nframebuffer\n");
  fs::create_symlink("../../../bus/platform/drivers/simple-framebuffer",
                     sys / "class/drm/card5/device/driver");
  // Has a display's PCI class, unlike card5, so the class alone can't keep it out.
  add_card(sys, 6, "0x030000", "0x0000", "0x0000", "simple-framebuffer");

  const auto adapters = read_drm_adapters(sys, ids);
  // Of the seven cards, 0, 1 and 2 remain, in that order.
  ASSERT_EQ(adapters.size(), 3u);
  EXPECT_EQ(adapters[0].name, "Intel Corporation Alder Lake-P GT2 [Iris Xe Graphics]");
  EXPECT_EQ(adapters[0].vram_mb, 0u);
  EXPECT_EQ(adapters[1].name,
            "Advanced Micro Devices, Inc. [AMD/ATI] Navi 21 [Radeon RX 6800/6800 XT / 6900 XT]");
  // 17163091968 bytes divided by 1048576 is 16368.
  EXPECT_EQ(adapters[1].vram_mb, 16368u);
  // An id absent from pci.ids falls back to the driver's name and the bare ids without their 0x.
  EXPECT_EQ(adapters[2].name, "nvidia [10de:2684]");
}

TEST(SysfsHardware, MeminfoAndCpuinfo) {
  // Without MemAvailable there is no result at all, not even the total.
  EXPECT_EQ(parse_meminfo("MemTotal:       32768000 kB\nMemFree:         1000 kB\n"), std::nullopt);
  const auto memory = parse_meminfo(
      "MemTotal:       16303468 kB\nMemFree:         9624820 kB\nMemAvailable:   12930480 kB\n");
  ASSERT_TRUE(memory);
  // The kernel's kB are units of 1024 bytes.
  EXPECT_EQ(memory->total_bytes, 16303468ull * 1024);
  EXPECT_EQ(memory->available_bytes, 12930480ull * 1024);
  // The first processor's name is taken and its trailing spaces are cut.
  EXPECT_EQ(first_model_name("processor\t: 0\nvendor_id\t: AuthenticAMD\nmodel name\t: AMD Ryzen 7 "
                             "5800X 8-Core Processor  \nprocessor\t: 1\nmodel name\t: Other\n"),
            "AMD Ryzen 7 5800X 8-Core Processor");
  EXPECT_EQ(first_model_name("processor\t: 0\nHardware\t: BCM2835\n"), std::nullopt);

  test::TempDir root;
  write(root.path() / "proc/meminfo", "MemTotal: 2048 kB\nMemAvailable: 1024 kB\n");
  // The third path is the pci.ids file, which does not exist here, and neither does the sys
  // folder.
  const auto facts =
      SysfsHardware({root.path() / "proc", root.path() / "sys", root.path() / "none"}).read();
  EXPECT_EQ(facts.total_ram_bytes, 2048u * 1024);
  EXPECT_EQ(facts.available_ram_bytes, 1024u * 1024);
  EXPECT_EQ(facts.physical_cores, std::nullopt);
  EXPECT_EQ(facts.cpu_brand, std::nullopt);
  EXPECT_TRUE(facts.adapters.empty());
}

}  // namespace
}  // namespace kestry::platform
