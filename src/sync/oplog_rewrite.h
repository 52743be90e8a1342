// Rewriting every op-log file of a workspace sealed (`encrypt_all_oplogs`, when a vault is set
// up) or plain (`decrypt_all_oplogs`, when it is switched off).
//
// Every file whose name holds ".oplog" (as replay reads them) with at least one entry that
// decodes is rewritten: each decoded entry is encoded again in the writer's form, sealed with a
// fresh nonce or plain; frames whose payload does not parse, and everything from the frame at
// which decoding stopped (one sealed under another key, one still being copied in), are carried
// over byte for byte, so nothing is lost. A file is replaced through a temporary sibling and a
// rename, under the file's append lock. A file that cannot be rewritten is skipped, and so is
// named in the failure once every file has been tried: "Op-log files not rewritten plain|sealed:
// <names>"; a plain rewrite names a file as well when a sealed frame in it did not open. Read
// positions are cleared at the end, so replay reads every file from its start again.
//
// Thread-safety: callable from any thread; appenders wait for the file's lock.
#pragma once

#include <filesystem>

#include "common/result.h"
#include "sync/oplog_frame.h"

namespace kestry::sync {

enum class RewriteForm { sealed, plain };

// The bytes a rewrite puts in place of `bytes`; nothing when no entry decodes under `key`.
std::optional<std::string> rewritten_oplog(std::string_view bytes, FrameKey key, RewriteForm form);

Status encrypt_all_oplogs(const std::filesystem::path& workspace,
                          std::span<const std::uint8_t> key);
Status decrypt_all_oplogs(const std::filesystem::path& workspace, FrameKey key);

}  // namespace kestry::sync
