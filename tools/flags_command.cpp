// redirar-tool flags: paints the country flags from their description and writes them
// as PNG under the content directory.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>

#include "commands.h"
#include "customizations/texture_painter.h"
#include "engine/atomic_file.h"
#include "engine/resources.h"
#include "tools/flag_painter.h"

namespace {

namespace fs = std::filesystem;

void Flags(const std::string& description, const std::string& outDir) {
  std::ifstream in(description, std::ios::binary);
  if (!in) throw tools::CommandError("Cannot read " + description);
  std::stringstream text;
  text << in.rdbuf();
  std::vector<tools::PaintedFlag> painted;
  try {
    painted = tools::PaintFlags(text.str());
  } catch (const std::exception& e) {
    throw tools::CommandError(description + ": " + e.what());
  }
  for (const auto& flag : painted) {
    // Paths come from the description file: the same checks as any resource path.
    const fs::path relative(flag.path + ".png");
    if (relative.is_absolute() || flag.path.find("..") != std::string::npos)
      throw tools::CommandError("Refused flag path " + flag.path);
    const fs::path file = fs::path(outDir) / relative;
    fs::create_directories(file.parent_path());
    const auto bytes = Kestrix::Customizations::EncodePng(flag.picture);
    engine::WriteFileAtomically(file, std::string(bytes.begin(), bytes.end()));
  }
  std::cout << "wrote " << painted.size() << " flags under " << outDir << "\n";
}

const bool registered = tools::RegisterCommand([](CLI::App& app) {
  CLI::App* flags = app.add_subcommand("flags", "Paint the country flags from their description");
  struct Options {
    std::string description = (engine::ContentDirectory() / "Flags/flags.json").string();
    std::string out = engine::ContentDirectory().string();
  };
  auto options = std::make_shared<Options>();
  flags->add_option("description", options->description, "The flag description (JSON)");
  flags->add_option("-o,--out", options->out, "Content directory to write under");
  flags->callback([options] { Flags(options->description, options->out); });
});

}  // namespace
