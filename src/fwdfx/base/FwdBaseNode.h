#pragma once
// The base of the engine node types that have a place in the 3D scene. It
// adds the "Transform" properties and the "Inherit Transform Channels"
// switches, and keeps the run-time node that the derived type embeds (a
// Scenegraph::Node or a subclass, returned by GetSceneNode) in step with
// the document node: on activation and after every later property change
// the transform properties are bound to the run-time node's envelopes (so
// keyframes drive the run-time values directly) and the inherit switches
// written into it; every frame its time bar and active flag are written.
// Derived types call this base first from their overrides.

#include "fxbase/effect/Effect.h"

#include <cstdint>

namespace Tessarine::FwdFX {

class FwdBaseNode : public FXBase::Effect {
public:
    // The display name is not used: the node is named "Node".
    explicit FwdBaseNode(const char* displayName);
    ~FwdBaseNode() override;

    bool Activate() override;
    void Update(FXBase::UpdateContext& context) override;
    void OnEvent(FXBase::Event& event) override;
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;
    int OnPropertyChanged(FXBase::Property* property) override;
    int32_t GetTransformKind() const override { return 1; }
    virtual const char* GetTypeName() const { return "Node"; }

    // Bits 0-8 the nine channel switches (position X-Z, rotation heading,
    // pitch, bank, scale X-Z), bit 9 "World Position Only".
    uint32_t GetInheritMask() const;
    bool IsInitialised() const { return m_initialised; }

private:
    float m_position[3] = {0, 0, 0};
    float m_rotation[3] = {0, 0, 0}; // pitch, heading, bank
    float m_scale[3] = {1, 1, 1};
    int32_t m_inherit[10] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 0};
    int32_t m_inheritTime = 1;
    bool m_initialised = false;
};

} // namespace Tessarine::FwdFX
