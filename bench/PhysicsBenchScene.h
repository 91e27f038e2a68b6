#pragma once
// The benchmark's scene, described once so that the engine side and the raw Box2D side build the same
// thing: a walled floor, 300 dynamic boxes and discs in a 20 x 15 grid, and 200 springy strands between
// horizontal neighbours (the game's strand settings).
#include <vector>

namespace PhysicsBench
{
struct Body
{
    float x, y;
    bool circle;
};
struct Joint
{
    int a, b; // indices into the bodies
};

constexpr int Columns = 20;
constexpr int Rows = 15;
constexpr int JointCount = 200;
constexpr int Steps = 600;
constexpr float Step = 1.0f / 60.0f;
constexpr float HalfSize = 0.35f;
constexpr float FrequencyHz = 4.5f;
constexpr float DampingRatio = 0.04f;
constexpr float Friction = 0.2f;
constexpr float Restitution = 0.5f;

// Floor and walls: centre x, centre y, half width, half height.
struct Wall
{
    float x, y, hx, hy;
};
inline std::vector<Wall> Walls()
{
    return {{0.0f, -0.5f, 15.0f, 0.5f}, {-14.5f, 10.0f, 0.5f, 10.0f}, {14.5f, 10.0f, 0.5f, 10.0f}};
}

inline std::vector<Body> Bodies()
{
    std::vector<Body> bodies;
    for (int row = 0; row < Rows; ++row)
        for (int column = 0; column < Columns; ++column)
            bodies.push_back({-9.5f + float(column), 1.0f + 1.1f * float(row), (row + column) % 2 == 1});
    return bodies;
}

inline std::vector<Joint> Joints()
{
    std::vector<Joint> joints;
    for (int row = 0; row < Rows && int(joints.size()) < JointCount; ++row)
        for (int column = 0; column + 1 < Columns && int(joints.size()) < JointCount; ++column)
            joints.push_back({row * Columns + column, row * Columns + column + 1});
    return joints;
}
} // namespace PhysicsBench
