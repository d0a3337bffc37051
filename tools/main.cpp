// redirar-tool: inspect and convert ghost and save files, check tracks, generate trophy content.
#include <iostream>

#include "commands.h"

int main(int argc, char** argv) {
  CLI::App app{"redirar-tool: ghost, save, track and trophy tools for Redirar"};
  app.require_subcommand(1);
  tools::RegisterAll(app);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // Help and version are not failures; every other problem exits 1 like the commands do.
    return app.exit(e) == 0 ? 0 : 1;
  } catch (const std::exception& e) {
    std::cerr << e.what() << "\n";
    return 1;
  }
  return 0;
}
