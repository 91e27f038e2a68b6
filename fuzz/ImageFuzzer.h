#pragma once
// One body for the picture targets: the input as a file of that kind, loaded plainly and in the
// texture layout (padded to powers of two, flipped), then the texture preparation a load is followed by.
#include "fuzz/FuzzEnvironment.h"

#include "resources/Image.h"

inline int FuzzImage(const uint8_t* data, size_t size, const char* fileName)
{
    const std::string path = CFuzzEnvironment::Get().WriteScratch(fileName, data, size);
    {
        Image image;
        if (image.Load(path.c_str()))
        {
            image.PrepareToModify();
            image.GenerateMipMaps(4);
        }
    }
    {
        Image image;
        if (image.LoadHeader(path.c_str(), true))
            image.LoadData();
    }
    return 0;
}
