#pragma once
#include <cstddef>
#include <string>

// Whole-file reads and crash-safe whole-file writes, for saves. A write goes to "<path>.tmp", is flushed
// to the disk, renamed over `path` and the folder is flushed too: a crash or a power loss at any moment
// leaves either the old file or the new one at `path`, never a torn one. Stateless; any thread, but two
// writers of the same path at the same time are the caller's mistake (they share the temporary name).
class CAtomicFile
{
public:
    enum class EReadResult
    {
        Read,
        Missing,  // no file at that path
        TooLarge, // larger than the caller's limit; nothing read
        Failed,   // exists but cannot be read (a folder, no permission, an I/O error)
    };

    // The whole file into `out` (emptied first) when it is at most `maxSize` bytes.
    static EReadResult Read(const std::string& path, std::string& out, size_t maxSize);
    // Replaces `path` with exactly these bytes, or leaves the old file as it was and returns false (with
    // the reason in `error` when given). The folder must exist.
    static bool Write(const std::string& path, const void* data, size_t size, std::string* error = nullptr);
    // The temporary file name Write uses for `path`.
    static std::string TemporaryPath(const std::string& path);
};
