// redirar-tool customizations textures: paints the decal and add-on textures from their
// description and writes them as PNG under the content directory.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>

#include "commands.h"
#include "customizations/texture_painter.h"
#include "engine/resources.h"
#include "tools/content_picture.h"

namespace {

// Everything is painted before the first file is written, so a description that makes
// PaintTextures throw leaves the directory untouched. A write that throws midway ends the loop
// with the earlier textures already written.
void Textures(const std::string& description, const std::string& outDir) {
  std::ifstream in(description, std::ios::binary);
  if (!in) throw tools::CommandError("Cannot read " + description);
  std::stringstream text;
  text << in.rdbuf();
  const auto painted = Kestrix::Customizations::PaintTextures(text.str());
  for (const auto& t : painted) tools::WriteContentPicture(outDir, t.path, t.texture);
  std::cout << "wrote " << painted.size() << " textures under " << outDir << "\n";
}

const bool registered = tools::RegisterCommand([](CLI::App& app) {
  CLI::App* family = app.add_subcommand("customizations", "Customization content");
  // Exactly one subcommand must follow, so the family name alone is a usage error.
  family->require_subcommand(1);
  CLI::App* textures = family->add_subcommand("textures", "Paint the decal and add-on textures from their description");
  struct Options {
    std::string description = (engine::ContentDirectory() / "Customizations/textures.json").string();
    std::string out = engine::ContentDirectory().string();
  };
  // CLI11 binds each option to a field by reference and fills it while parsing, after this lambda
  // has returned. The callback's copy of the pointer keeps the fields alive until then.
  auto options = std::make_shared<Options>();
  textures->add_option("description", options->description, "The texture description (JSON)");
  textures->add_option("-o,--out", options->out, "Content directory to write under");
  textures->callback([options] { Textures(options->description, options->out); });
});

}  // namespace
