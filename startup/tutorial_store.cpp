/*
 * Loads the tutorial steps once, on first use, and writes them back as a small JSON object.
 */
#include "startup/tutorial_store.h"

#include <nlohmann/json.hpp>

namespace Redirar {

namespace {

struct StoredTutorial {
  std::uint8_t steps = 0;
  std::string GetObjectId() const { return "tutorial"; }
};

void to_json(nlohmann::json& json, const StoredTutorial& t) { json = {{"steps", t.steps}}; }
void from_json(const nlohmann::json& json, StoredTutorial& t) { json.at("steps").get_to(t.steps); }

}  // namespace

Tutorial& TutorialStore::Steps() {
  if (!steps_) {
    const auto stored = store_.loadFromJson<StoredTutorial>(StoredTutorial{}.GetObjectId());
    steps_ = Tutorial(stored ? stored->steps : 0);
  }
  return *steps_;
}

// Going through Steps() reads the stored steps first, so saving before any other use does not
// overwrite them with zero.
void TutorialStore::Save() { store_.saveAsJson(StoredTutorial{Steps().steps}); }

}  // namespace Redirar
