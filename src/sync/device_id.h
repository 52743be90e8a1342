// This installation's device id: it names the device's op-log file, fills the `device_id` of
// every entry it writes and ends every clock stamp it makes.
//
// Taken from the configuration's `deviceId` (trimmed; the file keeps what it holds) or, when that
// is absent or blank, made once as "dev_" and 12 lower-case hexadecimal digits of 6 random bytes
// and saved there. A failed save is ignored: the id is still used for the rest of the process.
//
// Thread-safety: callable from any thread; the first callers at one moment all get one id.
#pragma once

#include <string>

namespace kestry::sync {

std::string get_or_create_device_id();

// Tests only: forgets the cached id, so the next call reads the configuration again.
void forget_device_id_for_tests();

}  // namespace kestry::sync
