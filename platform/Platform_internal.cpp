/*
 * Makes each parent folder of a path in turn, shortest first, by cutting a copy at every
 * separator.
 */
#include "platform/Platform_internal.h"

#include <cstring>
#include <string>
#include <sys/stat.h>

bool CreateFolderPrefixes(const char* path, size_t limit)
{
    size_t length = std::strlen(path);
    if (length >= limit)
        return false;
    std::string copy(path, length);
    // Starting at 1 means a leading separator never produces an empty name.
    for (size_t i = 1; i < length; ++i)
    {
        if (copy[i] == '/' || copy[i] == '\\')
        {
            char saved = copy[i];
            copy[i] = 0;
            ::mkdir(copy.c_str(), 0755);
            copy[i] = saved;
        }
    }
    return true;
}
