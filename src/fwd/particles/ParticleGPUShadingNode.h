#pragma once
// The base of the particle shading nodes: nodes below a GPU particle system
// that change how its particles look without moving them. The system keeps
// a per-particle shading colour (four halves, laid out like the particle
// colour: red | blue << 16, green | alpha << 16) that renderers read as
// "SHADEDCOLOURBUFFER". Every frame it resets that colour to (1, 1, 1, 1),
// calls Apply on its shading nodes with pass 0, runs its own shading kernel,
// calls them again with pass 1, and smooths the result. Shading nodes act in
// pass 1, one after another in the order the system's walk met them; each
// rewrites the shading colour of the particles of the emitters it selects
// ("Affected Emitters" plus the emitter it sits under; none means all).
//
// The life colour node is one of the family although its name says
// "Affector": it is collected and called as a shading node. A trail
// renderer calls ShadeTrails on its shading children.

#include "core/math/Matrix44.h"
#include "core/system/Ref.h"
#include "fwd/familybase/ParticleGPUTypes.h"
#include "scenegraph/Node.h"
#include "scenegraph/NodeInput.h"

#include <cstdint>

namespace Tessarine::D3D11 {
class Texture;
class VolumeTexture;
} // namespace Tessarine::D3D11

namespace Tessarine::Fwd {

class BaseShader;
class ParticleGPUBufferSet;
class ParticleGPUEmitterNode;
class ParticleGPUTrailRenderNode;
class RenderContext;

class ParticleGPUShadingNode : public Scenegraph::Node {
public:
    static constexpr uint32_t kPrime = ParticleGPUKind::kShading;
    static constexpr uint32_t kTypeId = Core::DerivedTypeId(Scenegraph::Node::kTypeId, kPrime);
    // The only pass in which members act.
    static constexpr int32_t kShadingPass = 1;

    ParticleGPUShadingNode();
    ~ParticleGPUShadingNode() override;

    uint32_t GetTypeId() const override { return kTypeId; }
    // "Affected Emitters", then the node's.
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;

    // Rewrites the shading colour of the selected particles (pass 1 only).
    virtual void Apply(RenderContext* context, ParticleGPUBufferSet* buffers, int32_t pass) = 0;
    // Whether Apply writes anything in the pass (the system skips the reset
    // and the read of the shading colour when nothing acts in pass 0).
    virtual bool ActsInPass(int32_t pass) const { return pass == kShadingPass; }
    // Relights a trail renderer's trail points; nothing by default.
    virtual void ShadeTrails(RenderContext* context, ParticleGPUTrailRenderNode* renderer);

    // Bit (emitter index mod 32) of each active linked emitter and of the
    // owner emitter; all ones when no bit is set.
    uint32_t GetEmitterMask() const;
    // Set by the system's gathering walk: the nearest emitter above the node.
    void SetOwnerEmitter(ParticleGPUEmitterNode* emitter) { m_ownerEmitter = emitter; }
    ParticleGPUEmitterNode* GetOwnerEmitter() const { return m_ownerEmitter; }

    // The emitter mask, the read-only particle buffers, the step, the
    // capacity and the material table into whichever of them the effect
    // declares.
    void BindCommonParticleInputs(ParticleGPUBufferSet* buffers, RenderContext* context, BaseShader* effect);
    // The writable views of the particle buffers and of the shading colour,
    // then the common inputs; then the effect's "GenerateAffectorColours"
    // over every particle slot (a missing technique dispatches nothing).
    // The compute views are unbound after.
    void DispatchShading(RenderContext* context, ParticleGPUBufferSet* buffers, BaseShader* effect);
    // The world matrix of the input's first linked node, else this node's.
    Core::Matrix44 ReferenceFrame(const Scenegraph::NodeInput& input) const;
    // Runs the effect's selected technique over count items in groups of
    // 64 (rows folded past 65,535 groups, "DISPATCHGROUPCOUNT" the row
    // width); the compute views are unbound after.
    static void DispatchOver(RenderContext* context, BaseShader* effect, uint32_t count);

    Scenegraph::NodeInput m_affectedEmitters{"Affected Emitters", 1000};

protected:
    // The class-wide effect of a member: the member's reference, taken from
    // the process-wide one (made from the embedded file by the first
    // instance); null when it cannot be made.
    static BaseShader* TakeShadingEffect(BaseShader*& member, BaseShader*& global, const char* file);
    static void ReleaseShadingEffect(BaseShader*& member, BaseShader*& global);
    // Writes count RGBA float entries into a one-row texture of four 32-bit
    // floats, made (dynamic) on first use; false without a device.
    static bool WriteColourTable(Core::Ref<D3D11::Texture>& texture, const float* entries, uint32_t count);
    // A size-cubed volume of the format with unordered access and the mip
    // levels, from the render-target cache (null without one); given back
    // with ReturnShadingVolume, which empties the pointer.
    static D3D11::VolumeTexture* BorrowShadingVolume(uint32_t size, uint32_t format, uint32_t mipLevels);
    static void ReturnShadingVolume(D3D11::VolumeTexture*& volume);
    // A volume on the effect's variable of the semantic: its unordered view
    // for an "RW" semantic, else the volume; null unbinds.
    static void BindShadingVolume(BaseShader* effect, const char* semantic, D3D11::VolumeTexture* volume);
    // False (nothing selected) when the effect lacks the technique.
    static bool SelectTechnique(BaseShader* effect, const char* technique);
    // x by y by z groups of the selected technique; views unbound after.
    static void DispatchGroups(RenderContext* context, BaseShader* effect, uint32_t x, uint32_t y, uint32_t z);

    // The context's world matrix, time and step, restored (with the
    // derived matrices) when it goes.
    class SavedContextTransform {
    public:
        explicit SavedContextTransform(RenderContext& context);
        ~SavedContextTransform();
        SavedContextTransform(const SavedContextTransform&) = delete;
        SavedContextTransform& operator=(const SavedContextTransform&) = delete;

    private:
        RenderContext& m_context;
        Core::Matrix44 m_world;
        float m_time;
        float m_deltaTime;
    };

    ParticleGPUEmitterNode* m_ownerEmitter = nullptr; // not owned
};

} // namespace Tessarine::Fwd
