// A deterministic run through the whole stack (nodes, world tick, physics step, transform copies),
// hashed and compared with the value this build has always produced. A change of the hash means the
// simulation changed: check why before updating the expected value.
#include "PhysicsTestSupport.h"

#include "physics/PhysicsBlob2DNode.h"
#include "physics/PhysicsDistanceJoint2DNode.h"
#include "physics/PhysicsRevoluteJoint2DNode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>

namespace
{
class GoldenRunTest : public PhysicsSceneTest
{
};

uint64_t Mix(uint64_t hash, float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    for (int i = 0; i < 4; ++i)
    {
        hash ^= (bits >> (8 * i)) & 0xFF;
        hash *= 0x100000001B3ull; // FNV-1a
    }
    return hash;
}
} // namespace

TEST_F(GoldenRunTest, SceneRunHashesToTheExpectedValue)
{
    std::vector<CNode*> nodes;
    nodes.push_back(MakeBody("Floor", {0, 0}, PBT_Static, {BoxShape({20, 1})}));
    std::vector<CPhysicsBody2DNode*> bodies;
    for (int i = 0; i < 12; ++i)
    {
        Vector2 at(-5.5f + float(i), 3.0f + 0.7f * float(i % 3));
        CPhysicsShape2D* shape = i % 2 ? static_cast<CPhysicsShape2D*>(CircleShape(0.35f)) : BoxShape({0.7f, 0.7f});
        bodies.push_back(MakeBody("Piece", at, PBT_Dynamic, {shape}));
        nodes.push_back(bodies.back());
    }
    for (int i = 0; i + 1 < 12; i += 2)
    {
        auto* strand = MakeNode<CPhysicsDistanceJoint2DNode>("Strand");
        strand->m_Body1 = bodies[i];
        strand->m_Body2 = bodies[i + 1];
        strand->m_FrequencyHz = 4.5f;
        strand->m_DampingRatio = 0.04f;
        strand->SetAllowShrink(i % 4 == 0);
        nodes.push_back(strand);
    }
    auto* hinge = MakeNode<CPhysicsRevoluteJoint2DNode>("Hinge");
    hinge->m_Body1 = bodies[1];
    hinge->m_Body2 = bodies[2];
    hinge->m_Offset1 = Vector2(0.5f, 0);
    nodes.push_back(hinge);
    auto* blob = MakeNode<CPhysicsBlob2DNode>("Blob");
    blob->CreateTransform()->SetPosition(Vector3(4, 6, 0));
    nodes.push_back(blob);
    for (CNode* node : nodes)
        GWorld->AddNodeToRoot(node);

    uint64_t hash = 0xCBF29CE484222325ull;
    for (int tick = 0; tick < 300; ++tick)
    {
        Tick();
        for (CNode* node : nodes)
            if (CTransform* transform = node->GetTransform())
            {
                hash = Mix(hash, transform->GetPosition().x);
                hash = Mix(hash, transform->GetPosition().y);
                hash = Mix(hash, transform->GetRotation().z);
            }
    }
    // The run itself is sane: everything landed on the floor and stayed in the room.
    for (CPhysicsBody2DNode* body : bodies)
    {
        EXPECT_GT(body->GetTransform()->GetPosition().y, 0.0f);
        EXPECT_LT(std::fabs(body->GetTransform()->GetPosition().x), 10.0f);
    }
    EXPECT_EQ(hash, 0xA032EDCB58E44709ull) << std::hex << "hash 0x" << hash;
}
