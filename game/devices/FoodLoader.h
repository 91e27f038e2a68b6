#pragma once
#include "scene/Node.h"

#include <string>
#include <vector>

class CGOWebObject;

// A magazine of food pieces in a row beside a sucker: whenever the sucker is empty and nothing flies,
// the front piece is shot into it at (5, 0) and a new piece joins the back of the row. The pieces come
// from the templates of "Objects" in turn. Main thread only.
class CGOFoodLoader : public CNode
{
    VESK_DECLARE_CLASS(CGOFoodLoader, CNode)
public:
    static constexpr unsigned MagazineSize = 5;
    static constexpr float PieceSpacing = 0.71f;
    static constexpr float FirstOffset = 0.32f;
    static constexpr float ReloadSpeed = 5.0f;
    static constexpr float ReloadDelay = 0.25f;

    CGOFoodLoader();
    void InitClass(CPropertyBuilder& builder);

    void OnPlay() override;
    void OnTick(float dt) override;
    void OnRelease() override;
    void OnGlobalMessage(const std::string& message, unsigned int value) override;

    // The pieces of the magazine, front first.
    std::vector<CGOWebObject*> GetPieces() const;
    // Shoots the front piece (the "reload" message).
    void Reload();

    // --- Reflected ---
    CGOWebObject* m_WebObjectToLoad = nullptr;
    std::vector<std::string> m_Objects;

private:
    bool AddPiece();
    void LayOut();
    void OnMotionFinished(CNode* node, unsigned char event, void* payload);

    unsigned m_NextObject = 0;
    float m_NextAllowed = 0.0f;
    class CMotionSpriteNode* m_Motion = nullptr;
};
