// fuzz_seeds <corpus folder> <content folder>: the first inputs of every fuzz target, made by the
// project's own writers from the project's own sources, so the fuzzer starts from files the game
// really meets: scene archives written by the scene tool, the documents inside them as XML and as
// binary, linked packs, pictures of every format the engine writes, baked rigs, definitions and scripts.
#include "fuzz/FuzzEnvironment.h"

#include "files/FilePackLinked.h"
#include "files/FilePackZip.h"
#include "files/MemoryWriter.h"
#include "reflection/XMLSerialization.h"
#include "resources/Image.h"
#include "tools/common/ToolFiles.h"
#include "tools/rigbake/MotionBaker.h"
#include "tools/rigbake/RigParser.h"
#include "tools/scenebuild/SceneBuilder.h"

#include <rapidxml/rapidxml.hpp>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{
// Set by main before any seed is written; every seed goes into a folder named after its target
// below it.
fs::path s_Corpus;
// Counts every seed written; main exits with 1 when it stays zero.
int s_Written = 0;

// Overwrites a seed of the same name; create_directories without an error code throws if the
// folder cannot be made.
void WriteSeed(const std::string& target, const std::string& name, const std::string& bytes)
{
    const fs::path folder = s_Corpus / target;
    fs::create_directories(folder);
    std::ofstream(folder / name, std::ios::binary | std::ios::trunc) << bytes;
    ++s_Written;
}

std::string ReadFile(const fs::path& path)
{
    // A file that cannot be opened yields an empty string.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<fs::path> SourcesWithExtension(const fs::path& folder, const std::string& extension)
{
    std::vector<fs::path> found;
    std::error_code code;
    // The error_code form means a missing folder gives an empty list instead of throwing.
    for (const auto& entry : fs::recursive_directory_iterator(folder, code))
        if (entry.is_regular_file() && entry.path().extension() == extension)
            found.push_back(entry.path());
    // Sorting fixes the order of seeds across runs, which also fixes which documents DocumentSeeds
    // compresses.
    std::sort(found.begin(), found.end());
    return found;
}

// Scene sources through the scene tool: the archives, and every document inside them.
void SceneSeeds(const fs::path& content, std::vector<std::pair<std::string, std::string>>& documents)
{
    for (const fs::path& source : SourcesWithExtension(content / "scenes", ".scene"))
    {
        const std::string text = ReadFile(source);
        WriteSeed("scene_source", source.filename().string(), text);
        // The archive goes to the scratch folder under the source's stem, for example forest.scene
        // becoming forest.zip.
        const std::string archive = CFuzzEnvironment::Get().ScratchPath(source.stem().string() + ".zip");
        {
            // The builder lives only in this block, so it is gone before the archive it wrote is
            // read back.
            CSceneBuilder builder(source.string());
            // Write runs only if Parse succeeded; either failure prints the diagnostics and skips
            // the source.
            if (!builder.Parse(text) || !builder.Write(archive))
            {
                std::fprintf(stderr, "fuzz_seeds: %s did not build:\n%s", source.c_str(),
                             builder.GetDiagnostics().Text().c_str());
                continue;
            }
        }
        const std::string bytes = ReadFile(archive);
        WriteSeed("scene_archive", source.stem().string() + ".zip", bytes);
        // The same archive bytes seed both the scene-archive and zip-pack targets.
        WriteSeed("zip_pack", source.stem().string() + ".zip", bytes);

        CFilePackZip zip;
        if (!zip.Open(archive))
            continue;
        std::vector<std::string> names;
        zip.FindFiles("", "*", names, true);
        for (const std::string& name : names)
        {
            std::unique_ptr<IFile> reader(zip.CreateFileReader(name));
            if (!reader)
                continue;
            // Sized from the reader so one Serialize takes the whole entry.
            std::string document(reader->GetSize(), '\0');
            reader->Serialize(document.data(), unsigned(document.size()));
            // Prefixing the scene stem keeps same-named documents from different archives from
            // overwriting each other as seeds.
            documents.emplace_back(source.stem().string() + "_" + fs::path(name).filename().string(), document);
        }
        zip.Close();
    }
}

// The documents as XML seeds, as binary payloads, and together in a linked pack (half compressed).
void DocumentSeeds(const std::vector<std::pair<std::string, std::string>>& documents)
{
    // The pack is built in the scratch folder and read back as a seed after it is closed.
    const std::string packPath = CFuzzEnvironment::Get().ScratchPath("documents.pack");
    CFilePackLinked pack;
    pack.New(packPath);
    int index = 0;
    for (const auto& [name, text] : documents)
    {
        WriteSeed("xml_document", name + ".xml", text);
        // Parsing works on a copy, because ParseXMLDocument takes a writable buffer.
        std::string copy = text;
        rapidxml::xml_document<char> tree;
        if (ParseXMLDocument(tree, copy.data(), name.c_str()))
            if (rapidxml::xml_node<char>* element = GetXMLObjectElement(tree, true, name.c_str()))
            {
                std::string payload;
                // The payload is copied out while the writer is alive; it is freed at the end of
                // the if.
                if (std::unique_ptr<CMemoryWriter> binary{XMLToBinary(element, nullptr, name.c_str())})
                    payload.assign(static_cast<const char*>(binary->GetData()), binary->GetSize());
                if (!payload.empty())
                    WriteSeed("binary_object", name + ".bin", payload);
            }
        // Every document also goes into the pack, whether or not it converted to binary.
        std::unique_ptr<IFile> writer(pack.CreateFileWriter("data/scenes/seed/" + name));
        writer->Serialize(const_cast<char*>(text.data()), unsigned(text.size()));
        // The post-increment makes odd indices compressed: index 0 stays plain, index 1 is
        // compressed, index 2 stays plain.
        if (index++ % 2)
            writer->SetFlags(writer->GetFlags() | IFile::FF_Compressed);
    }
    // Closing comes first so the pack file is complete when ReadFile takes its bytes.
    pack.Close();
    WriteSeed("linked_pack", "documents.pack", ReadFile(packPath));
}

// Small pictures in every format the engine writes, as PNG and as cooked files.
void ImageSeeds()
{
    const struct
    {
        const char* name;
        unsigned bytesPerPixel;
        // A format passed to Convert, or -1 to keep the created layout.
        int convert; // -1: none
        unsigned mipLevels;
    } kinds[] = {
        {"gray", 1, -1, 0}, {"rgb", 3, -1, 0}, {"rgba", 4, -1, 0}, {"rgb565", 3, IF_RGB565, 0},
        {"rgba4444", 4, IF_RGBA4444, 0}, {"rgba_mips", 4, -1, 3},
    };
    for (const auto& kind : kinds)
    {
        Image image;
        // A 9 by 6 picture, neither side a power of two.
        if (!image.Create(9, 6, kind.bytesPerPixel))
            continue;
        unsigned char* pixels = image.GetData();
        for (unsigned i = 0; i < image.GetDataSize(); ++i)
            pixels[i] = static_cast<unsigned char>(i * 37 + 11);
        if (kind.convert >= 0)
            image.Convert(unsigned(kind.convert));
        if (kind.mipLevels)
            image.GenerateMipMaps(kind.mipLevels);
        // Each kind is saved once per extension; only files that save become seeds.
        for (const char* extension : {".png", ".ilz"})
        {
            const std::string path = CFuzzEnvironment::Get().ScratchPath(std::string(kind.name) + extension);
            if (image.Save(path.c_str()))
                WriteSeed(extension == std::string(".png") ? "png" : "cooked_image", fs::path(path).filename().string(),
                          ReadFile(path));
        }
    }
}

// Rig sources, and the motion sprites the rig tool bakes from them.
void RigSeeds(const fs::path& content)
{
    for (const fs::path& source : SourcesWithExtension(content / "rigs", ".rig"))
    {
        const std::string text = ReadFile(source);
        WriteSeed("rig_source", source.filename().string(), text);
        CDiagnostics diagnostics(source.string());
        SRig rig;
        std::vector<unsigned char> bytes;
        // Baking runs only on a rig that parsed; the baked bytes are named after the source's stem
        // with ".mspr".
        if (CRigParser(diagnostics).Parse(text, rig) && CMotionBaker(diagnostics).Bake(rig, bytes))
            WriteSeed("motion_sprite", source.stem().string() + ".mspr", std::string(bytes.begin(), bytes.end()));
    }
}

void DefinitionSeeds(const fs::path& content)
{
    for (const fs::path& source : SourcesWithExtension(content / "definitions", ".aspr"))
        WriteSeed("frame_animation", source.filename().string(), ReadFile(source));
}

// Node scripts as scenes carry them: sections, waits, events, labels and jumps, node handles.
void ScriptSeeds()
{
    const char* scripts[] = {
        "[ON_INIT]\nWait:0.05\nEvent:Ready\n[Ready]\nLabel:again\nWait:0.02\nGoTo:again\n",
        "[ON_INIT]\nFade:0,0,1,0.1\nScale:0,1.5,0.1\nWait:0.1\nDestroy:0\n",
        "[ON_INIT]\nMoveTo:0,10,5,0.1\nRotate:0,90,0.1\nEvent:Later,0.05\n[Later]\nSound:click\nMusic:forest\nMsg:Hello\nShow:0,1\n",
        "[ON_INIT]\nSetText:0,Hello|world\nSetAnim:0,idle,2\nTemplate:Puff,0.2\nMoveToPoint:0,1,0.1\n",
    };
    int index = 0;
    // Seeds are named script0.txt to script3.txt in array order.
    for (const char* script : scripts)
        WriteSeed("action_script", "script" + std::to_string(index++) + ".txt", script);
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: fuzz_seeds <corpus folder> <content folder>\n");
        // A wrong argument count exits with 2, apart from the 1 meaning no seeds.
        return 2;
    }
    s_Corpus = argv[1];
    const fs::path content = argv[2];
    // The environment must exist before SceneSeeds and the others ask it for scratch paths.
    CFuzzEnvironment::Get();

    std::vector<std::pair<std::string, std::string>> documents;
    SceneSeeds(content, documents);
    // Must follow SceneSeeds, which fills the documents this consumes.
    DocumentSeeds(documents);
    ImageSeeds();
    RigSeeds(content);
    DefinitionSeeds(content);
    ScriptSeeds();
    std::printf("fuzz_seeds: %d seeds in %s\n", s_Written, s_Corpus.c_str());
    return s_Written > 0 ? 0 : 1;
}
