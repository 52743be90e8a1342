// A network namespace of the test's own, with only loopback in it, so that the sockets a test
// opens (and any a fault might open) meet nothing outside. As root the namespace is made
// directly; otherwise inside a new user namespace, which needs a process without threads:
// call it first thing in a test, before anything starts a thread (threads made later share
// the namespace). Where neither can be made the test goes on in the machine's namespace,
// still with loopback addresses only, and says so.
#pragma once

#include <fcntl.h>
#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <iostream>
#include <string>

#include "common/unique_fd.h"

namespace kestry::test {

namespace detail {

inline bool write_proc(const char* path, const std::string& text) {
  UniqueFd fd(::open(path, O_WRONLY | O_CLOEXEC));
  return fd.valid() && ::write(fd.get(), text.data(), text.size()) ==
                           static_cast<ssize_t>(text.size());
}

inline bool unshare_network() {
  if (::unshare(CLONE_NEWNET) == 0) return true;
  const uid_t uid = ::geteuid();
  const gid_t gid = ::getegid();
  if (::unshare(CLONE_NEWUSER | CLONE_NEWNET) != 0) return false;
  return write_proc("/proc/self/setgroups", "deny") &&
         write_proc("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") &&
         write_proc("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1");
}

inline bool loopback_up() {
  UniqueFd fd(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
  if (!fd.valid()) return false;
  ifreq request{};
  std::strcpy(request.ifr_name, "lo");
  if (::ioctl(fd.get(), SIOCGIFFLAGS, &request) != 0) return false;
  request.ifr_flags |= IFF_UP;
  return ::ioctl(fd.get(), SIOCSIFFLAGS, &request) == 0;
}

}  // namespace detail

// True when the process now runs in a namespace of its own with loopback up.
inline bool enter_private_network() {
  if (detail::unshare_network() && detail::loopback_up()) return true;
  std::cerr << "note: no private network namespace could be made (" << std::strerror(errno)
            << "); the test runs in the machine's, on loopback only\n";
  return false;
}

}  // namespace kestry::test
