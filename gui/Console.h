#pragma once
#include "core/OutputDevice.h"
#include "render/TriangleBuffer.h"
#include "scene/WorldServices.h"

#include <memory>
#include <string>
#include <vector>

struct RenderObject;

// The debug console: a short list of recent messages drawn in the "Debug2D" pass, each line in light
// yellow over a black shadow. Shown, and fed, only while the world's view-filter bit 4 is set;
// otherwise messages are dropped at once. Lines stay 5 s after the last message, then go one per
// second, oldest first. While it exists it is the scene's console service ("Template not found"
// lines arrive through it). One instance, GConsole, made by the system. Main thread only.
class CConsole : public IConsoleServices
{
public:
    static constexpr size_t MaxLines = 19;
    static constexpr size_t MaxMessage = 200;

    CConsole();
    ~CConsole() override;
    CConsole(const CConsole&) = delete;
    CConsole& operator=(const CConsole&) = delete;

    void AddLine(const char* text);
    // printf rules, cut to MaxMessage characters; ignored without a game object.
    void AddArgsLine(const char* format, ...) VESK_PRINTF(2, 3);
    void Clear();
    // Forgets every line's render objects (the renderer dropped them, or the font changed); the lines
    // are drawn anew on the next tick.
    void InvalidateRenderObjects();
    void OnTick(float dt);
    // While automatic screenshots run the console stays empty.
    void SetScreenshotsRunning(bool running) { m_ScreenshotsRunning = running; }

    size_t GetNumLines() const { return m_Lines.size(); }
    const std::string& GetLine(size_t i) const { return m_Lines[i]->m_Text; }

    // IConsoleServices: the line goes to the log and to the console.
    void Print(const std::string& line) override;
    void DropStaleRenderObjects() override { InvalidateRenderObjects(); }

    float m_ExpiryTime = 0.0f;

private:
    struct Line
    {
        std::string m_Text;
        TriangleBuffer m_TextBuffer;
        TriangleBuffer m_ShadowBuffer;
        RenderObject* m_TextObject = nullptr;
        RenderObject* m_ShadowObject = nullptr;
    };
    static void ReleaseObjects(Line& line);
    void RemoveOldest();
    static bool IsShown();

    std::vector<std::unique_ptr<Line>> m_Lines;
    float m_Time = 0.0f;
    bool m_ScreenshotsRunning = false;
};

extern CConsole* GConsole;
