#pragma once
// The light of a running scene, of every kind. The document's light node
// types embed one, the mesh lights derive from it and the scene importers
// make it directly and set its fields. Every frame it renders, an enabled
// light that gives off any light appends its record to the context's light
// list (which the deferred renderer turns into GPU lights); an area light
// with a visible surface also draws its emitter plane; in the editor's
// viewport it draws the outline of its kind.
//
// The emitter effect, the emitter plane and the gizmo renderer are shared
// by all lights: the first light that renders with a device makes them,
// the last one that goes frees them.

#include "fwd/familybase/GeneratedLightList.h"
#include "fwd/familybase/ImageNodeInput.h"
#include "scenegraph/lights/LightNode.h"

namespace Tessarine::D3D11 {
class StructuredBuffer;
class Texture;
} // namespace Tessarine::D3D11

namespace Tessarine::Fwd {

class BaseGeometry;
class BaseShader;
class EditorObjectRenderer;
class RenderContext;

class LightNode : public Scenegraph::LightNode, public GeneratedLightList {
public:
    // Kinds the multi-source controller input takes: object nodes and the
    // photon visualiser.
    static constexpr uint32_t kObjectNodePrime = 211;
    static constexpr uint32_t kPhotonVisualiserPrime = 1663;
    // Light kinds generated on the GPU by the mesh lights.
    static constexpr int32_t kMultiSource = 7;
    static constexpr int32_t kMeshAreaLight = 8;
    // A light whose colour times brightness sums to no more than this gives
    // off no light.
    static constexpr float kBlackThreshold = 0.001f;

    LightNode();
    ~LightNode() override;
    LightNode(const LightNode&) = delete;
    LightNode& operator=(const LightNode&) = delete;

    // Appends the light's record (when it gives off light) and queues the
    // area light's emitter surface (when visible).
    void Render(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager) override;
    void FillLightRecord(Scenegraph::RenderContext* context, Scenegraph::LightRecord& record) override;
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;
    void DrawInViewport(Scenegraph::RenderContext* context) override;

    // The GPU lights the node generated this frame, or null: plain lights
    // generate none.
    D3D11::StructuredBuffer* GenerateLights(RenderContext* context, Scenegraph::LightRecord& record) override;

    // The texture of the "Projection Image" input at the context's time,
    // else the projection texture set by the owner, else null.
    D3D11::Texture* GetProjectionTexture(const RenderContext* context) const;

    // The shared emitter effect and plane (null until a device exists).
    BaseShader* GetAreaLightShader() const { return m_areaLightShader; }
    BaseGeometry* GetAreaLightGeometry() const { return m_areaLightGeometry; }

    ImageNodeInput m_projectionImage;
    // Not owned; set by the node types from their resources.
    D3D11::Texture* m_projectionTexture = nullptr;
    D3D11::Texture* m_iesLookupTexture = nullptr;

private:
    // Takes the shared objects once a device exists.
    void TakeSharedResources();
    void QueueAreaSurface(RenderContext* context, float brightness);

    BaseShader* m_areaLightShader = nullptr;
    BaseGeometry* m_areaLightGeometry = nullptr;
    EditorObjectRenderer* m_editorRenderer = nullptr;
};

} // namespace Tessarine::Fwd
