#pragma once
// The XML object documents: saving an object as XML, and loading a document by converting it into
// the binary object stream first. Main thread only; the conversions use the shared serialization
// buffer.
#include <string>
#include <string_view>

class CObject;
class CClass;
class CMemoryWriter;
class CObjectReferencesMapper;
namespace rapidxml
{
template <class Ch>
class xml_node;
template <class Ch>
class xml_document;
}

// Fills an empty document with the declaration, the root "serialization" (version 3) and the object's
// element. Texts are copied into the document.
void ObjectToXML(CObject* object, rapidxml::xml_document<char>& document);
// The document as text: one node per line, tab indentation, special characters as entities.
std::string XMLToString(const rapidxml::xml_document<char>& document);

// Parses zero-terminated `text` in place (it must outlive the document). Malformed text is logged on
// channel 2 with `source` and the error, and gives false with an empty document.
bool ParseXMLDocument(rapidxml::xml_document<char>& document, char* text, const char* source = "");
// The object element of a parsed document: the first element inside the root. With `readVersion`
// the root's "version" becomes CObject::s_CurObjSerializationVer (3 when absent). Null (logged)
// when the document has no object.
rapidxml::xml_node<char>* GetXMLObjectElement(rapidxml::xml_document<char>& document, bool readVersion,
                                              const char* source = "");

// An object element as a binary object payload (id, class, template, records). The writer starts on
// the shared buffer: the caller reads its GetData()/GetSize() before any other use of that buffer,
// then deletes it. `expected` is the class the caller expects (CObject when null). A document that
// would bring the names table past its data allowance gives an empty payload (logged with `source`)
// and enters none of its names.
CMemoryWriter* XMLToBinary(rapidxml::xml_node<char>* objectElement, CClass* expected, const char* source = "");
// Reads an object payload into a new object of `expected` or a class derived from it; null (logged)
// when there is none. References are recorded in `mapper` when given (the caller resolves).
CObject* ObjectFromBinary(const void* data, unsigned size, CClass* expected, CObjectReferencesMapper* mapper);
// The whole load of one document's text: parse, version, convert, read, resolve. Null (logged) for a
// malformed document or an object that cannot be made.
CObject* ObjectFromXML(std::string_view text, CClass* expected, const char* source = "");

// Appends the "object" element of an object payload to `parent` (an element of a document). False
// when the payload is unreadable; what could be converted stays.
bool BinaryToXML(const void* data, unsigned size, CClass* expected, rapidxml::xml_node<char>* parent);

// The indented text dump of an object payload.
std::string BinaryToText(const void* data, unsigned size, CClass* expected);
