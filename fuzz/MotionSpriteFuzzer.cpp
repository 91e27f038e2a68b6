// Motion sprites (".mspr"): the binary pieces, frames and animations a baked rig becomes.
#include "fuzz/FuzzEnvironment.h"

#include "drawables/MotionResource.h"
#include "files/MemoryReader.h"

#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CFuzzEnvironment::Get();
    // One byte is allocated for an empty input so the array is never zero-length; the reader does
    // not own it, and the unique_ptr frees it.
    std::unique_ptr<uint8_t[]> bytes(new uint8_t[size ? size : 1]);
    std::copy(data, data + size, bytes.get());
    CMemoryReader reader(bytes.get(), unsigned(size), false);
    auto* motion = CObject::CreateObject<CMotionResource>();
    // Each animation is looked up by its own name, and only after a successful read.
    if (motion->OnSerialize(reader))
        for (const CMotionResource::SAnimation& animation : motion->m_Animations)
            motion->FindAnimation(animation.m_Name);
    motion->Release();
    CObject::ReleaseDestroyedObjects();
    return 0;
}
