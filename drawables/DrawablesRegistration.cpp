/*
 * Sets up and tears down the drawable layer's class data. Registration first registers the render
 * classes, then gives each drawable class an editor category and builds the particle effects'
 * shared index table. Releasing frees the caches the effect nodes keep for the program's life.
 */
#include "drawables/DrawablesRegistration.h"

#include "drawables/AnimatedSpriteNode.h"
#include "drawables/BorderNode.h"
#include "drawables/DrawableNode.h"
#include "drawables/EditPointNode.h"
#include "drawables/MotionBlurNode.h"
#include "drawables/MotionResource.h"
#include "drawables/MotionSpriteNode.h"
#include "drawables/ParticleFXNode.h"
#include "drawables/ParticleFXResource.h"
#include "drawables/PointsNode.h"
#include "drawables/SpriteDeformerGrid.h"
#include "drawables/SpriteDeformerTexture.h"
#include "drawables/SpriteDeformerVerts.h"
#include "drawables/SpriteNode.h"
#include "drawables/TiledMapNode.h"
#include "drawables/TiledMapResource.h"
#include "drawables/TrailFXNode.h"
#include "render/RenderRegistration.h"

void RegisterDrawableClasses()
{
    RegisterRenderClasses();
    CDrawableNode::GetStaticClass()->SetCategory(CName("Drawable"));
    CMotionBlurNode::GetStaticClass()->SetCategory(CName("Drawable"));
    // The six sprite-family classes share one category, set in the loop below.
    CClass* sprites[] = {
        CSpriteNode::GetStaticClass(),          CSpriteDeformerTexture::GetStaticClass(),
        CSpriteDeformerGrid::GetStaticClass(),  CSpriteDeformerVerts::GetStaticClass(),
        CAnimatedSpriteNode::GetStaticClass(),  CMotionSpriteNode::GetStaticClass(),
    };
    for (CClass* cls : sprites)
        cls->SetCategory(CName("Drawable/Sprite"));
    // Edit points go under Editor and the three file-backed types under Resource, so the editor
    // groups them apart from the drawable nodes.
    CEditPointNode::GetStaticClass()->SetCategory(CName("Editor"));
    CMotionResource::GetStaticClass()->SetCategory(CName("Resource"));
    CParticleFXResource::GetStaticClass()->SetCategory(CName("Resource"));
    CParticleFXNode::GetStaticClass()->SetCategory(CName("Drawable/FX"));
    CTrailFXNode::GetStaticClass()->SetCategory(CName("Drawable/FX"));
    CPointsNode::GetStaticClass()->SetCategory(CName("Drawable"));
    CTiledMapNode::GetStaticClass()->SetCategory(CName("Drawable"));
    CBorderNode::GetStaticClass()->SetCategory(CName("Drawable/GUI"));
    CTiledMapResource::GetStaticClass()->SetCategory(CName("Resource"));
    // The shared index table exists before the first effect plays.
    CParticleFXNode::GetIndices();
}

void ReleaseDrawableCaches()
{
    // Releases the pooled particles and the shared index table that registration built through
    // GetIndices.
    CParticleFXNode::ReleaseCache();
    CTrailFXNode::ReleaseCache();
    CTiledMapNode::ReleaseCache();
}
