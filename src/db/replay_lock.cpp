#include "db/replay_lock.h"

namespace kestry::db {
namespace {

std::mutex& replay_mutex() {
  static std::mutex instance;
  return instance;
}

}  // namespace

std::unique_lock<std::mutex> try_replay_lock() {
  return std::unique_lock<std::mutex>(replay_mutex(), std::try_to_lock);
}

std::unique_lock<std::mutex> wait_for_replay_lock() {
  return std::unique_lock<std::mutex>(replay_mutex());
}

}  // namespace kestry::db
