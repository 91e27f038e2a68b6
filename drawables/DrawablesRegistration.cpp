#include "drawables/DrawablesRegistration.h"

#include "drawables/AnimatedSpriteNode.h"
#include "drawables/DrawableNode.h"
#include "drawables/EditPointNode.h"
#include "drawables/MotionBlurNode.h"
#include "drawables/MotionResource.h"
#include "drawables/MotionSpriteNode.h"
#include "drawables/SpriteDeformerGrid.h"
#include "drawables/SpriteDeformerTexture.h"
#include "drawables/SpriteDeformerVerts.h"
#include "drawables/SpriteNode.h"
#include "render/RenderRegistration.h"

void RegisterDrawableClasses()
{
    RegisterRenderClasses();
    CClass* drawables[] = {
        CDrawableNode::GetStaticClass(),         CSpriteNode::GetStaticClass(),
        CAnimatedSpriteNode::GetStaticClass(),   CMotionSpriteNode::GetStaticClass(),
        CSpriteDeformerGrid::GetStaticClass(),   CSpriteDeformerTexture::GetStaticClass(),
        CSpriteDeformerVerts::GetStaticClass(),  CMotionBlurNode::GetStaticClass(),
    };
    for (CClass* cls : drawables)
        cls->SetCategory(CName("Drawables"));
    CEditPointNode::GetStaticClass()->SetCategory(CName("Editor"));
    CMotionResource::GetStaticClass()->SetCategory(CName("Resources"));
}
