/*
 * Wraps SQLite's default VFS so that chosen writes or syncs return an error code. Opening a file
 * builds a wrapper record with the real file behind it; SQLite then calls the wrapper's method
 * table, which forwards to the real file. Only the write and sync methods consult the shared
 * counters and the armed positions, which tests set through the static functions at the end.
 */
#include "support/fault_vfs.h"

#include <sqlite3.h>

#include <atomic>
#include <cstring>
#include <mutex>

namespace kestry::test {
namespace {

std::atomic<int64_t> g_writes{0};
std::atomic<int64_t> g_syncs{0};
std::atomic<int64_t> g_fail_write_at{0};
std::atomic<int64_t> g_fail_sync_at{0};
std::atomic<int> g_code{0};
std::atomic<bool> g_fired{false};

sqlite3_vfs* g_real = nullptr;
// Static storage, because SQLite keeps the pointer after registration.
sqlite3_vfs g_vfs;

struct FaultFile {
  // Must stay the first member: SQLite passes a sqlite3_file pointer, and it is cast back to the
  // whole record.
  sqlite3_file base;
  sqlite3_file* real;  // allocated right after this record
};

sqlite3_file* real_of(sqlite3_file* f) { return reinterpret_cast<FaultFile*>(f)->real; }

// Whether this call, the `seen`-th, is the one armed to fail.
bool should_fail(std::atomic<int64_t>& counter, std::atomic<int64_t>& armed) {
  // Numbers calls from 1: armed at 3, the third call reads 2 from the counter and gets seen = 3.
  const int64_t seen = counter.fetch_add(1) + 1;
  int64_t at = armed.load();
  if (at == 0 || seen != at) return false;
  // Swapping the position back to 0 disarms the fault, so a retry of the same operation goes
  // through.
  if (!armed.compare_exchange_strong(at, 0)) return false;
  g_fired = true;
  return true;
}

int x_close(sqlite3_file* f) {
  sqlite3_file* real = real_of(f);
  const int rc = real->pMethods ? real->pMethods->xClose(real) : SQLITE_OK;
  return rc;
}
int x_read(sqlite3_file* f, void* p, int n, sqlite3_int64 off) {
  return real_of(f)->pMethods->xRead(real_of(f), p, n, off);
}
int x_write(sqlite3_file* f, const void* p, int n, sqlite3_int64 off) {
  // Returns before forwarding, so none of this write's bytes reach the real file.
  if (should_fail(g_writes, g_fail_write_at)) return g_code.load();
  return real_of(f)->pMethods->xWrite(real_of(f), p, n, off);
}
int x_truncate(sqlite3_file* f, sqlite3_int64 size) {
  return real_of(f)->pMethods->xTruncate(real_of(f), size);
}
int x_sync(sqlite3_file* f, int flags) {
  if (should_fail(g_syncs, g_fail_sync_at)) return g_code.load();
  return real_of(f)->pMethods->xSync(real_of(f), flags);
}
int x_file_size(sqlite3_file* f, sqlite3_int64* size) {
  return real_of(f)->pMethods->xFileSize(real_of(f), size);
}
int x_lock(sqlite3_file* f, int lock) { return real_of(f)->pMethods->xLock(real_of(f), lock); }
int x_unlock(sqlite3_file* f, int lock) { return real_of(f)->pMethods->xUnlock(real_of(f), lock); }
int x_check_reserved_lock(sqlite3_file* f, int* out) {
  return real_of(f)->pMethods->xCheckReservedLock(real_of(f), out);
}
int x_file_control(sqlite3_file* f, int op, void* arg) {
  return real_of(f)->pMethods->xFileControl(real_of(f), op, arg);
}
int x_sector_size(sqlite3_file* f) { return real_of(f)->pMethods->xSectorSize(real_of(f)); }
int x_device_characteristics(sqlite3_file* f) {
  return real_of(f)->pMethods->xDeviceCharacteristics(real_of(f));
}
// WAL shared memory is forwarded without counting, so changes made through it never use up a write
// number.
int x_shm_map(sqlite3_file* f, int region, int size, int extend, void volatile** out) {
  return real_of(f)->pMethods->xShmMap(real_of(f), region, size, extend, out);
}
int x_shm_lock(sqlite3_file* f, int offset, int n, int flags) {
  return real_of(f)->pMethods->xShmLock(real_of(f), offset, n, flags);
}
void x_shm_barrier(sqlite3_file* f) { real_of(f)->pMethods->xShmBarrier(real_of(f)); }
int x_shm_unmap(sqlite3_file* f, int remove) {
  return real_of(f)->pMethods->xShmUnmap(real_of(f), remove);
}
int x_fetch(sqlite3_file* f, sqlite3_int64 off, int n, void** out) {
  return real_of(f)->pMethods->xFetch(real_of(f), off, n, out);
}
int x_unfetch(sqlite3_file* f, sqlite3_int64 off, void* p) {
  return real_of(f)->pMethods->xUnfetch(real_of(f), off, p);
}

// Entries are positional. Version 3 tells SQLite that the shared-memory and fetch methods are
// present, so the real file must provide them too.
const sqlite3_io_methods kMethods = {
    3,           x_close,       x_read,        x_write,
    x_truncate,  x_sync,        x_file_size,   x_lock,
    x_unlock,    x_check_reserved_lock,        x_file_control,
    x_sector_size, x_device_characteristics,   x_shm_map,
    x_shm_lock,  x_shm_barrier, x_shm_unmap,   x_fetch,
    x_unfetch,
};

int x_open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* out_flags) {
  auto* wrapper = reinterpret_cast<FaultFile*>(f);
  wrapper->real = reinterpret_cast<sqlite3_file*>(wrapper + 1);
  // Zeroed so that a real open which fails before setting its methods leaves a null pointer for
  // the check below.
  std::memset(wrapper->real, 0, static_cast<size_t>(g_real->szOsFile));
  const int rc = g_real->xOpen(g_real, name, wrapper->real, flags, out_flags);
  // SQLite calls xClose even after a failed open when pMethods is set.
  wrapper->base.pMethods = wrapper->real->pMethods ? &kMethods : nullptr;
  return rc;
}

}  // namespace

void FaultVfs::install() {
  static std::once_flag once;
  // A second run would find the shim itself as the default, and forwarding would then call itself
  // without end.
  std::call_once(once, [] {
    g_real = sqlite3_vfs_find(nullptr);
    // The copy brings over the default's other functions, such as delete and access, so those
    // bypass the counters.
    g_vfs = *g_real;
    g_vfs.zName = "kestry-faults";
    // SQLite allocates this many bytes per file. With a 16-byte record and a 120-byte real file it
    // reserves 136, the real one starting at offset 16.
    g_vfs.szOsFile = static_cast<int>(sizeof(FaultFile)) + g_real->szOsFile;
    g_vfs.xOpen = x_open;
    g_vfs.pNext = nullptr;
    sqlite3_vfs_register(&g_vfs, /*makeDflt=*/1);
  });
}

void FaultVfs::count() {
  // Disarms before the counters restart, so an old position cannot match a new count.
  g_fail_write_at = 0;
  g_fail_sync_at = 0;
  g_writes = 0;
  g_syncs = 0;
  g_fired = false;
}

void FaultVfs::fail_write(int64_t n, int code) {
  count();
  g_code = code;
  // Armed last, once the code is in place for the call that hits it. An n of 0 arms nothing.
  g_fail_write_at = n;
}

void FaultVfs::fail_sync(int64_t n, int code) {
  // Also clears an armed write fault, so one fault at most is pending.
  count();
  g_code = code;
  g_fail_sync_at = n;
}

// Includes a write that was made to fail, as counting comes before the check.
int64_t FaultVfs::writes() { return g_writes.load(); }
int64_t FaultVfs::syncs() { return g_syncs.load(); }
// False after an operation armed with n of 1 or more means it made fewer than n such calls.
bool FaultVfs::fired() { return g_fired.load(); }

}  // namespace kestry::test
