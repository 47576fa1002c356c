#pragma once
// The small lit scene in which material nodes render their thumbnails: a
// camera 3.5 units in front of a finely subdivided sphere lit by two area
// lights. One scene is shared by every material node that has shown a
// preview; the last of them to go deletes it. Main thread only.

#include <cstdint>

namespace Tessarine::Fwd {
class CameraNode;
class LightNode;
class Primitive3DNode;
class Scene;
} // namespace Tessarine::Fwd

namespace Tessarine::FwdFX {

class MaterialPreviewScene {
public:
    // The shared scene, built by the first holder; the count of holders
    // goes up by one.
    static MaterialPreviewScene* Acquire();
    // The count goes down by one; at zero the scene and its nodes go.
    static void Release();
    // Holders now (0 when no scene exists).
    static int32_t GetHolderCount();
    // The shared scene or null, without taking a hold.
    static MaterialPreviewScene* Peek();

    // The end of every node's time range, in hundredths of a second.
    static constexpr int32_t kEndTime = 500;

    Fwd::Scene& GetScene() { return *m_scene; }
    Fwd::Primitive3DNode& GetPrimitive() { return *m_primitive; }
    Fwd::CameraNode& GetCamera() { return *m_camera; }
    Fwd::LightNode& GetLight(int32_t i) { return *m_lights[i]; }

private:
    MaterialPreviewScene();
    ~MaterialPreviewScene();
    MaterialPreviewScene(const MaterialPreviewScene&) = delete;
    MaterialPreviewScene& operator=(const MaterialPreviewScene&) = delete;

    Fwd::Scene* m_scene = nullptr;
    Fwd::CameraNode* m_camera = nullptr;
    Fwd::Primitive3DNode* m_primitive = nullptr;
    Fwd::LightNode* m_lights[2] = {nullptr, nullptr};
};

} // namespace Tessarine::FwdFX
