#include "importer/import_cancel.h"

namespace kestry::importer {

std::atomic<bool>& import_cancel_requested() {
  static std::atomic<bool> flag{false};
  return flag;
}

}  // namespace kestry::importer
