#pragma once
// Code attached to the states of a state-machine asset. The asset names each object by
// type; a registry maps those names to factories, so game code registers its state
// types once (a menu screen, a race pause page) and any asset may attach them.
#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace engine {

class StateMachine;

class StateObject {
 public:
  virtual ~StateObject() = default;

  // Reads the fields authored on this object in the asset (everything but "type").
  // May throw; the machine reports the asset and the state it came from.
  virtual void Configure(const nlohmann::json& /*fields*/) {}

  virtual void OnStateEnter(StateMachine& /*machine*/) {}
  // Every evaluation while its state is current, after the state's timed events.
  virtual void OnStateUpdate(StateMachine& /*machine*/) {}
  virtual void OnStateExit(StateMachine& /*machine*/) {}

  // The state this object is attached to.
  const std::string& StateName() const { return stateName_; }

 private:
  friend class StateMachine;
  std::string stateName_;
};

class StateObjectRegistry {
 public:
  using Factory = std::function<std::unique_ptr<StateObject>()>;

  // The registry machines use unless given another.
  static StateObjectRegistry& Default();

  // A later registration of the same name replaces the earlier one.
  void Register(const std::string& typeName, Factory factory) { factories_[typeName] = std::move(factory); }
  template <class T>
  void Register(const std::string& typeName) {
    Register(typeName, [] { return std::make_unique<T>(); });
  }
  bool Has(const std::string& typeName) const { return factories_.contains(typeName); }
  // nullptr for an unknown name.
  std::unique_ptr<StateObject> Create(const std::string& typeName) const;

 private:
  std::map<std::string, Factory> factories_;
};

}  // namespace engine
