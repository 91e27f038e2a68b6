#include "PhysicsTestSupport.h"

#include "core/DebuggerOutput.h"
#include "core/ErrorSystem.h"
#include "core/Log.h"
#include "core/Name.h"
#include "reflection/EngineTypes.h"
#include "reflection/Object.h"
#include "reflection/RTTISystem.h"

#include <gtest/gtest.h>

#include <clocale>

namespace
{
// Keeps the log chain but writes nothing itself: diagnostics are checked through CLogCapture.
class CQuietLog : public CDebuggerOutput
{
public:
    void Write(ELogName, const char*) override {}
};

class CPhysicsEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        std::setlocale(LC_NUMERIC, "C");
        GNames = new CNamesMap;
        GLog = new CQuietLog;
        GError = new IErrorSystem;
        IErrorSystem::s_BreakOnAssert = false;
        GRTTI = new CRTTISystem;
        RegisterEngineStructures();
    }

    void TearDown() override
    {
        CObject::ReleaseDestroyedObjects();
        delete GRTTI;
        GRTTI = nullptr;
        CObject::ReleaseDestroyedObjects();
        delete GError;
        GError = nullptr;
        delete GLog;
        GLog = nullptr;
        delete GNames;
        GNames = nullptr;
    }
};

::testing::Environment* const s_Environment = ::testing::AddGlobalTestEnvironment(new CPhysicsEnvironment);
} // namespace

CLogCapture::CLogCapture()
{
    GLog->AddOutput(this);
}

CLogCapture::~CLogCapture()
{
    GLog->RemoveOutput(this);
}

void CLogCapture::Write(ELogName channel, const char* text)
{
    m_Lines.push_back(text);
}

bool CLogCapture::HasLineContaining(const std::string& part) const
{
    for (const std::string& line : m_Lines)
        if (line.find(part) != std::string::npos)
            return true;
    return false;
}

b2Body* MakeBody(b2World& world, b2BodyType type, const b2Vec2& position, const b2Shape& shape, float density)
{
    b2BodyDef def;
    def.type = type;
    def.position = position;
    b2Body* body = world.CreateBody(&def);
    body->CreateFixture(&shape, density);
    return body;
}

b2Body* MakeBox(b2World& world, b2BodyType type, const b2Vec2& position, float hx, float hy)
{
    b2PolygonShape box;
    box.SetAsBox(hx, hy);
    return MakeBody(world, type, position, box);
}
