#pragma once
#include <cstddef>

// Creates every folder named by a prefix of `path` that ends before a "/" or "\" (failures ignored).
// Paths of `limit` bytes or more are left alone. Returns false only for such a path.
bool CreateFolderPrefixes(const char* path, size_t limit);
