/*
 * Builds a CParticleFXResource from a line-based text and writes it as XML. Parse starts an
 * emitter on each unindented line. It passes every key=value word, on that line or on the indented
 * lines after it, to Assign, which sets the value by property path on the latest emitter; errors
 * are collected and parsing goes on. After the last line each emitter goes through the engine's
 * check on a copy. Write, after a successful Parse, turns the resource into XML text, loads that
 * text back and compares it with the built emitters before it replaces the output file.
 */
#include "tools/pfxbuild/ParticleSource.h"

#include "drawables/ParticleFXResource.h"
#include "reflection/Struct.h"
#include "reflection/XMLSerialization.h"
#include "tools/common/SourceLine.h"
#include "tools/common/ToolFiles.h"
#include "tools/scenebuild/PropertyPath.h"

#include <rapidxml/rapidxml.hpp>

CParticleSource::CParticleSource(const std::string& sourceName)
    : m_Diagnostics(sourceName), m_Effect(CObject::CreateObject<CParticleFXResource>())
{
}

CParticleSource::~CParticleSource()
{
    if (m_Effect)
        m_Effect->Release();
}

void CParticleSource::Assign(int line, unsigned emitter, const std::string& word)
{
    // Splits at the first '=' only, so a value may itself contain '='. "=5" is refused, but "Key="
    // passes an empty value on to PropertyPath.
    const size_t equals = word.find('=');
    if (equals == std::string::npos || equals == 0)
    {
        m_Diagnostics.Error(line, "expected key=value, found \"" + word + "\"");
        return;
    }
    const std::string key = word.substr(0, equals);
    std::string error;
    // For emitter 1, "SpawnRate=60" sets the path "Emitters.1.SpawnRate" to "60".
    if (!PropertyPath::Assign(m_Effect, "Emitters." + std::to_string(emitter) + "." + key, word.substr(equals + 1),
                              error))
        m_Diagnostics.Error(line, error);
}

bool CParticleSource::Parse(const std::string& text)
{
    const std::vector<std::string> lines = CSourceLine::SplitLines(text);
    for (size_t i = 0; i < lines.size(); ++i)
    {
        const int line = int(i) + 1;
        CSourceLine source;
        std::string error;
        if (!source.Parse(lines[i], error))
        {
            m_Diagnostics.Error(line, error);
            continue;
        }
        if (source.IsEmpty())
            continue;
        const std::vector<std::string>& words = source.GetWords();
        size_t first = 0;
        if (source.GetIndent() == 0)
        {
            // The name must not look like a key, so "emitter SpawnRate=60" is refused instead of
            // making an emitter with that name.
            if (words[0] != "emitter" || words.size() < 2 || words[1].find('=') != std::string::npos)
            {
                m_Diagnostics.Error(line, "expected \"emitter <Name> key=value ...\"");
                continue;
            }
            if (m_Effect->m_Emitters.size() >= CParticleFXResource::MaxEmitters)
            {
                m_Diagnostics.Error(line, "more than " + std::to_string(CParticleFXResource::MaxEmitters) + " emitters");
                continue;
            }
            // A duplicate name is reported, but the emitter is still added, so its keys go on
            // being checked.
            for (const ParticleEmitter& emitter : m_Effect->m_Emitters)
                if (emitter.m_Name == words[1])
                    m_Diagnostics.Error(line, "a second emitter named \"" + words[1] + "\"");
            m_Effect->m_Emitters.emplace_back();
            m_Effect->m_Emitters.back().m_Name = words[1];
            // Skips "emitter" and the name; indented lines start their keys at word 0.
            first = 2;
        }
        else if (m_Effect->m_Emitters.empty())
        {
            m_Diagnostics.Error(line, "an indented line before the first emitter");
            continue;
        }
        for (size_t w = first; w < words.size(); ++w)
            Assign(line, unsigned(m_Effect->m_Emitters.size() - 1), words[w]);
    }
    if (m_Effect->m_Emitters.empty())
        m_Diagnostics.FileError("no emitter");
    // The engine's own check, on a copy: what it would refuse or repair at run time is an error here.
    for (const ParticleEmitter& emitter : m_Effect->m_Emitters)
    {
        ParticleEmitter copy = emitter;
        // Validate may change fields instead of failing, so MaxParticles, TextureGrid and
        // SpawnRate are also compared with the original to catch a repair.
        if (!copy.Validate(m_Diagnostics.GetFile()) || copy.m_MaxParticles != emitter.m_MaxParticles ||
            copy.m_TextureGrid != emitter.m_TextureGrid || copy.m_SpawnRate != emitter.m_SpawnRate)
            m_Diagnostics.FileError("emitter \"" + emitter.m_Name +
                                    "\" fails the engine's check (rate and life above 0, sizes not negative, "
                                    "MaxParticles 1..1024, TextureGrid 1..16)");
    }
    return !m_Diagnostics.HasErrors();
}

bool CParticleSource::Write(const std::string& output)
{
    rapidxml::xml_document<char> document;
    ObjectToXML(m_Effect, document);
    const std::string text = XMLToString(document);

    // Read back through the engine: the same emitters must come out.
    CObject* loaded = ObjectFromXML(text, CParticleFXResource::GetStaticClass(), output.c_str());
    auto* effect = Cast<CParticleFXResource>(loaded);
    bool same = effect && effect->m_Emitters.size() == m_Effect->m_Emitters.size();
    CStruct* emitterStruct = ParticleEmitter::GetStaticStruct();
    // The `same &&` test ends the loop at the first difference. It also keeps a null effect from
    // being read, since same is already false when the cast fails.
    for (size_t i = 0; same && i < effect->m_Emitters.size(); ++i)
        same = emitterStruct->Compare(&effect->m_Emitters[i], &m_Effect->m_Emitters[i], 0);
    // The loaded object is released before the result is used, on every path.
    if (loaded)
        loaded->Release();
    if (!same)
    {
        m_Diagnostics.FileError("the written effect does not read back as built");
        return false;
    }
    std::string error;
    if (!ToolFiles::WriteReplacing(output, text.data(), unsigned(text.size()), error))
    {
        m_Diagnostics.FileError(error);
        return false;
    }
    return true;
}
