#pragma once
#include "core/math/Vector2.h"
#include "core/math/Vector3.h"

class CCamera;

// The pointer in the level: a position in reference units of the level's pass (what nodes get with
// their input events) to the point of the play plane z = 0 under it, seen through the RPASS_MAIN_3D
// camera. The reference size gives the aspect, so the mapping holds at any window size. Main thread only.
class CGamePointer
{
public:
    // The level camera: 13 units in front of the play plane, 60 degrees of vertical field of view.
    static constexpr float CameraDistance = 13.0f;
    static constexpr float CameraFieldOfView = 60.0f;

    // Through `camera` with the projection the renderer builds for a reference size `refSize`.
    static Vector3 PassToWorld(const CCamera& camera, const Vector2& refSize, const Vector3& passPosition);
    // Through the RPASS_MAIN_3D camera; the position unchanged without a renderer or camera.
    static Vector3 PassToWorld(const Vector3& passPosition);
    // The other way: the window point over a point of the play plane (replays drive the pointer with
    // world points); the point unchanged without a renderer or camera.
    static Vector3 WorldToPass(const CCamera& camera, const Vector2& refSize, const Vector2& world);
    static Vector3 WorldToWindow(const Vector2& world);
    // Makes the web controller take pointer positions through PassToWorld.
    static void Install();
};
