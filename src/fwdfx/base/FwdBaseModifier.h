#pragma once
// The base of the engine node types without a place of their own in the 3D
// scene (value modifiers, particle renderers and affectors, field helpers,
// post effects and video processing). It registers no properties; it keeps
// the run-time node the derived type embeds (returned by GetSceneNode) in
// step with the document node: its name after every property push, its
// time bar and active flag every frame.

#include "fxbase/effect/Effect.h"

namespace Tessarine::FXBase {
class Property;
}

namespace Tessarine::Scenegraph {
class BaseNode;
}

namespace Tessarine::FwdFX {

class FwdBaseModifier : public FXBase::Effect {
public:
    // The display name is not used: the node is named "Node".
    explicit FwdBaseModifier(const char* displayName);
    ~FwdBaseModifier() override;

    bool Activate() override;
    void Update(FXBase::UpdateContext& context) override;
    void OnEvent(FXBase::Event& event) override;
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;
    int OnPropertyChanged(FXBase::Property* property) override;
    virtual const char* GetTypeName() const { return "Node"; }

    bool IsInitialised() const { return m_initialised; }

    // The value types show their run-time node's latest output in the
    // read-only "Attributes"/"Current Value", the node's output property.
    bool IsOutputProperty(const FXBase::Property* property) const
    {
        return property && property == m_outputProperty;
    }
    float GetCurrentValue() const { return m_currentValue; }

protected:
    // Registers "Current Value" (default "0") and marks it as the output.
    void AddCurrentValueProperty();
    // The value into the field and, as "%f" text, into the property (when
    // the node has one).
    void ShowCurrentValue(float value);

private:
    // The changed mark of a run-time post effect, else the needs-processing
    // mark of a video node.
    static void MarkChanged(Scenegraph::BaseNode* node);

    bool m_initialised = false;
    float m_currentValue = 0.0f;
    FXBase::Property* m_outputProperty = nullptr;
};

} // namespace Tessarine::FwdFX
