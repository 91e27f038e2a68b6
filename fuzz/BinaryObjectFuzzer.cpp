// Binary object payloads (the cooked form of every document): reading into objects with references
// resolved, and the text and XML dumps the tools make of them.
#include "fuzz/FuzzEnvironment.h"

#include "reflection/Object.h"
#include "reflection/ObjectReferencesMapper.h"
#include "reflection/XMLSerialization.h"

#include <rapidxml/rapidxml.hpp>

#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CFuzzEnvironment::Get();
    // An exactly sized heap copy, so a read one byte past the end is caught.
    std::unique_ptr<uint8_t[]> bytes(new uint8_t[size ? size : 1]);
    std::copy(data, data + size, bytes.get());

    CObjectReferencesMapper mapper;
    if (CObject* object = ObjectFromBinary(bytes.get(), unsigned(size), nullptr, &mapper))
    {
        mapper.Resolve();
        object->Destroy();
    }
    mapper.Reset();
    BinaryToText(bytes.get(), unsigned(size), nullptr);
    rapidxml::xml_document<char> document;
    auto* root = document.allocate_node(rapidxml::node_element, "serialization");
    document.append_node(root);
    BinaryToXML(bytes.get(), unsigned(size), nullptr, root);
    XMLToString(document);
    CObject::ReleaseDestroyedObjects();
    return 0;
}
