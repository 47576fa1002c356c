#pragma once
// "Javascript Node": runs one JavaScript resource ("Attributes"/"Javascript
// File") in a script context of its own. Every active frame it calls the
// script's Update (compiling the script first when it has none), and it
// hands key presses and reset-state events to OnKeyPress and OnReset. It
// draws nothing; its run-time node only carries its time bar and active
// flag. A script that does not compile is compiled again, and its error
// logged again, every active frame until the resource changes.

#include "fwdfx/base/FwdBaseModifier.h"
#include "fwdfx/base/NodeTypeOf.h"
#include "scenegraph/BaseNode.h"

namespace Tessarine::V8 {
class V8BaseScript;
class V8Context;
} // namespace Tessarine::V8

namespace Tessarine::FwdFX {

class FwdJavascriptResource;

// The script resource the "Javascript File" setting chooses.
struct JavascriptNodeValues {
    FwdJavascriptResource* m_resource = nullptr;
};

// Declared by its catalogue row (NodeTypeOf); what it keeps of its own is
// the script's life.
class FwdJavascriptNode
    : public NodeTypeOf<FwdJavascriptNode, FwdBaseModifier, Scenegraph::BaseNode, JavascriptNodeValues> {
public:
    static constexpr const char* kClassId = "35EDF94F-93C6-49b6-BD60-2AEA7CC76DA3";
    static constexpr const char* kTypeName = "Javascript";
    static constexpr NodeTypeNaming kNaming = NodeTypeNaming::kDocumentNode;

    // "Javascript File", the one setting.
    static void DeclareFirst(FwdBaseModifier& type, JavascriptNodeValues& values);
    ~FwdJavascriptNode() override;

    void Update(FXBase::UpdateContext& context) override;
    // Ignored entirely (the base's handling too) while no script runs.
    void OnEvent(FXBase::Event& event) override;
    // "Javascript File" lists the JavaScript resource type.
    bool DescribeProperty(FXBase::PropertyRequest& request) override;
    // A new "Javascript File" drops the script and its context; the next
    // active frame compiles the new one.
    int OnPropertyChanged(FXBase::Property* property) override;

    // Deletes the script, then the context, and compiles the resource's
    // text in a new context.
    void RebuildScript();

    V8::V8BaseScript* GetScript() const { return m_script; }
    V8::V8Context* GetContext() const { return m_context; }

private:
    void DeleteScript();

    const FwdJavascriptResource* m_failedResource = nullptr; // its script did not compile
    V8::V8BaseScript* m_script = nullptr;
    V8::V8Context* m_context = nullptr;
};

} // namespace Tessarine::FwdFX
