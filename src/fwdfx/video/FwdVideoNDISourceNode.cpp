/*
 * Lets a user pick an NDI source from a live list or type its name and address. The list is filled
 * from the render device's handler on request, and a pick is turned into the two texts, which are
 * what each apply copies to the run-time node. The list index is only a passing choice, since
 * indexes depend on the handler's current sources.
 */
#include "fwdfx/video/FwdVideoNDISourceNode.h"
#include "fwdfx/base/NodeTypeRegistry.h"

#include "core/renderer/BaseRenderDevice.h"
#include "core/renderer/NDIHandler.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/SceneNodeOf.h"
#include "fxbase/property/Property.h"
#include "fxbase/property/PropertyNumber.h"

#include <string>

namespace Tessarine::FwdFX {

namespace {

const char* const kNDISource = "NDI Source";

// Null without a render device, so both callers test the result.
Core::NDIHandler* NDIHandlerOfDevice()
{
    Core::BaseRenderDevice* device = Core::BaseRenderDevice::m_instance;
    return device ? device->GetNDIHandler() : nullptr;
}

} // namespace

FwdVideoNDISourceNode::FwdVideoNDISourceNode() : FwdBaseVideoProcessingNode("Video NDI Source", true, true, true)
{
    BindSceneNode(&m_node);
    // Not rows: choosing a source writes the name and address into their
    // properties, and rows keep no text the type can write back.
    AddIntProperty("Attributes", kNDISource, "0", &m_ndiSource);
    AddStringProperty("Attributes", "NDI Source Name", "", &m_sourceName);
    AddStringProperty("Attributes", "NDI Source IP", "", &m_sourceAddress);
    SetName(GetTypeName());
}

// Unbinds m_node before it is destroyed along with the other members.
FwdVideoNDISourceNode::~FwdVideoNDISourceNode() { BindSceneNode(nullptr); }

void FwdVideoNDISourceNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseVideoProcessingNode::ApplyProperties(target);
    Fwd::VideoNDISourceNode& node = FXBase::ApplyTargetOf(target, m_node);
    node.m_needsProcessing = 1;
    node.m_sourceName = m_sourceName;
    node.m_sourceAddress = m_sourceAddress;
}

bool FwdVideoNDISourceNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    using Request = FXBase::PropertyRequest;
    if (request.m_property && request.m_property->GetName() == kNDISource) {
        if (request.m_code == Request::REQUEST_WIDGET_KIND) {
            request.m_widgetKind = Request::WIDGET_DROPDOWN;
            return true;
        }
        if (request.m_code == Request::REQUEST_LIST_ENTRIES) {
            // Rebuilt on each request, with "<None>" first; without a handler it is the sole
            // entry.
            request.m_listEntries.clear();
            request.m_listEntries.push_back({-1, "-1", "<None>"});
            Core::NDIHandler* handler = NDIHandlerOfDevice();
            const int32_t count = handler ? handler->GetSourceCount() : 0;
            for (int32_t i = 0; i < count; ++i) {
                const Core::NDISourceEntry* source = handler->GetSource(i);
                if (!source) continue;
                // The entry's value is the handler's index, not its place in the list. If source 1
                // of 3 is null, the values are -1, 0 and 2, and OnPropertyChanged can still look
                // each one up.
                request.m_listEntries.push_back(
                        {i, std::to_string(i), source->m_name + " (" + source->m_address + ")"});
            }
            return true;
        }
    }
    return FwdBaseVideoProcessingNode::DescribeProperty(request);
}

int FwdVideoNDISourceNode::OnPropertyChanged(FXBase::Property* property)
{
    // Evaluated first so that m_ndiSource holds the new choice before it is tested below.
    EvaluateProperties(0.0f, 0.0f);
    Core::NDIHandler* handler = NDIHandlerOfDevice();
    // With three sources, 2 is accepted, while -1 and 3 copy nothing and leave the list as it is.
    if (property && property->GetName() == kNDISource && handler && m_ndiSource >= 0
        && m_ndiSource < handler->GetSourceCount()) {
        if (const Core::NDISourceEntry* source = handler->GetSource(m_ndiSource)) {
            m_sourceName = source->m_name;
            m_sourceAddress = source->m_address;
            // The property is written as well as the member, so a later evaluation does not bring
            // back the old text.
            if (FXBase::Property* name = FindProperty("Attributes", "NDI Source Name")) name->FromString(m_sourceName);
            if (FXBase::Property* address = FindProperty("Attributes", "NDI Source IP"))
                address->FromString(m_sourceAddress);
        }
        property->FromString("-1");
        // Set by hand to match the property at once, so the next change of another property finds
        // no pending choice.
        m_ndiSource = -1;
    }
    return FwdBaseModifier::OnPropertyChanged(property);
}

} // namespace Tessarine::FwdFX

namespace Tessarine::FwdFX {

// The factories of this source's node types, which VideoTypes.cpp lists.
template FXBase::Node* CreateNodeOf<FwdVideoNDISourceNode>();

} // namespace Tessarine::FwdFX
