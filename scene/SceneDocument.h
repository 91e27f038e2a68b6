#pragma once
// The XML documents of scenes and templates, as the world reads and writes them (used inside scene/).
#include <string>
#include <vector>

class CClass;
class CObject;
class IFilePack;

namespace SceneDocument
{
// Parses a document (root element with "version", first child the object), leaves out every object
// the reader could not make (unknown or abstract classes, non-nodes in a node list) with a log line,
// so the rest of the document still loads, and converts it to the binary object format. Empty (with
// a log line) when nothing usable is left.
std::vector<unsigned char> ToBinary(const std::string& text, CClass* expected, const char* source);
// Stores `object` as an XML document entry of the pack.
bool WriteEntry(IFilePack& pack, const std::string& entry, CObject* object);
}
