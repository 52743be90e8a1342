// kestry-invoke: JSON lines in, JSON lines out; see host.h.
#include "tools/invoke/host.h"

int main() {
  kestry::tools::Host host;
  host.run();
}
