#pragma once
// Shared by the physics tests: the services environment, a log recorder and small Box2D helpers.
#include "core/OutputDevice.h"

#include <box2d/box2d.h>

#include <string>
#include <vector>

// Lines that reach the log while it lives (chained behind GLog).
class CLogCapture : public IOutputDevice
{
public:
    CLogCapture();
    ~CLogCapture() override;
    void Write(ELogName channel, const char* text) override;

    const std::vector<std::string>& Lines() const { return m_Lines; }
    bool HasLineContaining(const std::string& part) const;
    void Clear() { m_Lines.clear(); }

private:
    std::vector<std::string> m_Lines;
};

// The simulation step every test uses.
constexpr float TestStep = 1.0f / 60.0f;

// A body of one fixture at `position`; the shape is copied.
b2Body* MakeBody(b2World& world, b2BodyType type, const b2Vec2& position, const b2Shape& shape, float density = 1.0f);
// A box body of half extents (hx, hy).
b2Body* MakeBox(b2World& world, b2BodyType type, const b2Vec2& position, float hx, float hy);
