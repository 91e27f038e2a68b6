#pragma once
// Shared by the drawable tests: the services environment, a render seam that hands out plain render
// objects, a world over a private data folder with a file and resource manager, and file makers
// (pictures, atlas entries, definitions, motion sprites). Also the scene-building helpers a picture
// test of sprites can reuse once the renderer draws.
#include "files/FileManager.h"
#include "resources/ResourceManager.h"
#include "scene/Game.h"
#include "tests/support/FakeRenderServices.h"
#include "tests/support/LogCapture.h"
#include "tests/support/SceneBuilders.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CSpriteNode;

// One piece record of a hand-made motion file.
struct MsprPiece
{
    uint8_t kind = 1;
    uint32_t offset = 0;
    uint16_t indexCount = 6;
};

// The fields of a hand-made ".mspr" file, encoded in the layout of the given version.
struct MsprFile
{
    uint16_t version = 3;
    std::string header = "test";
    float worldScale = 1.0f;
    uint16_t divisor = 30;
    std::string texture = "atlas";
    float width = 60.0f, height = 30.0f;
    uint8_t fps = 10;
    std::vector<std::pair<std::string, std::vector<uint32_t>>> animations;
    std::string vertexData;
    std::vector<MsprPiece> pieces;
    // Counts written instead of the real ones (damaged files).
    std::optional<uint32_t> animationCount, firstFrameCount, vertexSize;
    std::optional<uint16_t> pieceCount;

    std::string Encode() const;
    // Two animations over three pieces of kinds 1, 0 and 2: "idle" (2 frames), "jump" (3 frames).
    static MsprFile Sample();
    // Frame entry: first piece in the low half, count in the high half.
    static uint32_t Frame(unsigned first, unsigned count) { return (count << 16) | first; }
};

// A sprite with its own transform at `position` in `passes` (not yet added).
CSpriteNode* MakeSprite(const std::string& name, const std::string& texture, unsigned short passes,
                        const Vector3& position = Vector3());

// A small scene of sprites for picture checks, under `parent`, in the 2D pass `passes`: a textured sprite
// at one texel per unit anchored at its top-left corner (100, 100), the same picture 64 units wide and
// tinted red (centred at 300, 150), and an untextured half-transparent 50 x 30 rectangle at (500, 100).
// The textures are named by the caller (both must exist).
void BuildSpriteGallery(CNode* parent, unsigned short passes, const std::string& texture);

class DrawablesFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // One frame as the system runs it: the game (world) tick, the destruction queue, the frame counter.
    void Tick(float dt);
    // Adds to the world's root and initializes now.
    void Add(CNode* node) { AddToWorld({node}); }

    std::string DataPath(const std::string& relative) const;
    void WriteData(const std::string& relative, const std::string& bytes);
    // "textures/<name>.png" of one colour.
    void WritePng(const std::string& name, unsigned width, unsigned height);
    // An atlas definition with one entry, loaded into the resource manager.
    void AddAtlasEntry(const std::string& name, const std::string& atlas, int x, int y, int w, int h, int wba, int hba,
                       int ox, int oy);

    CTempFolder m_Folder{"vesk_draw"};
    CFakeRenderServices m_Render;
    CLogCapture m_Log;
    std::unique_ptr<CFileManager> m_Files;
    std::unique_ptr<CResourceManager> m_Resources;
    std::unique_ptr<CGame> m_Game;
};
