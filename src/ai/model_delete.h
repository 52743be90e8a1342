// `delete_model_file`: stops the persona's download, removes its model file, the partial
// download and its digest and initialisation marks from the configuration.
//
// Thread-safety: any thread; the configuration changes through the store's update.
#pragma once

#include <string_view>

#include "common/result.h"

namespace kestry::ai {

// "Invalid model identifier" for an id that names no persona. Removal and save failures are
// ignored; a model file found outside the models folder is left where it is.
Status delete_model_file(std::string_view model_id);

}  // namespace kestry::ai
