/*
 * Keeps recent debug messages as Line records, each with its text and lazily built text and shadow
 * render objects. AddLine accepts a message only while the console is shown, caps its length and
 * the line count, and pushes back the expiry time. OnTick ages lines out one at a time and, while
 * shown, builds any missing render objects and places each line down the screen. ReleaseObjects is
 * where render objects go back to the renderer, for trimming, clearing and invalidation alike.
 */
#include "gui/Console.h"

#include "core/Check.h"
#include "core/math/Matrix.h"
#include "render/RenderObject.h"
#include "render/RenderText.h"
#include "render/Renderer.h"
#include "scene/Game.h"
#include "scene/World.h"

#include <cstdarg>
#include <cstdio>

CConsole* GConsole = nullptr;

namespace
{
constexpr float kFirstExpiry = 5.0f;
constexpr float kNextExpiry = 1.0f;
constexpr int kViewFilterBit = 4;
const char* const kFont = "small.8.0.0.0";
} // namespace

CConsole::CConsole()
{
    GConsole = this;
    InstallConsoleServices(this);
}

CConsole::~CConsole()
{
    Clear();
    // This uninstalls the console only when it is still the installed service, so a service
    // installed later is left in place.
    if (&ConsoleServices() == static_cast<IConsoleServices*>(this))
        InstallConsoleServices(nullptr);
    if (GConsole == this)
        GConsole = nullptr;
}

bool CConsole::IsShown() { return GWorld && GWorld->IsViewFilter(kViewFilterBit); }

void CConsole::Print(const std::string& line)
{
    IConsoleServices::Print(line);
    AddLine(line.c_str());
}

void CConsole::AddLine(const char* text)
{
    if (!IsShown() || !text || !*text)
        return;
    auto line = std::make_unique<Line>();
    line->m_Text = text;
    if (line->m_Text.size() > MaxMessage)
        line->m_Text.resize(MaxMessage);
    m_Lines.push_back(std::move(line));
    // The 20th line drops the oldest one, which releases its render objects, so at most MaxLines
    // remain.
    while (m_Lines.size() > MaxLines)
        RemoveOldest();
    // Each new message sets the first expiry 5 s past now; after that, OnTick drops one line per
    // second.
    m_ExpiryTime = m_Time + kFirstExpiry;
}

void CConsole::AddArgsLine(const char* format, ...)
{
    if (!GGame || !IsShown() || !format)
        return;
    // The buffer has one byte more than MaxMessage for the terminator, so vsnprintf cuts the text
    // at 200 characters.
    char text[MaxMessage + 1];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    AddLine(text);
}

void CConsole::ReleaseObjects(Line& line)
{
    if (GRenderer)
    {
        GRenderer->ReleaseRenderObject(line.m_TextObject);
        GRenderer->ReleaseRenderObject(line.m_ShadowObject);
    }
    // The pointers are nulled even without a renderer, so OnTick sees them missing and rebuilds
    // both objects.
    line.m_TextObject = line.m_ShadowObject = nullptr;
}

void CConsole::RemoveOldest()
{
    if (m_Lines.empty())
        return;
    ReleaseObjects(*m_Lines.front());
    m_Lines.erase(m_Lines.begin());
}

void CConsole::Clear()
{
    for (auto& line : m_Lines)
        ReleaseObjects(*line);
    m_Lines.clear();
}

void CConsole::InvalidateRenderObjects()
{
    for (auto& line : m_Lines)
        ReleaseObjects(*line);
}

void CConsole::OnTick(float dt)
{
    m_Time += dt;
    if (m_ScreenshotsRunning)
    {
        Clear();
        return;
    }
    // This runs whether or not the console is shown, so lines keep expiring while it is hidden.
    if (m_ExpiryTime < m_Time)
    {
        RemoveOldest();
        m_ExpiryTime = m_Time + kNextExpiry;
    }
    if (!IsShown() || m_Lines.empty() || !GRenderer)
        return;
    CFontResource* font = RenderText().FindFont(kFont);
    if (!font)
        return;
    const unsigned short pass = RPASS_DEBUG_2D;
    for (size_t i = 0; i < m_Lines.size(); ++i)
    {
        Line& line = *m_Lines[i];
        // Line i is drawn 9 units below line i - 1, starting at 9; its shadow sits one unit right
        // of and one unit below the text.
        const float y = 9.0f * float(i + 1);
        if (!line.m_TextObject || !line.m_ShadowObject)
        {
            ReleaseObjects(line);
            auto make = [&](TriangleBuffer& buffer, const Color& color, short depth) {
                RenderObject* object =
                    GRenderer->AddTextBuffered(pass, font, Vector3(0.0f, 0.0f, 0.0f), color, &buffer, line.m_Text.c_str());
                if (object)
                {
                    object->m_Depth = depth;
                    object->m_Matrix = new Matrix(Matrix::MakeTranslation(Vector3()));
                    // Clearing RF_WorldSpace and setting RF_OwnsMatrix flags the object as placed
                    // by this matrix outside world space and as owning the matrix.
                    object->m_Flags = uint8_t((object->m_Flags & ~RenderObject::RF_WorldSpace) | RenderObject::RF_OwnsMatrix);
                }
                return object;
            };
            line.m_TextObject = make(line.m_TextBuffer, Color(1.0f, 1.0f, 0.6f, 1.0f), 32001);
            line.m_ShadowObject = make(line.m_ShadowBuffer, Color(0.0f, 0.0f, 0.0f, 1.0f), 32000);
        }
        if (line.m_TextObject)
            line.m_TextObject->m_Matrix->SetTranslation(Vector3(1.0f, y, 0.0f));
        if (line.m_ShadowObject)
            line.m_ShadowObject->m_Matrix->SetTranslation(Vector3(2.0f, y + 1.0f, 0.0f));
    }
}
