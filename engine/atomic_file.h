#pragma once
// Replacing a file so that a crash or power cut at any moment leaves either the old
// content or the new, never a mix: the bytes go to a temporary file in the same
// directory, which is flushed to disk and then renamed over the target; the directory
// is flushed too so the rename itself survives.
#include <filesystem>
#include <string_view>

namespace engine {

// Writes `bytes` to `path` atomically. Throws std::runtime_error naming the path and
// the system's reason; on failure the old file is untouched and no temporary remains.
void WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes);

// Called after the temporary file is written and flushed, just before the rename.
// Tests use it to die at the worst moment; nullptr (the default) for none.
using AtomicWriteHook = void (*)(const std::filesystem::path& temporary);
void SetAtomicWriteHookForTests(AtomicWriteHook hook);

}  // namespace engine
