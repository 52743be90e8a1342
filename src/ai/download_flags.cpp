/*
 * Keeps one pair of atomic flags per persona in function-local statics, so a download's claim and
 * a cancel request from another thread meet on the same objects.
 */
#include "ai/download_flags.h"

#include "ai/persona.h"

namespace kestry::ai {

PersonaDownloadFlags& download_flags(std::string_view persona) {
  static PersonaDownloadFlags oskel;
  static PersonaDownloadFlags toval;
  return persona == "oskel" ? oskel : toval;
}

void request_model_download_cancel(const std::optional<std::string>& model_id) {
  const auto persona = model_id ? parse_persona(*model_id) : std::nullopt;
  if (persona) {
    download_flags(*persona).cancel_requested.store(true);
    return;
  }
  for (const char* each : kPersonas) download_flags(each).cancel_requested.store(true);
}

std::optional<DownloadClaim> DownloadClaim::take(std::string_view persona) {
  auto& flags = download_flags(persona);
  bool idle = false;
  // Tests and sets in one step, so of two concurrent callers only one gets the claim.
  if (!flags.in_progress.compare_exchange_strong(idle, true)) return std::nullopt;
  return DownloadClaim(flags);
}

}  // namespace kestry::ai
