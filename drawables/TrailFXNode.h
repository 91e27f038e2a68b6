#pragma once
#include "core/math/TexCoord.h"
#include "core/math/Vector3.h"
#include "drawables/DrawableNode.h"

#include <string>
#include <vector>

class CTexture;

// A camera-facing ribbon left behind by a moving node: hang it under the node it follows. A point is
// laid each time the node has moved "Width" further; points older than "LifeTime" go. The texture's u
// runs along the trail by age (0 at the head, 0.99 at the tail end), v across it, so a texture that
// fades along u makes the trail fade out behind. Points are capped (MaxPoints; the oldest go first).
// Recycled point records are kept for the program's life (ReleaseCache). Main thread only.
class CTrailFXNode : public CDrawableNode
{
    VESK_DECLARE_CLASS(CTrailFXNode, CDrawableNode)
public:
    // Bounds the ribbon however long its points live: 2 vertices per point in a 16-bit strip.
    static constexpr unsigned MaxPoints = 512;

    struct TrailNode
    {
        float m_Created = 0.0f; // game time
        Vector3 m_Position;
        Vector3 m_Direction; // unit
        TrailNode* m_Prev = nullptr;
        TrailNode* m_Next = nullptr;
    };

    CTrailFXNode();
    void InitClass(CPropertyBuilder& builder);

    // No new points; the node destroys itself once its trail has run out.
    void Die() { m_Detached = true; }
    bool IsDetached() const { return m_Detached; }
    // A record from the free list (or a new one) stamped with the current game time.
    static TrailNode* GetNewNode();
    static void ReleaseCache();

    void OnInitialize() override;
    void OnTick(float dt) override;
    void CreateRenderObjects() override;
    void OnRelease() override;

    unsigned GetNumPoints() const { return m_NumPoints; }
    const TrailNode* GetOldest() const { return m_Head; }
    const std::vector<Vector3>& GetVertices() const { return m_Vertices; }
    const std::vector<TexCoord>& GetTexCoords() const { return m_TexCoords; }

    // --- Reflected ---
    std::string m_Texture;
    float m_Width = 0.5f;
    float m_LifeTime = 0.5f;

private:
    void Append(const Vector3& position, const Vector3& direction);
    void PopOldest();
    void ReleasePoints();
    void BuildGeometry(float now);
    float Now() const;
    bool HasUsableSettings();

    CTexture* m_TextureObject = nullptr;
    Vector3 m_LastSample;
    Vector3 m_LastPosition;
    float m_Moved = 0.0f;
    TrailNode* m_Head = nullptr; // oldest
    TrailNode* m_Tail = nullptr; // newest
    unsigned m_NumPoints = 0;
    std::vector<Vector3> m_Vertices;
    std::vector<TexCoord> m_TexCoords;
    RenderObject* m_RenderObject = nullptr;
    bool m_Detached = false;
    bool m_Warned = false;
    float m_OwnTime = 0.0f; // stands in for the game time without a game

    static std::vector<TrailNode*> s_FreeTrailNodes;
};
