#pragma once
// Each subcommand family of redirar-tool registers itself from its own file:
//   static const bool registered = tools::RegisterCommand([](CLI::App& app) { ... });
// A command that fails throws tools::CommandError (or any std::exception); main prints
// its text on standard error and exits with status 1.
#include <CLI/CLI.hpp>
#include <functional>
#include <stdexcept>

namespace tools {

using CommandRegistrar = std::function<void(CLI::App&)>;

bool RegisterCommand(CommandRegistrar registrar);
void RegisterAll(CLI::App& app);

// `ghost compare`, which lives in its own file.
void AddGhostCompare(CLI::App& ghost);

struct CommandError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

}  // namespace tools
