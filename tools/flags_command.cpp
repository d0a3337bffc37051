// redirar-tool flags: paints the country flags from their description and writes them
// as PNG under the content directory.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>

#include "commands.h"
#include "engine/resources.h"
#include "tools/content_picture.h"
#include "tools/flag_painter.h"

namespace {


void Flags(const std::string& description, const std::string& outDir) {
  std::ifstream in(description, std::ios::binary);
  if (!in) throw tools::CommandError("Cannot read " + description);
  std::stringstream text;
  text << in.rdbuf();
  // Declared outside the try so that the writing below stays out of it: an error while writing is
  // not reported as a fault in the description.
  std::vector<tools::PaintedFlag> painted;
  try {
    painted = tools::PaintFlags(text.str());
  } catch (const std::exception& e) {
    // PaintFlags puts the flag's path before a fault in its shapes, so the message reads file,
    // flag, fault.
    throw tools::CommandError(description + ": " + e.what());
  }
  // Reached once all flags are painted, so a faulty description writes nothing.
  for (const auto& flag : painted) tools::WriteContentPicture(outDir, flag.path, flag.picture);
  std::cout << "wrote " << painted.size() << " flags under " << outDir << "\n";
}

const bool registered = tools::RegisterCommand([](CLI::App& app) {
  CLI::App* flags = app.add_subcommand("flags", "Paint the country flags from their description");
  struct Options {
    std::string description = (engine::ContentDirectory() / "Flags/flags.json").string();
    std::string out = engine::ContentDirectory().string();
  };
  // Shared with the callback, which runs after this lambda has returned and needs the fields CLI11
  // filled in.
  auto options = std::make_shared<Options>();
  flags->add_option("description", options->description, "The flag description (JSON)");
  flags->add_option("-o,--out", options->out, "Content directory to write under");
  flags->callback([options] { Flags(options->description, options->out); });
});

}  // namespace
