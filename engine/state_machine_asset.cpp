/*
 * Turns JSON text into a checked, immutable asset, so the running machine can use its indices and
 * names without testing them again. LoadFile and LoadResource fetch the text and hand it to Parse,
 * which reads parameters, then states, then the initial state and the transitions. That order
 * matters, because the later parts are resolved against the earlier ones with FindState and
 * FindParameter. The first fault ends the parse with a StateMachineError, so no half-built asset
 * gets out.
 */
#include "engine/state_machine_asset.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>

#include "engine/resources.h"

namespace engine {

namespace {

using json = nlohmann::json;

// Reads one asset, throwing with the file's name and the place of the fault.
class Reader {
 public:
  explicit Reader(std::string source) : source_(std::move(source)) {}

  // Being noreturn lets callers such as ParseParameterType end on a failure without returning a
  // value.
  [[noreturn]] void Fail(const std::string& fault) const {
    throw StateMachineError("State machine \"" + source_ + "\": " + fault);
  }

  // The contains test must come first: indexing a const json object with a missing key is
  // undefined. The result refers into the parsed document and lives as long as it does.
  const json& Member(const json& object, const char* key, const std::string& where) const {
    if (!object.is_object() || !object.contains(key)) Fail(where + " has no \"" + key + "\"");
    return object[key];
  }
  std::string Text(const json& object, const char* key, const std::string& where) const {
    const json& v = Member(object, key, where);
    if (!v.is_string() || v.get_ref<const std::string&>().empty()) Fail(where + ": \"" + key + "\" must be a non-empty text");
    return v.get<std::string>();
  }
  // A missing key gives the fallback, but a present one of the wrong kind is an error, so a
  // mistyped value is not silently replaced.
  double Number(const json& object, const char* key, double fallback, const std::string& where) const {
    if (!object.contains(key)) return fallback;
    const json& v = object[key];
    if (!v.is_number() || !std::isfinite(v.get<double>())) Fail(where + ": \"" + key + "\" must be a number");
    return v.get<double>();
  }
  bool Bool(const json& object, const char* key, bool fallback, const std::string& where) const {
    if (!object.contains(key)) return fallback;
    if (!object[key].is_boolean()) Fail(where + ": \"" + key + "\" must be true or false");
    return object[key].get<bool>();
  }
  const json& Array(const json& object, const char* key, const std::string& where) const {
    // Static because the function returns a reference, which must outlive the call when the key is
    // missing.
    static const json empty = json::array();
    if (!object.contains(key)) return empty;
    if (!object[key].is_array()) Fail(where + ": \"" + key + "\" must be a list");
    return object[key];
  }

 private:
  std::string source_;
};

ParameterType ParseParameterType(const Reader& r, const std::string& text, const std::string& where) {
  if (text == "int") return ParameterType::Int;
  if (text == "bool") return ParameterType::Bool;
  if (text == "float") return ParameterType::Float;
  if (text == "trigger") return ParameterType::Trigger;
  r.Fail(where + ": unknown parameter type \"" + text + "\" (int, bool, float or trigger)");
}

// The parameter's type decides which modes are allowed. A trigger takes none and gets If, the mode
// whose parameter is reset when the transition is taken; the other types must name one.
ConditionMode ParseMode(const Reader& r, const StateMachineParameter& p, const json& c, const std::string& where) {
  const std::string mode = c.contains("mode") && c["mode"].is_string() ? c["mode"].get<std::string>() : "";
  if (c.contains("mode") && !c["mode"].is_string()) r.Fail(where + ": \"mode\" must be a text");
  switch (p.type) {
    case ParameterType::Trigger:
      if (mode.empty()) return ConditionMode::If;
      break;
    case ParameterType::Bool:
      if (mode == "true") return ConditionMode::True;
      if (mode == "false") return ConditionMode::False;
      break;
    case ParameterType::Int:
      if (mode == "equals") return ConditionMode::Equals;
      if (mode == "notEquals") return ConditionMode::NotEquals;
      // Ints also accept the two ordering modes of floats.
      [[fallthrough]];
    case ParameterType::Float:
      if (mode == "greater") return ConditionMode::Greater;
      if (mode == "less") return ConditionMode::Less;
      break;
  }
  static const char* const kAllowed[] = {"no mode", "true or false", "greater, less, equals or notEquals",
                                         "greater or less"};
  // The index must follow the order of kAllowed.
  const int index = p.type == ParameterType::Trigger ? 0 : p.type == ParameterType::Bool ? 1 : p.type == ParameterType::Int ? 2 : 3;
  r.Fail(where + ": mode \"" + mode + "\" does not fit parameter \"" + p.name + "\" (allowed: " + kAllowed[index] + ")");
}

}  // namespace

std::shared_ptr<const StateMachineAsset> StateMachineAsset::Parse(const std::string& text, const std::string& source) {
  Reader r(source);
  json doc;
  try {
    doc = json::parse(text);
  } catch (const json::parse_error& e) {
    // Rethrown as a StateMachineError, so callers have one type to catch and the message names the
    // asset.
    r.Fail(std::string("not valid JSON: ") + e.what());
  }
  if (!doc.is_object()) r.Fail("the file must hold one JSON object");

  auto asset = std::shared_ptr<StateMachineAsset>(new StateMachineAsset());
  asset->source_ = source;

  for (const json& p : r.Array(doc, "parameters", "the asset")) {
    StateMachineParameter param;
    param.name = r.Text(p, "name", "a parameter");
    const std::string where = "parameter \"" + param.name + "\"";
    param.type = ParseParameterType(r, r.Text(p, "type", where), where);
    // Checked before the parameter is added, or it would find itself.
    if (asset->FindParameter(param.name)) r.Fail(where + " is declared twice");
    if (p.contains("default")) {
      const json& d = p["default"];
      // A trigger matches none of these, so giving it a default is an error. A float accepts a
      // whole number such as 2, but an int refuses 2.0.
      const bool fits = (param.type == ParameterType::Bool && d.is_boolean()) ||
                        (param.type == ParameterType::Int && d.is_number_integer()) ||
                        (param.type == ParameterType::Float && d.is_number());
      if (!fits) r.Fail(where + ": the default does not fit its type");
      // Stored as a double like the machine's own values: true becomes 1 and false 0.
      param.defaultValue = d.is_boolean() ? (d.get<bool>() ? 1 : 0) : d.get<double>();
      // JSON integers can be wider than int: 3000000000 passes the type test above and is refused
      // here, which keeps the cast in GetInteger within range.
      if (param.type == ParameterType::Int &&
          (param.defaultValue < std::numeric_limits<int>::min() || param.defaultValue > std::numeric_limits<int>::max()))
        r.Fail(where + ": the default is out of range");
    }
    asset->parameters_.push_back(std::move(param));
  }

  const json& states = r.Array(doc, "states", "the asset");
  if (states.empty()) r.Fail("the asset has no states");
  for (const json& s : states) {
    StateDefinition state;
    state.name = r.Text(s, "name", "a state");
    const std::string where = "state \"" + state.name + "\"";
    if (state.name == "*") r.Fail("\"*\" is not a state name: it means any state");
    if (asset->FindState(state.name) >= 0) r.Fail(where + " is declared twice");
    state.length = static_cast<float>(r.Number(s, "length", 0, where));
    state.speed = static_cast<float>(r.Number(s, "speed", 1, where));
    state.loop = r.Bool(s, "loop", false, where);
    if (state.length < 0) r.Fail(where + ": the length must not be negative");
    for (const json& e : r.Array(s, "events", where)) {
      // Event times are compared with the normalized time, which stays 0 in a state without a
      // length. The length must therefore be read before the events.
      if (!state.Timed()) r.Fail(where + " has timed events but no length");
      TimedEvent event;
      event.method = r.Text(e, "method", where + ": an event");
      event.time = static_cast<float>(r.Number(e, "time", 0, where + ": event \"" + event.method + "\""));
      if (event.time < 0) r.Fail(where + ": event \"" + event.method + "\" has a negative time");
      state.events.push_back(std::move(event));
    }
    // FireEvents sends events in list order, so they are put in time order here. The sort is
    // stable: times 0.5, 0.2, 0.5 become 0.2 and then the two at 0.5 as authored.
    std::stable_sort(state.events.begin(), state.events.end(),
                     [](const TimedEvent& a, const TimedEvent& b) { return a.time < b.time; });
    for (const json& o : r.Array(s, "objects", where)) {
      StateObjectSpec spec;
      spec.type = r.Text(o, "type", where + ": a state object");
      spec.fields = o;
      // Works on a copy of the entry, so Configure receives the remaining fields without the type
      // that chose the object.
      spec.fields.erase("type");
      state.objects.push_back(std::move(spec));
    }
    asset->states_.push_back(std::move(state));
  }

  // Looked up after all states are read, so the initial state may stand anywhere in the list.
  if (doc.contains("initial")) {
    const std::string initial = r.Text(doc, "initial", "the asset");
    asset->initial_ = asset->FindState(initial);
    if (asset->initial_ < 0) r.Fail("the initial state \"" + initial + "\" is not declared");
  }

  for (const json& t : r.Array(doc, "transitions", "the asset")) {
    StateTransition transition;
    const std::string from = r.Text(t, "from", "a transition");
    const std::string to = r.Text(t, "to", "a transition");
    const std::string where = "transition from \"" + from + "\" to \"" + to + "\"";
    // -1 stands for any state, which TryTransition recognises by a negative from.
    transition.from = from == "*" ? -1 : asset->FindState(from);
    transition.to = asset->FindState(to);
    // FindState also returns -1 for an unknown name, so the text is tested too; otherwise a
    // misspelt state would act as any state.
    if (from != "*" && transition.from < 0) r.Fail(where + ": no state \"" + from + "\"");
    if (transition.to < 0) r.Fail(where + ": no state \"" + to + "\"");
    for (const json& c : r.Array(t, "conditions", where)) {
      TransitionCondition condition;
      condition.parameter = r.Text(c, "parameter", where + ": a condition");
      // The pointer is into the asset's parameter list, which no longer grows at this stage.
      const StateMachineParameter* p = asset->FindParameter(condition.parameter);
      if (!p) r.Fail(where + ": no parameter \"" + condition.parameter + "\"");
      condition.mode = ParseMode(r, *p, c, where);
      const bool needsValue = p->type == ParameterType::Int || p->type == ParameterType::Float;
      if (needsValue && !c.contains("value")) r.Fail(where + ": the condition on \"" + p->name + "\" has no value");
      // Triggers and bools need no value and get 0, but one that is given must still be a number.
      condition.value = r.Number(c, "value", 0, where);
      transition.conditions.push_back(std::move(condition));
    }
    if (t.contains("exitTime")) {
      // A transition from any state has no single length to measure against, and an untimed
      // state's normalized time never leaves 0.
      if (transition.from < 0 || !asset->states_[static_cast<std::size_t>(transition.from)].Timed())
        r.Fail(where + ": an exit time needs a timed state to leave");
      transition.hasExitTime = true;
      transition.exitTime = static_cast<float>(r.Number(t, "exitTime", 0, where));
    }
    // It would fire on every frame it was in the state.
    if (transition.conditions.empty() && !transition.hasExitTime) r.Fail(where + " has neither conditions nor an exit time");
    asset->transitions_.push_back(std::move(transition));
  }
  return asset;
}

std::shared_ptr<const StateMachineAsset> StateMachineAsset::LoadFile(const std::string& path) {
  // Binary mode passes the bytes to the parser without line-end translation.
  std::ifstream in(path, std::ios::binary);
  if (!in) throw StateMachineError("State machine \"" + path + "\": the file cannot be read");
  return Parse(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), path);
}

// The resource path doubles as the source name, so error messages and the machine's warnings show
// it.
std::shared_ptr<const StateMachineAsset> StateMachineAsset::LoadResource(const std::string& path) {
  auto text = LoadResourceText(path);
  if (!text) throw StateMachineError("State machine \"" + path + "\": no such resource");
  return Parse(*text, path);
}

// Returns the position in states_, which the machine also uses to index its state objects, or -1
// when the name is unknown.
int StateMachineAsset::FindState(const std::string& name) const {
  for (std::size_t i = 0; i < states_.size(); ++i)
    if (states_[i].name == name) return static_cast<int>(i);
  return -1;
}

// Returns a pointer into parameters_ rather than a copy, since the machine works out the value's
// index from its address. Null means the name is not declared, which Parse uses to detect both
// duplicates and unknown names.
const StateMachineParameter* StateMachineAsset::FindParameter(const std::string& name) const {
  for (const auto& p : parameters_)
    if (p.name == name) return &p;
  return nullptr;
}

}  // namespace engine
