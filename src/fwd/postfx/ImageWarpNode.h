#pragma once
// The shared machinery of the image warps: post-process nodes that move
// the pixels of an image by computing, for every output pixel, a displaced
// texture coordinate and sampling the input there.
//
// A warp can bend three kinds of image:
//   - a render layer's colour buffer (ApplyPostProcess, the common form:
//     the layer's buffer through ProcessColourBuffer);
//   - a 2D image of a video chain or a field's 2D output, whose owner calls
//     ProcessColourBuffer directly;
//   - a field's volume, through ApplyToVolume (members with a 3D technique).
//
// What the members share and this class gives them:
//   - the class-shared effect: each member keeps a process-wide pointer of
//     its own and hands it with the effect's file name to the constructor;
//     the first instance makes the effect, the last one releases it;
//   - "Falloff Node" (one link, any scene node: its world places the
//     falloff; without a link the warp's own transform does) and "Mask Image"
//     (its red channel scales the displacement per pixel), each only when
//     the member asks for it;
//   - the animation clock of the animated members: update-time mode 1 adds
//     "Animation Rate" x the frame step on every Update and ProcessFrame,
//     mode 0 sets it to "Animation Rate" x the context's time; a release of
//     the frame resources (out of range, disabled) sets it back to 0;
//   - the 2D pass: the context's time and world are saved, the world set to
//     the node's transform (the effects read WORLD and WORLDINVERSE), the
//     blend parameters and the member's own bound, the technique drawn with
//     the shared quad into a target of the input's size and format with one
//     sample, and the context put back;
//   - the volume pass: the same binding, then "ApplyDisplacement3D" drawn
//     into a borrowed volume of the input's size and format, one instance of
//     the quad per slice.
// A missing effect, technique or input makes a pass a no-op: the image
// passes through unchanged, and nothing is logged. Every target a pass
// borrows goes back to the cache in the same pass. Main thread only.

#include "core/math/Matrix44.h"
#include "fwd/familybase/ImageNodeInput.h"
#include "fwd/familybase/BasePostProcessNode.h"
#include "fwd/render/RenderContextWorldScope.h"
#include "scenegraph/NodeInput.h"

#include <cstdint>
#include <initializer_list>

namespace Tessarine::Fwd {

class ImageWarpNode : public BasePostProcessNode {
public:
    // What a member has besides the common parts.
    enum Feature : uint32_t {
        kFalloffInput = 1,     // "Falloff Node"
        kMaskInput = 2,        // "Mask Image"
        kAnimationClock = 4,   // the clock advanced by Update and ProcessFrame
        kVolumeTestsActive = 8 // the volume pass skips while not active
    };
    static constexpr const char* kTechnique2D = "ApplyDisplacement2D";
    static constexpr const char* kTechnique3D = "ApplyDisplacement3D";

    // sharedEffect: the member class's process-wide effect pointer;
    // effectFile: its embedded effect.
    ImageWarpNode(BaseShader*& sharedEffect, const char* effectFile, uint32_t features);
    ~ImageWarpNode() override;

    void Update(Scenegraph::BaseNode* parent, Scenegraph::RenderContext* context,
                Scenegraph::BaseRenderManager* manager) override;
    void ProcessFrame(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager) override;
    // The clock back to 0.
    void ReleaseFrameResources() override;
    // "Falloff Node", "Mask Image" (those the member has), then the base's.
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;
    // The class's effect fills an empty slot; nothing without one; then the
    // layer's buffer through ProcessColourBuffer.
    void ApplyPostProcess(RenderContext* context, RenderManager* manager) override;
    // The common 2D form: skipped while not active, then RunPass2D with
    // "ApplyDisplacement2D".
    void ProcessColourBuffer(D3D11::RenderTarget*& colourBuffer, RenderContext* context) override;
    // The common volume form with "ApplyDisplacement3D"; the second volume
    // is not used.
    void ApplyToVolume(RenderContext* context, D3D11::VolumeTexture** volume, D3D11::VolumeTexture** second) override;

    // The world that places the falloff: the linked node's, else the node's own.
    Core::Matrix44 GetFalloffTransform() const;
    // The transform the node warps in (its own world).
    const Core::Matrix44& GetWarpTransform() const { return m_worldMatrix; }
    bool HasFeature(Feature feature) const { return (m_features & feature) != 0; }

    float GetAnimationTime() const { return m_animationTime; }
    void SetAnimationTime(float time) { m_animationTime = time; }
    // The clock's rule for one Update or ProcessFrame (animated members).
    void AdvanceClock(const Scenegraph::RenderContext* context);
    // The rate the clock runs at ("Animation Rate" of the members that have it).
    virtual float GetAnimationRate() const { return 0.0f; }

    // The effect in use, the class's own filled in when the slot is empty.
    BaseShader* EffectInUse();
    BaseShader* GetOwnEffect() const { return m_ownEffect; }

    Scenegraph::NodeInput m_falloffNode{"Falloff Node", 1};
    ImageNodeInput m_maskImage{"Mask Image", 1000};
    // 1: the clock accumulates the frame steps; 0: it follows the context's time.
    int32_t m_updateTimeMode = 1;

protected:
    // The member's own parameters, bound after the blend parameters; volume
    // tells the 3D pass from the 2D one.
    virtual void BindWarpParameters(BaseShader* effect, RenderContext* context, bool volume);

    // The member's effect parameters shared by several warps.
    // MASKTEXTURE and MASKTEXTUREAMOUNT (1 with a mask texture, else 0).
    void BindMask(BaseShader* effect) const;
    // FALLOFFTRANSFORM (the falloff world, or its inverse) and FALLOFFRANGE.
    void BindFalloff(BaseShader* effect, float range, bool inverse) const;
    // The volume techniques' deformer space and falloff shape: the node's
    // transform (DEFORMERSPACETRANSFORM) and its inverse, and the falloff
    // the 2D passes use: no inner range, power 1, enabled, inverted for a
    // negative range (whose magnitude FALLOFFRANGE then carries).
    void BindVolumeFalloff(BaseShader* effect, float range) const;

    // Saves the context's time and world, sets the world to the node's
    // transform; the destructor puts both back.
    using ContextScope = RenderContextWorldScope;

    // The blend parameters, then the member's own.
    void BindAll(BaseShader* effect, RenderContext* context, bool volume);
    // The 2D pass of a technique (the context scope, the binding, the
    // draw); false and the buffer unchanged when it did not draw. geometry
    // null: the shared quad. keepSamples: the target takes the input's
    // sample count instead of one.
    bool RunPass2D(D3D11::RenderTarget*& colourBuffer, RenderContext* context, const char* technique,
                   BaseGeometry* geometry = nullptr, bool keepSamples = false);
    // The draw alone: SOURCETEXTURE and INPUTBUFFER set to the input, the
    // technique drawn into a new target, the input given back.
    bool DrawWarp2D(BaseShader* effect, const char* technique, D3D11::RenderTarget*& colourBuffer,
                    RenderContext* context, BaseGeometry* geometry = nullptr, bool keepSamples = false);
    // The volume pass of a technique; false and the volume unchanged when
    // it did not draw.
    bool RunVolumePass(D3D11::VolumeTexture*& volume, RenderContext* context, const char* technique);

private:
    BaseShader*& m_sharedEffect;
    const char* m_effectFile;
    BaseShader* m_ownEffect = nullptr; // one reference on the class's effect
    uint32_t m_features;
    float m_animationTime = 0.0f;
};

} // namespace Tessarine::Fwd
