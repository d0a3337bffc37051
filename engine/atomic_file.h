#pragma once
// Replacing a file so that a crash or power cut at any moment leaves either the old
// content or the new, never a mix: the bytes go to a temporary file in the same
// directory, which is flushed to disk and then renamed over the target; the directory
// is flushed too so the rename itself survives.
//
// A writer holds an exclusive lock (flock) on its temporary file from creation until the
// rename, so a temporary nobody holds is what a killed write left behind, and the next
// start can remove it without disturbing a write under way in another process.
#include <filesystem>
#include <string_view>

namespace engine {

// How far a write goes before it returns. A cache whose reader checks every file it
// reads (and rebuilds what fails) needs no flush: a power cut may then leave the old
// file, none, or a damaged one, which the reader refuses.
enum class Flush { ToDisk, NotAwaited };

// Writes `bytes` to `path` atomically. Throws std::runtime_error naming the path and
// the system's reason; on failure the old file is untouched and no temporary remains.
void WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes, Flush flush = Flush::ToDisk);

// Creates `path` holding `bytes` unless it already exists: of several processes creating
// it at once exactly one succeeds, and no reader ever sees it half-written. Returns false
// when the file was already there (its content is then untouched). Throws
// std::runtime_error as WriteFileAtomically does.
bool CreateFileExclusively(const std::filesystem::path& path, std::string_view bytes);

// Removes the temporaries of killed writes in `directory` and its direct subdirectories
// (the data directory and its profiles), leaving those that a live writer holds. Returns how many went; errors are ignored.
int RemoveAbandonedTemporaries(const std::filesystem::path& directory);

// While one lives on this thread, WriteFileAtomically and CreateFileExclusively still
// write, flush and rename each file as ever, but leave flushing its directory to the
// batch, which flushes every directory written once, when the outermost batch ends: a
// race's records cost one directory flush, not one each. A killed process loses
// nothing by it (the renames are the kernel's at once); only a power cut before the end
// can lose a rename made within, and then the old file stands, never half a new one.
class DirectorySyncBatch {
 public:
  DirectorySyncBatch();
  // Flushes when it is the outermost; a failure is logged (it cannot reach a writer).
  ~DirectorySyncBatch();
  DirectorySyncBatch(const DirectorySyncBatch&) = delete;
  DirectorySyncBatch& operator=(const DirectorySyncBatch&) = delete;
  // How many directories wait for the outermost batch's end.
  static std::size_t Pending();
};

// Called after the temporary file is written and flushed, just before the rename.
// Tests use it to die at the worst moment; nullptr (the default) for none.
using AtomicWriteHook = void (*)(const std::filesystem::path& temporary);
void SetAtomicWriteHookForTests(AtomicWriteHook hook);

}  // namespace engine
