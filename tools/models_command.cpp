// redirar-tool models: builds the game's 3D models from their description and writes
// them as glTF files under the content directory, where the game loads them.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>

#include "commands.h"
#include "engine/atomic_file.h"
#include "engine/resources.h"
#include "model_builder.h"

namespace {

namespace fs = std::filesystem;

void Models(const std::string& description, const std::string& outDir) {
  std::ifstream in(description, std::ios::binary);
  if (!in) throw tools::CommandError("Cannot read " + description);
  std::stringstream text;
  text << in.rdbuf();
  // Everything is built before anything is written: a bad description leaves the
  // shipped files as they were.
  const auto models = tools::BuildModels(text.str());
  for (const auto& model : models) {
    const fs::path file = fs::path(outDir) / model.file;
    fs::create_directories(file.parent_path());
    engine::WriteFileAtomically(file, model.gltf);
  }
  std::cout << "wrote " << models.size() << " models under " << outDir << "\n";
}

const bool registered = tools::RegisterCommand([](CLI::App& app) {
  CLI::App* models = app.add_subcommand("models", "Build the 3D models from their description as glTF files");
  struct Options {
    std::string description = (engine::ContentDirectory() / "models/models.json").string();
    std::string out = engine::ContentDirectory().string();
  };
  auto options = std::make_shared<Options>();
  models->add_option("description", options->description, "The model description (JSON)");
  models->add_option("-o,--out", options->out, "Content directory to write under");
  models->callback([options] { Models(options->description, options->out); });
});

}  // namespace
