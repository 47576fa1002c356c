#pragma once
// The gameplay debug overlay. Gameplay code queues boxes, spheres,
// cylinders, line batches and text during a frame; one job after the
// transparent pass draws them all and empties the queues. Line segments
// (two points of three floats) share one buffer of 32,768 segments: a
// batch that would reach that many in a frame is dropped whole.
//
// Also here: the gameplay scene queries that look for the renderer and a
// level node among a node's children.

#include "core/math/Matrix44.h"
#include "fwd/render/RenderJob.h"
#include "scenegraph/BaseNode.h"

#include <cstdint>
#include <vector>

namespace Tessarine::D3D11 {
class BitmapText;
class VertexBuffer;
} // namespace Tessarine::D3D11

namespace Tessarine::Scenegraph {
class BaseCameraNode;
}

namespace Tessarine::Fwd {
class BaseGeometry;
class BaseShader;
class ObjectLoaderHandler;
} // namespace Tessarine::Fwd

namespace Tessarine::Gameplay {

// What gameplay code draws through.
class GameplayRendererNode : public Scenegraph::BaseNode {
public:
    static constexpr uint32_t kPrime = 317;
    static constexpr uint32_t kTypeId = Core::DerivedTypeId(Scenegraph::BaseNode::kTypeId, kPrime);

    uint32_t GetTypeId() const override { return kTypeId; }

    virtual void DrawBox(const float colour[4], bool wireframe, const Core::Matrix44& world) = 0;
    virtual void DrawSphere(const float colour[4], bool wireframe, const Core::Matrix44& world) = 0;
    virtual void DrawCylinder(const float colour[4], bool wireframe, const Core::Matrix44& world) = 0;
    // points: segmentCount pairs of three-float points.
    virtual void DrawLines(const float* points, uint32_t segmentCount, const float colour[4],
                           const Core::Matrix44& world) = 0;
    // At (x, y) in the viewport's -1..1, size as the bitmap text's factor.
    virtual void DrawText(const float position[2], float size, const float colour[4], const char* text) = 0;
    // At the text's running position, one line below the last.
    virtual void PrintText(const char* text) = 0;
    virtual Fwd::ObjectLoaderHandler* GetObjectLoaderHandler() = 0;
};

// The first child of the node that is a gameplay renderer, or null.
GameplayRendererNode* FindGameplayRendererChild(Scenegraph::BaseNode* node);
// The first child of the level-camera kind (prime 383), or null; no node
// class of the engine carries it.
Scenegraph::BaseNode* FindLevelChild(Scenegraph::BaseNode* node);

} // namespace Tessarine::Gameplay

namespace Tessarine::Fwd {

class GameplayRendererNode;

class GameplayRendererRenderJob : public RenderJob {
public:
    explicit GameplayRendererRenderJob(GameplayRendererNode* node) : m_node(node) {}
    int32_t GetPriority() override { return 45000; }
    void Execute(RenderContext* context, RenderManager* manager) override;

    GameplayRendererNode* m_node;
};

class GameplayRendererNode : public Gameplay::GameplayRendererNode {
public:
    static constexpr uint32_t kLineCapacity = 32768;
    static constexpr uint32_t kSegmentBytes = 24;

    struct ShapeRecord {
        Core::Matrix44 m_world;
        float m_colour[4];
        BaseGeometry* m_geometry;
        Scenegraph::BaseCameraNode* m_camera;
        bool m_wireframe;
    };
    struct LineRecord {
        Core::Matrix44 m_world;
        float m_colour[4];
        int32_t m_firstSegment;
        int32_t m_segmentCount;
        Scenegraph::BaseCameraNode* m_camera;
    };

    GameplayRendererNode();
    ~GameplayRendererNode() override;
    GameplayRendererNode(const GameplayRendererNode&) = delete;
    GameplayRendererNode& operator=(const GameplayRendererNode&) = delete;

    void DrawBox(const float colour[4], bool wireframe, const Core::Matrix44& world) override;
    void DrawSphere(const float colour[4], bool wireframe, const Core::Matrix44& world) override;
    void DrawCylinder(const float colour[4], bool wireframe, const Core::Matrix44& world) override;
    void DrawLines(const float* points, uint32_t segmentCount, const float colour[4],
                   const Core::Matrix44& world) override;
    void DrawText(const float position[2], float size, const float colour[4], const char* text) override;
    void PrintText(const char* text) override;
    ObjectLoaderHandler* GetObjectLoaderHandler() override;

    // Registers the job after pass 1 when there is an effect.
    void Render(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager) override;
    // The job's body: draws the queues and empties them.
    void RenderDebugGeometry(RenderContext* context);

    // Replaces the class effect for this node (null: the class effect).
    void SetEffect(BaseShader* effect) { m_effect = effect; }

    const std::vector<ShapeRecord>& GetShapes() const { return m_shapes; }
    const std::vector<LineRecord>& GetLines() const { return m_lines; }
    uint32_t GetQueuedLineCount() const { return m_queuedLineCount; }
    GameplayRendererRenderJob* GetJob() const { return m_job; }

    bool m_debugRendering = true;
    // Stamped on every record queued; null draws with the frame's view.
    Scenegraph::BaseCameraNode* m_recordCamera = nullptr;

private:
    void QueueShape(BaseGeometry* geometry, const float colour[4], bool wireframe, const Core::Matrix44& world);
    bool AcquireDeviceObjects();
    BaseShader* EffectInUse() const;

    std::vector<ShapeRecord> m_shapes;
    std::vector<LineRecord> m_lines;
    uint32_t m_queuedLineCount = 0;
    std::vector<float> m_linePoints; // kLineCapacity segments, six floats each
    BaseGeometry* m_box = nullptr;
    BaseGeometry* m_sphere = nullptr;
    BaseGeometry* m_cylinder = nullptr;
    BaseGeometry* m_lineGeometry = nullptr;
    D3D11::VertexBuffer* m_lineBuffer = nullptr; // held by the line geometry
    D3D11::BitmapText* m_text = nullptr;
    GameplayRendererRenderJob* m_job = nullptr;
    BaseShader* m_effect = nullptr;      // not owned
    BaseShader* m_classEffect = nullptr; // one reference on the shared effect
    bool m_deviceObjectsTried = false;
};

} // namespace Tessarine::Fwd
