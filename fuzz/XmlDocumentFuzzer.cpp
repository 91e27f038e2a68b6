// XML object documents: the whole load (parse, version, convert, read, resolve) and the conversion of
// whatever parses back to binary and to text again.
#include "fuzz/FuzzEnvironment.h"

#include "files/MemoryWriter.h"
#include "reflection/Object.h"
#include "reflection/XMLSerialization.h"

#include <rapidxml/rapidxml.hpp>

#include <memory>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CFuzzEnvironment::Get();
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (CObject* object = ObjectFromXML(text, nullptr, "fuzz"))
        object->Destroy();

    std::string copy = text; // the parser works in place
    rapidxml::xml_document<char> document;
    if (ParseXMLDocument(document, copy.data(), "fuzz"))
        if (rapidxml::xml_node<char>* element = GetXMLObjectElement(document, true, "fuzz"))
        {
            // The writer lends the shared buffer: copy the payload out before anything else uses it.
            std::string payload;
            if (std::unique_ptr<CMemoryWriter> binary{XMLToBinary(element, nullptr, "fuzz")})
                payload.assign(static_cast<const char*>(binary->GetData()), binary->GetSize());
            if (!payload.empty())
                BinaryToText(payload.data(), unsigned(payload.size()), nullptr);
        }
    CObject::ReleaseDestroyedObjects();
    return 0;
}
