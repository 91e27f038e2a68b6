#include "tools/levelbuild/LevelBuilder.h"

#include "tools/levelbuild/LevelSource.h"

CLevelBuilder::CLevelBuilder(const std::string& sourceName)
    : m_Form(sourceName), m_Scene(sourceName), m_Report(sourceName)
{
}

bool CLevelBuilder::Parse(const std::string& text)
{
    const std::string scene = LevelSource::ToSceneSource(text, m_Form);
    // The scene builder still checks the lines the form could read, so one run reports every error.
    const bool built = m_Scene.Parse(scene);
    Collect();
    return built && !m_Form.HasErrors();
}

bool CLevelBuilder::Write(const std::string& output)
{
    const bool written = !m_Form.HasErrors() && m_Scene.Write(output);
    Collect();
    return written;
}

void CLevelBuilder::Collect()
{
    m_Report = CDiagnostics(m_Form.GetFile());
    m_Report.Append(m_Form);
    m_Report.Append(m_Scene.GetDiagnostics());
}
