/*
 * Runs a script resource inside the node's update and event calls. Choosing a file only drops the
 * old script; the next active Update builds a context and then a script in it, and from then on
 * calls that script each active frame. OnEvent passes on key presses and resets once both exist. A
 * resource that yields no script is remembered, so that it is not compiled again every frame.
 */
#include "fwdfx/scripting/FwdJavascriptNode.h"

#include "fwdfx/resources/FwdJavascriptResource.h"
#include "fxbase/application/BaseInputEvent.h"
#include "fxbase/application/Event.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/property/Property.h"
#include "v8/V8BaseScript.h"
#include "v8/V8Context.h"

namespace Tessarine::FwdFX {

namespace {
const char* const kFileProperty = "Javascript File";
}

void FwdJavascriptNode::DeclareFirst(FwdBaseModifier& type, JavascriptNodeValues& values)
{
    type.AddResourceProperty("Attributes", kFileProperty, "0", reinterpret_cast<FXBase::Resource**>(&values.m_resource));
    type.SetColour(0x808080);
}

FwdJavascriptNode::~FwdJavascriptNode() { DeleteScript(); }

void FwdJavascriptNode::DeleteScript()
{
    // The script was created in the context, so it goes first. Nulling both pointers lets this run
    // again harmlessly, as it does when the destructor follows a file change.
    delete m_script;
    m_script = nullptr;
    delete m_context;
    m_context = nullptr;
}

void FwdJavascriptNode::RebuildScript()
{
    DeleteScript();
    if (!m_resource) return;
    m_context = m_resource->CreateContext();
    if (!m_context) return;
    // A failed compile leaves the context in place with a null script; the next DeleteScript frees
    // it.
    m_script = m_resource->CreateScript(m_context);
}

void FwdJavascriptNode::Update(FXBase::UpdateContext& context)
{
    FwdBaseModifier::Update(context);
    if (!m_node.m_active) return;
    // A script that does not compile is said once; it is compiled again
    // when another file is chosen.
    if (!m_script && m_resource && m_resource != m_failedResource) {
        RebuildScript();
        // Update compares this pointer with m_resource, so one failure stops further attempts
        // until OnPropertyChanged clears it.
        if (!m_script) m_failedResource = m_resource;
    }
    if (m_script && m_context) m_script->Update(this, &context);
}

void FwdJavascriptNode::OnEvent(FXBase::Event& event)
{
    if (!m_script || !m_context) return;
    FXBase::Node::OnEvent(event);
    if (event.GetType() == FXBase::EVENT_KEYBOARD)
        m_script->OnKeyPress(this, static_cast<FXBase::KeyboardEvent&>(event).m_keyCode);
    else if (event.GetType() == FXBase::EVENT_RESETSTATE)
        m_script->OnReset(this);
}

bool FwdJavascriptNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    if (request.m_code == FXBase::PropertyRequest::REQUEST_RESOURCE_TYPES && request.m_property &&
        request.m_property->GetName() == kFileProperty) {
        request.m_allowedResourceTypes.push_back(FwdJavascriptResource::kTypeId);
        return true;
    }
    return FwdBaseModifier::DescribeProperty(request);
}

int FwdJavascriptNode::OnPropertyChanged(FXBase::Property* property)
{
    if (property && property->GetName() == kFileProperty) {
        // Evaluated now so that m_resource follows the new choice before the next Update compiles
        // from it.
        property->Evaluate(0.0f, false);
        DeleteScript();
        // Without this, choosing the failed resource again would never retry it.
        m_failedResource = nullptr;
    }
    return FwdBaseModifier::OnPropertyChanged(property);
}

} // namespace Tessarine::FwdFX
