// Two installations as two users would have them: each its own data folder, its own copy of
// the workspace folder and a long-lived host, the two copies kept in step by two Syncthing
// instances on loopback that carry the whole folder, database and sidecars included. Both edit
// at once (a note each and one note together), take the other's changes in through the watcher
// and the sync command, and end with the same pages and sound databases.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "common/json.h"
#include "db/connection.h"
#include "db/query.h"
#include "support/live_host.h"
#include "support/syncthing_peer.h"
#include "support/temp_dir.h"

namespace kestry {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr const char* kFolderId = "kestry-workspace";

bool wait_until(std::chrono::seconds limit, const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    if (done()) return true;
    std::this_thread::sleep_for(250ms);
  }
  return done();
}

// The inode numbers of the sockets a process holds.
std::set<std::string> socket_inodes(pid_t pid) {
  std::set<std::string> inodes;
  std::error_code ec;
  for (const auto& fd : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec)) {
    const std::string target = fs::read_symlink(fd.path(), ec).string();
    if (target.starts_with("socket:[")) inodes.insert(target.substr(8, target.size() - 9));
  }
  return inodes;
}

// "127.0.0.1", "0.0.0.0" or another address of a /proc/net table's "address:port" field.
std::string address_of(const std::string& field) {
  const std::string hex = field.substr(0, field.find(':'));
  if (hex == "0100007F" || hex == "0000000000000000FFFF00000100007F") return "127.0.0.1";
  if (hex.find_first_not_of('0') == std::string::npos) return "0.0.0.0";
  return hex;
}

// Every IP socket of the process with its local and remote address, as `ss -tunp` shows them.
std::vector<std::string> ip_sockets_off_loopback(pid_t pid) {
  const auto inodes = socket_inodes(pid);
  std::vector<std::string> off;
  for (const char* table : {"tcp", "tcp6", "udp", "udp6"}) {
    std::ifstream lines(std::string("/proc/net/") + table);
    std::string line;
    std::getline(lines, line);  // the heading
    while (std::getline(lines, line)) {
      std::istringstream fields(line);
      std::string slot, local, remote, state, queues, timer, retransmits, uid, timeout, inode;
      fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid >>
          timeout >> inode;
      if (!inodes.count(inode)) continue;
      const std::string from = address_of(local), to = address_of(remote);
      // A listener has no remote end; anything else must be loopback at both ends.
      if (from != "127.0.0.1" || (to != "127.0.0.1" && to != "0.0.0.0")) {
        off.push_back(std::string(table) + " " + local + " -> " + remote);
      }
    }
  }
  return off;
}

// Both instances have scanned what is on disk and hold what the other has.
bool in_step(test::SyncthingPeer& a, test::SyncthingPeer& b) {
  for (auto* self : {&a, &b}) {
    auto* peer = self == &a ? &b : &a;
    const std::string folder = std::string("folder=") + kFolderId;
    auto status = self->get("/rest/db/status?" + folder);
    auto completion =
        self->get("/rest/db/completion?" + folder + "&device=" + peer->setup().device_id);
    if (!status || !completion) return false;
    if (status->value("state", "") != "idle" || status->value("needTotalItems", 1) != 0 ||
        status->value("pullErrors", 0) != 0 ||
        status->value("localFiles", -1) != status->value("globalFiles", -2) ||
        status->value("localBytes", -1) != status->value("globalBytes", -2)) {
      return false;
    }
    if (completion->value("completion", 0.0) < 100.0 || completion->value("needItems", 1) != 0)
      return false;
  }
  return true;
}

// Scans both copies now (the watcher would, a second later) and waits until they are in step
// twice over, a scan apart, so a change that landed during the first check is taken too.
bool bring_in_step(test::SyncthingPeer& a, test::SyncthingPeer& b, std::chrono::seconds limit) {
  return wait_until(limit, [&] {
    for (auto* peer : {&a, &b}) peer->post(std::string("/rest/db/scan?folder=") + kFolderId);
    if (!in_step(a, b)) return false;
    std::this_thread::sleep_for(1500ms);
    for (auto* peer : {&a, &b}) peer->post(std::string("/rest/db/scan?folder=") + kFolderId);
    return in_step(a, b);
  });
}

Json args(std::initializer_list<std::pair<const std::string, Json>> members) {
  Json object = Json::object();
  for (const auto& [key, value] : members) object[key] = value;
  return object;
}

// The pages a host shows: id to content.
std::map<std::string, std::string> pages_of(test::LiveHost& host) {
  std::map<std::string, std::string> pages;
  const Json list = host.call("get_ranked_pages", args({{"limit", 1000}}));
  if (!list.value("ok", false)) return pages;
  for (const Json& page : list["value"]) {
    const std::string id = page["id"].get<std::string>();
    const Json note = host.call("read_note", args({{"relativePath", id}}));
    if (note.value("ok", false) && note["value"].is_object())
      pages[id] = note["value"].value("content", "");
  }
  return pages;
}

// The page table of a database file, read after its host has gone, and its integrity verdict.
std::map<std::string, std::string> page_table(const fs::path& db, std::string& integrity) {
  std::map<std::string, std::string> rows;
  auto conn = db::Connection::open(db.string());
  if (!conn) {
    integrity = conn.message();
    return rows;
  }
  auto verdict = db::query_row_first_text(*conn, "PRAGMA integrity_check", {});
  integrity = verdict ? *verdict : verdict.message();
  for (auto& [id, row] : db::query_list_skipping(
           *conn,
           "SELECT id, title || char(10) || ifnull(parent_id, '') || char(10) || content "
           "FROM pages",
           {}, db::map_text_pair_row)) {
    rows[id] = row;
  }
  return rows;
}

bool ok(const Json& answer) { return answer.value("ok", false); }

// Seconds since the test began, for the phase lines the test prints.
struct Stopwatch {
  std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
  void lap(const char* phase) const {
    const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
    std::printf("[syncthing pair] %5.1f s  %s\n", seconds.count(), phase);
    std::fflush(stdout);
  }
};

TEST(SyncthingPair, TwoInstallationsOnOneFolderConverge) {
  ASSERT_TRUE(fs::exists(test::kSyncthingBinary)) << "syncthing is installed by scripts/setup.sh";
  const Stopwatch clock;
  test::TempDir dir("kestry-syncthing");
  const fs::path home = dir.path() / "home";
  fs::create_directories(home);
  const auto env = test::sandbox_environment(home);

  test::SyncthingSetup a{.name = "a",
                         .home = dir.path() / "a" / "syncthing",
                         .folder = dir.path() / "a" / "workspace"};
  test::SyncthingSetup b{.name = "b",
                         .home = dir.path() / "b" / "syncthing",
                         .folder = dir.path() / "b" / "workspace"};
  std::set<int> ports;
  while (ports.size() < 4) ports.insert(test::free_loopback_port());
  auto port = ports.begin();
  for (auto* s : {&a, &b}) {
    s->listen_port = *port++;
    s->gui_port = *port++;
    fs::create_directories(s->folder / ".stfolder");
    ASSERT_TRUE(test::generate_syncthing_home(*s, home)) << s->home;
  }
  {
    std::ofstream(a.home / "config.xml", std::ios::trunc)
        << test::syncthing_config(a, b, kFolderId);
    std::ofstream(b.home / "config.xml", std::ios::trunc)
        << test::syncthing_config(b, a, kFolderId);
  }

  test::SyncthingPeer sync_a(a, home), sync_b(b, home);
  ASSERT_TRUE(
      wait_until(60s,
                 [&] {
                   auto connections = sync_a.get("/rest/system/connections");
                   return connections && (*connections)["connections"].contains(b.device_id) &&
                          (*connections)["connections"][b.device_id].value("connected", false);
                 }))
      << "the two instances never connected; logs in " << a.home << " and " << b.home;
  for (auto* peer : {&sync_a, &sync_b}) {
    EXPECT_FALSE(socket_inodes(peer->pid()).empty());  // the process looked at is Syncthing's
    EXPECT_EQ(ip_sockets_off_loopback(peer->pid()), std::vector<std::string>{});
  }
  clock.lap("the instances are connected");

  // Installation A makes the workspace; B opens the copy Syncthing brought it.
  test::LiveHost host_a(dir.path() / "a" / "data", env, dir.path() / "a" / "host.log");
  ASSERT_TRUE(
      ok(host_a.call("initialize_new_workspace", args({{"workspacePath", a.folder.string()}}))));
  const std::string shared_start = "First paragraph.\n\nMiddle paragraph.\n\nLast paragraph.\n";
  ASSERT_TRUE(
      ok(host_a.call("create_note", args({{"relativePath", "shared"}, {"isFolder", false}}))));
  ASSERT_TRUE(
      ok(host_a.call("save_note", args({{"relativePath", "shared"}, {"content", shared_start}}))));
  ASSERT_TRUE(bring_in_step(sync_a, sync_b, 30s)) << "the copies never got in step";
  clock.lap("B has the workspace");
  ASSERT_TRUE(fs::exists(b.folder / ".kestry" / "kestry.db"));
  test::LiveHost host_b(dir.path() / "b" / "data", env, dir.path() / "b" / "host.log");
  ASSERT_TRUE(
      ok(host_b.call("initialize_workspace", args({{"workspacePath", b.folder.string()}}))));
  EXPECT_EQ(pages_of(host_b)["shared"], shared_start);

  // Both edit at once: a note each, and the shared note at its two ends.
  const std::string from_a = "Written on A.\n", from_b = "Written on B.\n";
  const std::string shared_a =
      "First paragraph, edited on A.\n\nMiddle paragraph.\n\nLast paragraph.\n";
  const std::string shared_b =
      "First paragraph.\n\nMiddle paragraph.\n\nLast paragraph, edited on B.\n";
  auto edit = [](test::LiveHost& host, const std::string& note, const std::string& text,
                 const std::string& shared) {
    EXPECT_TRUE(ok(host.call("create_note", args({{"relativePath", note}, {"isFolder", false}}))));
    EXPECT_TRUE(ok(host.call("save_note", args({{"relativePath", note}, {"content", text}}))));
    EXPECT_TRUE(
        ok(host.call("save_note", args({{"relativePath", "shared"}, {"content", shared}}))));
  };
  {
    std::thread on_a([&] { edit(host_a, "from-a", from_a, shared_a); });
    edit(host_b, "from-b", from_b, shared_b);
    on_a.join();
  }
  clock.lap("both have edited");

  // Rounds of file sync and a sync pass on each side, until both show the same pages.
  std::map<std::string, std::string> pages_a, pages_b;
  const bool converged = wait_until(50s, [&] {
    if (!bring_in_step(sync_a, sync_b, 20s)) return false;
    host_a.call("sync_workspace_now");
    host_b.call("sync_workspace_now");
    pages_a = pages_of(host_a);
    pages_b = pages_of(host_b);
    return pages_a == pages_b && pages_a.count("from-a") && pages_a.count("from-b");
  });
  EXPECT_TRUE(converged) << "the installations did not converge";
  EXPECT_EQ(pages_a, pages_b);
  EXPECT_EQ(pages_a["from-a"], from_a);
  EXPECT_EQ(pages_b["from-b"], from_b);
  // Both edits kept; a merge joins lines with "\n" and leaves no line terminator at the end.
  EXPECT_EQ(pages_a["shared"],
            "First paragraph, edited on A.\n\nMiddle paragraph.\n\nLast paragraph, edited on B.");
  clock.lap("the installations show the same pages");

  // A later edit reaches the other side with no sync command: its watcher replays the op-log, or
  // Syncthing brings a database file that already holds the edit.
  const std::string later = "Written on A, and again.\n";
  EXPECT_TRUE(ok(host_a.call("save_note", args({{"relativePath", "from-a"}, {"content", later}}))));
  EXPECT_TRUE(wait_until(30s, [&] {
    const Json note = host_b.call("read_note", args({{"relativePath", "from-a"}}));
    return ok(note) && note["value"].is_object() && note["value"].value("content", "") == later;
  })) << "B never showed A's later edit";
  clock.lap("a later edit has reached B by itself");
  std::printf("\"workspace-changed\" events (watcher and sync command): a %zu, b %zu\n",
              host_a.event_count("workspace-changed"), host_b.event_count("workspace-changed"));
  for (auto* peer : {&sync_a, &sync_b}) {
    EXPECT_EQ(ip_sockets_off_loopback(peer->pid()), std::vector<std::string>{});
  }

  // The hosts leave, the copies settle, Syncthing is stopped; then the files are looked at.
  EXPECT_EQ(host_a.finish(), 0);
  EXPECT_EQ(host_b.finish(), 0);
  EXPECT_TRUE(bring_in_step(sync_a, sync_b, 30s));
  for (auto* peer : {&sync_a, &sync_b}) {
    const pid_t pid = peer->pid();
    peer->stop();
    EXPECT_NE(::kill(pid, 0), 0) << "syncthing " << pid << " outlived its stop";
  }
  clock.lap("the hosts and Syncthing have stopped");
  // Syncthing went on carrying files after the hosts had left, each copy's last log among them,
  // which now lies beside a database that has taken its pages in. Each installation starts once
  // more, as its user would, and its first open judges what lies beside its file.
  for (const auto* side : {&a, &b}) {
    const fs::path data = dir.path() / side->name / "data";
    test::LiveHost again(data, env, dir.path() / side->name / "host-again.log");
    EXPECT_TRUE(
        ok(again.call("initialize_workspace", args({{"workspacePath", side->folder.string()}}))));
    EXPECT_EQ(again.finish(), 0);
  }
  std::string integrity_a, integrity_b;
  const auto table_a = page_table(a.folder / ".kestry" / "kestry.db", integrity_a);
  const auto table_b = page_table(b.folder / ".kestry" / "kestry.db", integrity_b);
  EXPECT_EQ(integrity_a, "ok");
  EXPECT_EQ(integrity_b, "ok");
  EXPECT_EQ(table_a, table_b);
  EXPECT_TRUE(table_a.count("from-a") && table_a.count("from-b") && table_a.count("shared"));
  if (testing::Test::HasFailure()) {
    for (const fs::path& log : {a.home / "syncthing.log", b.home / "syncthing.log",
                                dir.path() / "a" / "host.log", dir.path() / "b" / "host.log",
                                dir.path() / "a" / "host-again.log",
                                dir.path() / "b" / "host-again.log"}) {
      std::printf("---- %s\n", log.c_str());
      std::fflush(stdout);
      (void)std::system(("tail -n 25 '" + log.string() + "'").c_str());
    }
  }
}

}  // namespace
}  // namespace kestry
