#pragma once

// The game's additions to the renderer, made once at start-up after the standard passes exist: the
// "GameObjects3D" pass (priority 90) with a sprite batch over the game-object atlas, its shadow target
// where frame buffers exist, a viewport of its own shared with the five standard passes, and the two
// textures every screen uses kept resident.
class CGameRenderSetup
{
public:
    static constexpr const char* PassName = "GameObjects3D";
    static constexpr unsigned char PassPriority = 90;

    // Does nothing when there is no renderer or the pass exists. Returns false when the driver has no
    // frame buffers (the configuration's no-frame-buffer setting), else true.
    static bool Apply();

    // The identifier bit of the game-object pass; 0 until Apply made it.
    static unsigned short s_GameObjectsPass;
};
