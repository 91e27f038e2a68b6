/*
 * Loads sprite animation definitions from XML text and keeps them in a process-wide cache keyed by
 * definition name. Get reads and parses a definition file on first request and caches it only when
 * parsing succeeds. It then finds the named animation and requests a texture for each of its
 * images. Parse builds one CSprAnimation per top-level element, turning frame patterns into image
 * names through ExpandPattern and IsFramePattern, and drops any animation that breaks the size
 * bounds. The cache owns each definition, each definition owns its animations, and ReleaseCache
 * deletes them all.
 */
#include "drawables/SprAnimsDef.h"

#include "core/Check.h"
#include "core/STLString.h"
#include "files/File.h"
#include "files/FileManager.h"
#include "reflection/XMLSerialization.h"
#include "resources/ResourceManager.h"
#include "resources/Texture.h"

#include <rapidxml/rapidxml.hpp>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace
{
// Rates are 16-bit.
constexpr int kMaxFps = 0xFFFF;

struct SCacheInit
{
    // dense_hash_map needs set_empty_key before any find or insert. This object is defined right
    // after s_Cache in the same file, so the map is constructed first and is ready before any use.
    SCacheInit() { CSprAnimsDef::s_Cache.set_empty_key(std::string()); }
};

const char* Attribute(rapidxml::xml_node<char>* element, const char* name)
{
    rapidxml::xml_attribute<char>* attribute = element->first_attribute(name);
    return attribute ? attribute->value() : "";
}

// True when `pattern` holds exactly one integer conversion ("%d", "%02d", "%3u", ...) and otherwise only
// "%%": nothing else may reach printf from a data file.
bool IsFramePattern(const std::string& pattern)
{
    int conversions = 0;
    for (size_t i = 0; i < pattern.size(); ++i)
    {
        if (pattern[i] != '%')
            continue;
        // Steps past the '%'; a "%%" pair is a literal percent sign and is not counted.
        ++i;
        if (i < pattern.size() && pattern[i] == '%')
            continue;
        // The accepted form is flags, up to three width digits, an optional '.' with up to three
        // precision digits, then one of "diuxXo". For example, "%03d" passes; "%1000d" fails
        // because its fourth digit stands where the conversion letter must be.
        while (i < pattern.size() && std::strchr("-+ 0#", pattern[i]))
            ++i;
        size_t digits = 0;
        while (i < pattern.size() && pattern[i] >= '0' && pattern[i] <= '9' && digits < 3)
            ++i, ++digits;
        if (i < pattern.size() && pattern[i] == '.')
        {
            ++i;
            digits = 0;
            while (i < pattern.size() && pattern[i] >= '0' && pattern[i] <= '9' && digits < 3)
                ++i, ++digits;
        }
        // A conversion such as "%s" or "%n", or a lone '%' at the end, rejects the whole pattern.
        if (i >= pattern.size() || !std::strchr("diuxXo", pattern[i]))
            return false;
        ++conversions;
    }
    // Zero conversions or more than one, e.g. "a%db%d", also reject it.
    return conversions == 1;
}
} // namespace

google::dense_hash_map<std::string, CSprAnimsDef*> CSprAnimsDef::s_Cache;
static SCacheInit s_CacheInit;

CSprAnimsDef::~CSprAnimsDef()
{
    for (CSprAnimation* animation : m_Animations)
        delete animation;
}

std::vector<std::string> CSprAnimsDef::ExpandPattern(const std::string& pattern, unsigned frames, const char* source)
{
    std::vector<std::string> names;
    // Parse rejects this case earlier; the check here holds for any other caller.
    if (frames > kMaxFramesPerAnimation)
    {
        VeskLog(LOG_General, "Sprite animation '%s': %u frames, more than %u; left out", source, frames,
                kMaxFramesPerAnimation);
        return names;
    }
    const bool formatted = IsFramePattern(pattern);
    // A rejected pattern is never handed to printf: its text becomes every frame's name verbatim.
    if (!formatted && pattern.find('%') != std::string::npos)
        VeskLog(LOG_General, "Sprite animation '%s': image pattern '%s' is not one number conversion, used as it is",
                source, pattern.c_str());
    // The last frame has the most digits, so its name is the longest.
    size_t longest = pattern.size();
    if (formatted && frames > 0)
        longest = size_t(std::max(0, std::snprintf(nullptr, 0, pattern.c_str(), int(frames))));
    if (longest > kMaxImageNameLength)
    {
        VeskLog(LOG_General,
                "Sprite animation '%s': image pattern '%.40s...' makes names of %zu characters, more than %u; left out",
                source, pattern.c_str(), longest, kMaxImageNameLength);
        return names;
    }
    names.reserve(frames);
    // Frames are numbered from 1, so the first name is formatted with 1.
    for (unsigned frame = 1; frame <= frames; ++frame)
    {
        if (!formatted)
        {
            names.push_back(pattern);
            continue;
        }
        char buffer[512];
        // The length check above keeps every name at kMaxImageNameLength or less, well inside this
        // buffer.
        std::snprintf(buffer, sizeof(buffer), pattern.c_str(), int(frame));
        names.push_back(buffer);
    }
    return names;
}

bool CSprAnimsDef::Parse(char* text, const char* source)
{
    rapidxml::xml_document<char> document;
    // On bad XML nothing is added to m_Animations.
    if (!ParseXMLDocument(document, text, source))
        return false;
    size_t totalFrames = 0;
    for (rapidxml::xml_node<char>* element = document.first_node(); element; element = element->next_sibling())
    {
        if (element->type() != rapidxml::node_element)
            continue;
        auto* animation = new CSprAnimation;
        animation->m_Name = CName(Attribute(element, "name"));
        animation->m_Fps =
            uint16_t(std::clamp(std::strtol(Attribute(element, "fps"), nullptr, 10), 0L, long(kMaxFps)));
        animation->m_PivotX = float(std::atof(Attribute(element, "cx")));
        animation->m_PivotY = float(std::atof(Attribute(element, "cy")));
        // From here the unique_ptr owns the animation, so each continue or break below deletes it.
        // Only the release at the end hands it to m_Animations.
        std::unique_ptr<CSprAnimation> owned(animation);
        const std::string frameText = Attribute(element, "frames");
        // strtol: atoi's overflow is undefined, and "99999999999" must read as too many, not as a few.
        long frames = std::strtol(frameText.c_str(), nullptr, 10);
        // A negative count such as "-3" counts as no frames; the animation is kept.
        if (frames < 0)
        {
            VeskLog(LOG_General, "Sprite animation '%s.%s': %ld frames, read as none", source,
                    animation->m_Name.c_str(), frames);
            frames = 0;
        }
        if (frames > long(kMaxFramesPerAnimation))
        {
            VeskLog(LOG_General, "Sprite animation '%s.%s': %s frames, more than %u; left out", source,
                    animation->m_Name.c_str(), frameText.c_str(), kMaxFramesPerAnimation);
            continue;
        }
        const std::string images = Attribute(element, "images");
        // A comma list is taken as the image names, and "frames" is ignored, e.g. "a,b,c" gives
        // three images.
        if (images.find(',') != std::string::npos)
            animation->m_Images = STLString::split(images, ",");
        else if (!images.empty())
        {
            const std::string where = std::string(source) + "." + animation->m_Name.c_str();
            animation->m_Images = ExpandPattern(images, unsigned(frames), where.c_str());
            // With a positive frame count, an empty result means ExpandPattern refused the pattern
            // and logged it. With zero frames, the animation is kept with no images.
            if (frames > 0 && animation->m_Images.empty())
                continue;
        }
        if (animation->m_Images.size() > kMaxFramesPerAnimation)
        {
            VeskLog(LOG_General, "Sprite animation '%s.%s': %zu images, more than %u; left out", source,
                    animation->m_Name.c_str(), animation->m_Images.size(), kMaxFramesPerAnimation);
            continue;
        }
        // Appends the inner images in reverse, so a,b,c,d becomes a,b,c,d,c,b and neither end
        // repeats. The loop stops after index 1 is copied.
        if (element->first_attribute("toandfro") && animation->m_Images.size() > 2)
            for (size_t i = animation->m_Images.size() - 2; i >= 1; --i)
                animation->m_Images.push_back(animation->m_Images[i]);
        // The total counts the to-and-fro copies. Crossing the limit drops this animation and all
        // later ones, keeps the earlier ones, and Parse still returns true.
        totalFrames += animation->m_Images.size();
        if (totalFrames > kMaxFramesPerDefinition)
        {
            VeskLog(LOG_General, "Sprite animation definition '%s': more than %u frames in all; '%s' and the "
                    "animations after it are left out", source, kMaxFramesPerDefinition, animation->m_Name.c_str());
            break;
        }
        // At most 1024 images plus 1022 to-and-fro copies, so the count fits in 16 bits.
        animation->m_FrameCount = uint16_t(animation->m_Images.size());
        m_Animations.push_back(owned.release());
    }
    return true;
}

CSprAnimation* CSprAnimsDef::Get(const CName& definition, const CName& animation)
{
    const std::string key = definition.c_str();
    // An empty name returns null before the cache is touched.
    if (key.empty())
        return nullptr;
    CSprAnimsDef* def = nullptr;
    auto found = s_Cache.find(key);
    if (found != s_Cache.end())
        def = found->second;
    else
    {
        // Without a file manager the path stays empty, the reader stays null and the check below
        // fails.
        std::string path = GFileManager ? GFileManager->GetDataFilePath("definitions/%s.aspr", key.c_str()) : "";
        std::unique_ptr<IFile> file(path.empty() ? nullptr : GFileManager->CreateFileReader(path));
        VESK_CHECK_V(file, nullptr, "Sprite animation definition 'definitions/%s.aspr' cannot be opened", key.c_str());
        const unsigned size = file->GetSize();
        // nothrow makes an absurd file size fail the check instead of throwing. The extra byte
        // holds the terminator that rapidxml needs, since it parses zero-terminated text in place.
        std::unique_ptr<char[]> text(new (std::nothrow) char[size_t(size) + 1]);
        VESK_CHECK_V(text && (size == 0 || file->Serialize(text.get(), size) == size), nullptr,
                     "Sprite animation definition 'definitions/%s.aspr' cannot be read", key.c_str());
        text[size] = 0;
        auto parsed = std::make_unique<CSprAnimsDef>();
        // A definition that fails to parse is not cached, so the next Get reads the file again.
        if (!parsed->Parse(text.get(), path.c_str()))
            return nullptr;
        def = parsed.release();
        s_Cache[key] = def;
    }

    // A linear search in file order; when names repeat, the first match wins.
    for (CSprAnimation* candidate : def->m_Animations)
        if (candidate->m_Name == animation)
        {
            // Rebuilt on every call, so m_Textures lines up one-to-one with m_Images, with null
            // entries when there is no resource manager.
            candidate->m_Textures.clear();
            for (const std::string& image : candidate->m_Images)
                candidate->m_Textures.push_back(GResourceManager ? GResourceManager->GetResource<CTexture>(image, 0)
                                                                 : nullptr);
            return candidate;
        }
    return nullptr;
}

void CSprAnimsDef::ReleaseCache()
{
    // Each definition's destructor deletes its animations, so every pointer Get returned is
    // invalid after this.
    for (auto& entry : s_Cache)
        delete entry.second;
    s_Cache.clear();
}
