#pragma once
#include "tools/common/Diagnostics.h"
#include "tools/scenebuild/SceneBuilder.h"

#include <string>

// Compiles a level source (LevelSource.h) into the level's scene archive through the scene builder,
// so every template, class and property is checked as in scene sources. Needs CToolServices and the
// template folder (CSceneBuilder::SetTemplateFolder); one builder per level, main thread only.
class CLevelBuilder
{
public:
    explicit CLevelBuilder(const std::string& sourceName);

    bool Parse(const std::string& text);
    bool Write(const std::string& output);
    // The level form's own errors and then the scene builder's, in one report.
    const CDiagnostics& GetDiagnostics() const { return m_Report; }

private:
    void Collect();

    CDiagnostics m_Form;
    CSceneBuilder m_Scene;
    CDiagnostics m_Report;
};
