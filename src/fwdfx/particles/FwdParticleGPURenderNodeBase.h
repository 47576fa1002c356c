#pragma once
// What the particle renderer node types share. Each renderer node type
// ("Point Renderer", "Line Renderer", ...) derives from this base, embeds
// its run-time renderer as a member and, in its constructor:
//
//   MyRenderNode::MyRenderNode() : FwdParticleGPURenderNodeBase("Line Renderer")
//   {
//       BindRenderer(&m_renderer);                   // the embedded renderer
//       AddShaderProperty();                         // recurring properties,
//       AddFloatProperty(kAttributes, "Line Width", "1", &m_lineWidth); // in the
//       AddSortKeyProperty();                        // renderer's own order
//       AddGroupAlias(...);                          // older group names
//       FinishConstruction();                        // default name
//   }
//
// and in ApplyProperties:
//
//   FwdParticleGPURenderNodeBase::ApplyProperties(target);   // base + names
//   Fwd::MyRenderer& r = RendererTarget<Fwd::MyRenderer>(target, m_renderer);
//   ApplyRendererBase(r);                  // active effect, the two envelopes
//   BindEnvelope(kAttributes, "Line Width", 0, &r.m_lineWidth);
//   r.m_blendMode = m_blendMode;           // plain values
//
// DescribeProperty answers for the recurring properties (resource types,
// yes/no lists, curve flags) and for the type's own table.

#include "fwdfx/base/FwdBaseModifier.h"
#include "fwdfx/base/PropertyAnswers.h"
#include "fxbase/effect/SceneNodeOf.h"

#include <cstdint>
#include <vector>

namespace Tessarine::D3D11 {
class Texture;
}

namespace Tessarine::FXBase {
class Resource;
struct CurvePoints;
} // namespace Tessarine::FXBase

namespace Tessarine::Fwd {
class BaseShader;
class ParticleDepthSorter;
class ParticleGPURenderNode;
} // namespace Tessarine::Fwd

namespace Tessarine::FwdFX {

class FwdParticleGPURenderNodeBase : public FwdBaseModifier {
public:
    static constexpr int32_t kNodeColour = 0x508AFF;
    static constexpr const char* kAttributes = "Attributes";
    static constexpr const char* kImageResourceType = "D0A4CD06-9DB6-4a28-BF94-810233742698";

    explicit FwdParticleGPURenderNodeBase(const char* displayName);
    ~FwdParticleGPURenderNodeBase() override;

    const char* GetTypeName() const override { return m_displayName; }
    // Every renderer node type shows this colour in the graph, whatever
    // colour its catalogue row gives it when created.
    int32_t GetColour() const override { return kNodeColour; }
    // The recurring answers, then the type's own table (RendererAnswers),
    // then FwdBaseModifier's.
    bool DescribeProperty(FXBase::PropertyRequest& request) override;
    // The embedded renderer.
    Fwd::ParticleGPURenderNode* GetRenderer() const { return m_renderer; }

    // The compiled effect of a shader resource, or null.
    static Fwd::BaseShader* ShaderOf(FXBase::Resource* resource);
    // The 2D texture of an image resource, or null.
    static D3D11::Texture* TextureOf(FXBase::Resource* resource);

protected:
    // The type's own answers: drop-downs, checkboxes, channel names.
    virtual const std::vector<PropertyAnswer>& RendererAnswers() const;

    // Called first in the derived constructor: the renderer this node
    // embeds (also its scene node).
    void BindRenderer(Fwd::ParticleGPURenderNode* renderer);
    // Called last: the default name (the display name).
    void FinishConstruction();

    // The recurring properties, each registered in "Attributes" where the
    // type's table places it.
    void AddShaderProperty();          // "Shader", "0"
    void AddDepthSortShaderProperty(); // "Depth Sort Shader", "0"
    void AddTextureProperty();         // "Texture", "0"
    void AddLuminanceRandomnessProperty(); // "Luminance Randomness", "0"
    void AddSortKeyProperty();         // "Sort Key Value", "0"
    void AddParticleAlphaProperty();   // "Particle Alpha", "1.0"
    void AddDepthBiasProperty();       // "Depth Bias", "0"
    void AddBlendModeProperty();       // "Blend Mode", "0"
    void AddSortParticlesProperty();   // "Sort Particles", "1"
    // A curve property: a float property with no bound member, read with
    // BindCurvePoints in ApplyProperties.
    void AddCurveProperty(const char* name, const char* defaultText);
    // Yes/no properties the type registers itself: listed here they answer
    // "No"/"Yes" and the checkbox widget (or the drop-down, dropDown set).
    void MarkYesNo(const char* name, bool dropDown = false);
    // Curve-of-four-coefficients properties ("Particle Scale Coeffs").
    void MarkCoefficientCurve(const char* name);
    // A property with two channels named "Min" and "Max".
    void MarkMinMax(const char* name);

    // The given run-time node when it is a T of the type id's kind, else
    // the embedded one.
    template <class T> T& RendererTarget(FXBase::RuntimeNode* target, T& own, uint32_t typeId = T::kTypeId)
    {
        return FXBase::ApplyTargetOf<T>(target, own, typeId);
    }
    // The active effect ("Shader" or the renderer's own, null) and the
    // envelopes "Luminance Randomness" and "Sort Key Value" (when the type
    // has those properties).
    void ApplyRendererBase(Fwd::ParticleGPURenderNode& renderer);
    // "Depth Sort Shader" into the sorter (null: its shared default).
    void ApplyDepthSortShader(Fwd::ParticleDepthSorter& sorter) const;
    // The "Texture" resource's texture, or null (the renderer's default).
    D3D11::Texture* GetTextureValue() const { return TextureOf(m_texture); }

    // Values of the recurring properties (bound when registered).
    FXBase::Resource* m_shader = nullptr;
    FXBase::Resource* m_depthSortShader = nullptr;
    FXBase::Resource* m_texture = nullptr;
    float m_luminanceRandomness = 0.0f;
    float m_sortKeyValue = 0.0f;
    float m_particleAlpha = 1.0f;
    float m_depthBias = 0.0f;
    int32_t m_blendMode = 0;
    int32_t m_sortParticles = 1;

private:
    const char* m_displayName;
    Fwd::ParticleGPURenderNode* m_renderer = nullptr; // the derived type's member
    bool m_hasLuminanceRandomness = false;
    bool m_hasSortKey = false;
    std::vector<PropertyAnswer> m_sharedAnswers;
    std::vector<const char*> m_coefficientCurves;
    std::vector<const char*> m_minMax;
};

} // namespace Tessarine::FwdFX
