/*
 * Queues registrars in one list, then applies each of them to the app.
 */
#include "commands.h"

#include <vector>

namespace tools {
namespace {
// Built on first use, so static initialisers in other files can register in whatever order they
// run.
std::vector<CommandRegistrar>& Registrars() {
  static std::vector<CommandRegistrar> registrars;
  return registrars;
}
}  // namespace

bool RegisterCommand(CommandRegistrar registrar) {
  Registrars().push_back(std::move(registrar));
  return true;
}

void RegisterAll(CLI::App& app) {
  for (auto& registrar : Registrars()) registrar(app);
}

}  // namespace tools
