#pragma once
// Lights made from geometry on the GPU. "Area Lights From Polygons"
// (MeshAreaLightNode) makes one area light per polygon of its linked
// object; "Point Lights From Vertices" (MeshPointLightNode) one point light
// per coloured vertex of its linked object, or per glowing particle of a
// linked GPU particle system. Each appends one record of its own kind (8
// mesh area, 7 multi-source) to the frame's light list; when the deferred
// renderer meets it, it asks GenerateLights for the frame's list of lights
// (copies of the node's light placed and coloured by the geometry) and
// evaluates every light in it.
//
// The generator effect is shared by the nodes of a class: the first one
// that generates with a device makes it, the last one that goes frees it.

#include "fwd/lights/LightNode.h"
#include "fwd/objectbase/ObjectNodeInput.h"

namespace Tessarine::Fwd {

class MeshLightNode : public LightNode {
public:
    // The most lights one node generates in a frame.
    static constexpr uint32_t kMaxGeneratedLights = 256;

    ~MeshLightNode() override;

    void Render(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager) override;
    void FillLightRecord(Scenegraph::RenderContext* context, Scenegraph::LightRecord& record) override;
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;

    ObjectNodeInput& GetSource() { return m_source; }
    // The node's own generator effect (a "Shader" resource), null for the
    // shared one.
    BaseShader* m_shaderOverride = nullptr;

protected:
    MeshLightNode(const char* inputName, int32_t maxLinks, int32_t kind);
    // The effect to generate with: the override, else the shared one.
    BaseShader* GeneratorEffect();
    // Borrows the frame's light list (cleared, counter at 0), binds it and
    // the node's light as the template; null without the technique.
    D3D11::StructuredBuffer* BeginGenerate(BaseShader* effect, const char* technique,
                                           const Scenegraph::LightRecord& record, RenderContext* context);
    // Gives the list back when nothing was generated into it; the list
    // otherwise.
    static D3D11::StructuredBuffer* EndGenerate(D3D11::StructuredBuffer* lights, bool dispatched);
    // Runs the technique over the first linked object that yields its
    // geometry, one thread per triangle or per vertex; the list, or null
    // when nothing was run.
    D3D11::StructuredBuffer* GenerateFromObject(RenderContext* context, Scenegraph::LightRecord& record,
                                                const char* technique, bool perVertex);
    // Binds the object's buffers and values for the generator passes.
    static void BindObject(BaseShader* effect, const ObjectInstanceData& object, uint32_t polygons);

    ObjectNodeInput m_source;

private:
    const int32_t m_kind;
    BaseShader* m_sharedEffect = nullptr;
};

// One area light per triangle or quad of the linked object.
class MeshAreaLightNode : public MeshLightNode {
public:
    MeshAreaLightNode();
    D3D11::StructuredBuffer* GenerateLights(RenderContext* context, Scenegraph::LightRecord& record) override;
};

// One point light per coloured vertex of the linked object, or per
// particle of a linked GPU particle system.
class MeshPointLightNode : public MeshLightNode {
public:
    // Type-id factor of GPU particle systems.
    static constexpr uint32_t kParticleGPUNode = 401;
    MeshPointLightNode();
    D3D11::StructuredBuffer* GenerateLights(RenderContext* context, Scenegraph::LightRecord& record) override;
};

} // namespace Tessarine::Fwd
