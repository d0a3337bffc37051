// redirar-tool ghost encode|decode|info|export: ghost files to and from JSON, a summary of
// any ghost the game keeps, and the ghost file of a stored ghost record.
//
// JSON numbers are read straight into 32-bit floats (nearest float) and printed in the
// shortest form that reads back as the same float, so decode → encode is lossless.
#include <fmt/format.h>

#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "commands.h"
#include "ghosts/ghost_upload.h"
#include "model/track_time.h"
#include "saves/base64.h"
#include "saves/byte_files.h"
#include "saves/format_errors.h"
#include "saves/ghost_file.h"
#include "saves/object_record.h"
#include "tools/ghost_input.h"

namespace {

using namespace Kestrix::Saves;
using FloatJson = nlohmann::basic_json<nlohmann::ordered_map, std::vector, std::string, bool, std::int64_t,
                                       std::uint64_t, float>;

// The element order is race time, position x y z, rotation x y z w. SampleToJson must keep the
// same order, or decode followed by encode would mix up the values.
CarData SampleFromJson(const FloatJson& values) {
  if (!values.is_array() || values.size() != 8) throw std::runtime_error("a sample is an array of 8 numbers");
  float f[8];
  for (std::size_t k = 0; k < 8; ++k) {
    // The JSON library writes NaN and infinity as null, so a decoded sample that held one is
    // refused here.
    if (!values[k].is_number()) throw std::runtime_error("a sample holds numbers only");
    f[k] = values[k].get<float>();
    if (!std::isfinite(f[k])) throw std::runtime_error("a sample holds finite numbers only");
  }
  return CarData{f[0], {f[1], f[2], f[3]}, {f[4], f[5], f[6], f[7]}};
}

FloatJson SampleToJson(const CarData& d) {
  return FloatJson::array({d.raceTime, d.position.x, d.position.y, d.position.z, d.rotation.x, d.rotation.y,
                           d.rotation.z, d.rotation.w});
}

CarDataCollection GhostFromJsonFile(const std::string& path) {
  // Read outside the try, so a file error keeps its own message and is not reported as invalid
  // JSON.
  const Bytes text = ReadBytesFile(path);
  try {
    const FloatJson json = FloatJson::parse(text.begin(), text.end());
    CarDataCollection ghost;
    // A missing key makes at throw, and the catch below turns that into a command error with the
    // path. Other keys are ignored, so the version and compression that Decode prints have no
    // effect here.
    ghost.startPosition = SampleFromJson(json.at("start"));
    const FloatJson& samples = json.at("samples");
    if (!samples.is_array()) throw std::runtime_error("\"samples\" is an array");
    ghost.list.reserve(samples.size());
    for (const FloatJson& sample : samples) ghost.AddData(SampleFromJson(sample));
    return ghost;
  } catch (const std::exception& e) {
    throw tools::CommandError(fmt::format("Invalid ghost JSON {}: {}", path, e.what()));
  }
}

std::string CompressionName(GhostFileCompression compression) {
  return compression == GhostFileCompression::LZ4 ? "lz4" : "none";
}

void Encode(const std::string& compression, const std::string& in, const std::string& out) {
  if (compression != "lz4" && compression != "none") {
    throw tools::CommandError("Unknown compression " + compression + " (lz4 or none)");
  }
  CarDataCollection ghost = GhostFromJsonFile(in);
  const GhostFileSerializer serializer = GhostFileSerializer::Default();
  // The ghost is passed without a move because the fallback below still needs it.
  GhostFile file(ghost, compression == "lz4" ? GhostFileCompression::LZ4 : GhostFileCompression::NoCompression);
  Bytes bytes;
  try {
    bytes = serializer.serialize(file);
  } catch (const CompressionFailedException&) {
    // The recorder's fallback: a ghost that LZ4 cannot wrap still travels, uncompressed.
    GhostFile plain(std::move(ghost), GhostFileCompression::NoCompression);
    bytes = serializer.serialize(plain);
  }
  // Reached only once a serialize call has succeeded, so a failed conversion leaves an existing
  // output file alone.
  WriteBytesFileAtomically(out, bytes);
}

Bytes ReadGhostBytes(const std::string& path, bool base64) {
  Bytes bytes = ReadBytesFile(path);
  if (!base64) return bytes;
  return DecodeBase64(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

void Decode(const std::string& path, bool base64) {
  // A file that deserialize rejects throws here, before any output, so no partial JSON is printed.
  const GhostFile file = GhostFileSerializer::Default().deserialize(ReadGhostBytes(path, base64));
  // Doubled braces are how fmt prints a single one. The text is put together by hand so that each
  // sample stands on a line of its own.
  std::string text = fmt::format("{{\n  \"version\": {},\n  \"compression\": \"{}\",\n  \"start\": {},\n  \"samples\": [",
                                 file.version, CompressionName(file.compression),
                                 SampleToJson(file.ghost.startPosition).dump());
  for (std::size_t i = 0; i < file.ghost.list.size(); ++i) {
    text += (i == 0 ? "\n    " : ",\n    ") + SampleToJson(file.ghost.list[i]).dump();
  }
  // An empty list closes right after its opening bracket, so the output is still valid JSON.
  text += file.ghost.list.empty() ? "]\n}\n" : "\n  ]\n}\n";
  std::cout << text;
}

std::string Hex(ByteView bytes) {
  std::string text;
  // Two digits a byte keep the leading zero: 10 prints as 0a.
  for (std::uint8_t b : bytes) text += fmt::format("{:02x}", b);
  return text;
}

void Info(const std::string& path) {
  const Bytes read = ReadBytesFile(path);
  const tools::GhostKind kind = tools::DetectGhostKind(read);
  const Bytes bytes = tools::GhostFileBytes(read, kind);
  const std::string kindLine = "kind: " + tools::KindName(kind) + "\n";
  // A record goes through another reader than a ghost file and reports its object id in place of
  // version, compression and checksum.
  if (kind == tools::GhostKind::Record) {
    const CarDataCollection ghost = ReadObjectRecord<CarDataCollection>(bytes);
    const TrackTime duration = ghost.GetRaceTime();
    std::cout << kindLine << fmt::format("object id: {}\nsamples: {}\nduration: {} ({:.3f} s)\nfile size: {} bytes\n",
                             ghost.objectId.empty() ? "-" : ghost.objectId, ghost.list.size(), duration.ToString(),
                             duration.seconds(), bytes.size());
    return;
  }
  const GhostFileSerializer serializer = GhostFileSerializer::Default();
  // Declared outside the try because the summary after it reads the result.
  GhostFile file;
  try {
    file = serializer.deserialize(bytes);
  } catch (const FormatError& e) {
    // Magic and length already passed: say what the header claims before failing.
    if (std::string(e.what()) == kGhostChecksumError) {
      const GhostFileHeader header = GhostFileSerializer::readHeader(bytes);
      // The stored checksum is the last GetLength() bytes of the file and the other is computed
      // afresh, so the two can be compared by eye.
      std::cout << kindLine << fmt::format("version: {}\ncompression: {}\nfile size: {} bytes\nchecksum: mismatch (stored {}, computed {})\n",
                               header.version, CompressionName(static_cast<GhostFileCompression>(header.compression)),
                               bytes.size(), Hex(ByteView(bytes).last(serializer.hash().GetLength())),
                               Hex(serializer.computeChecksum(bytes)));
    }
    // The same exception goes on after the report, so a checksum mismatch still ends in an error.
    throw;
  }
  const auto samples = file.ghost.list.size();
  const TrackTime duration = file.ghost.GetRaceTime();
  // The size is that of the bytes GhostFileBytes returned, and bytes per sample divides all of it,
  // checksum included: 1000 bytes and 48 samples give 20.83. A ghost without samples prints a
  // dash, which avoids dividing by zero.
  std::cout << kindLine << fmt::format(
      "samples: {}\nduration: {} ({:.3f} s)\nversion: {}\ncompression: {}\nfile size: {} bytes\n"
      "bytes per sample: {}\nchecksum: ok ({})\n",
      samples, duration.ToString(), duration.seconds(), file.version, CompressionName(file.compression), bytes.size(),
      samples == 0 ? std::string("-") : fmt::format("{:.2f}", static_cast<double>(bytes.size()) / static_cast<double>(samples)),
      Hex(file.checksum));
}

// Without an output file the bytes go to standard output; Base64 text then gets a line
// break so a terminal prompt does not run into it.
void Export(const std::string& path, bool base64, const std::string& out) {
  const tools::GhostInput input = tools::ReadGhostInput(path);
  if (input.kind != tools::GhostKind::Record)
    throw tools::CommandError(path + " is a " + tools::KindName(input.kind) + " already; export reads stored ghost records");
  const Bytes file = UploadGhostFile(input.ghost);
  // The view named written points into text or file, so both are locals that outlive the writes; a
  // temporary would leave it dangling.
  const std::string text = base64 ? EncodeBase64(file) : std::string();
  const ByteView written = base64 ? ByteView(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()) : ByteView(file);
  if (!out.empty()) {
    WriteBytesFileAtomically(out, written);
    return;
  }
  // An unformatted write by length, so zero bytes in a ghost file do not end the output.
  std::cout.write(reinterpret_cast<const char*>(written.data()), static_cast<std::streamsize>(written.size()));
  if (base64) std::cout << "\n";
  std::cout.flush();
}

// Initialising the constant is what registers the command. Nothing here reads its value, hence the
// attribute against an unused warning.
[[maybe_unused]] const bool registered = tools::RegisterCommand([](CLI::App& app) {
  CLI::App* ghost = app.add_subcommand("ghost", "Convert and inspect ghost files");
  ghost->require_subcommand(1);

  // One set of fields serves encode, decode, info and export. Three of them share file and two
  // share base64, which works because a run takes just one subcommand. For decode base64 describes
  // the input, for export the output.
  struct Options {
    std::string compression = "lz4";
    std::string in, out, file;
    bool base64 = false;
  };
  // Each callback holds a copy of the pointer, so the fields CLI11 writes to outlive this lambda.
  auto options = std::make_shared<Options>();

  CLI::App* encode = ghost->add_subcommand("encode", "Write a ghost file from JSON");
  // The parser takes any text here; Encode checks it.
  encode->add_option("--compression", options->compression, "lz4 (default) or none");
  encode->add_option("IN", options->in, "JSON: {\"start\": [t,x,y,z,qx,qy,qz,qw], \"samples\": [[...], ...]}")->required();
  encode->add_option("OUT", options->out, "ghost file to write")->required();
  encode->callback([options] { Encode(options->compression, options->in, options->out); });

  CLI::App* decode = ghost->add_subcommand("decode", "Print a ghost file as JSON");
  decode->add_flag("--base64", options->base64, "the file holds Base64 text, as the server stores it");
  decode->add_option("FILE", options->file, "ghost file")->required();
  decode->callback([options] { Decode(options->file, options->base64); });

  CLI::App* info = ghost->add_subcommand("info", "Summarise a ghost file or a stored ghost record");
  info->add_option("FILE", options->file, "ghost file, its Base64 text, or a stored ghost record (.dat)")->required();
  info->callback([options] { Info(options->file); });

  CLI::App* exported = ghost->add_subcommand("export", "Write the ghost file the game uploads from a stored ghost record");
  exported->add_flag("--base64", options->base64, "write the Base64 text the game sends to the server");
  exported->add_option("-o,--output", options->out, "file to write (default: standard output)");
  exported->add_option("RECORD", options->file,
                       "a stored ghost record: content/Shadows/<scene>/<scene>-<trophy>.dat or a player's "
                       "<data dir>/<profile>/<scene>-playerBest.dat")
      ->required();
  exported->callback([options] { Export(options->file, options->base64, options->out); });

  // The compare subcommand joins the same family but brings an option set of its own.
  tools::AddGhostCompare(*ghost);
});

}  // namespace
