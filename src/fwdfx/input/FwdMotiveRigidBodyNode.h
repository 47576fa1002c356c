#pragma once
// "Motive Rigid Body": the node type of the run-time node that stands at a
// tracked rigid body, marker-set marker or labelled marker. The author picks
// the source kind, then the source from lists the motion-capture manager
// fills while it is initialised; choosing from a list copies the choice
// into the name or ID that the run-time node follows.

#include "fwdfx/base/FwdBaseNode.h"
#include "fwdfx/base/NodeTypeOf.h"
#include "scenegraph/devices/MotiveRigidBodyNode.h"

#include <string>
#include <vector>

namespace Tessarine::Core {
class NatNetManager;
}
namespace Tessarine::FXBase {
struct PropertyListEntry;
}

namespace Tessarine::FwdFX {

// Its properties are not rows: its lists are what the tracker streams when asked, and it pushes its texts on every update.
class FwdMotiveRigidBodyNode : public NodeTypeOf<FwdMotiveRigidBodyNode, FwdBaseNode, Scenegraph::MotiveRigidBodyNode> {
public:
    static constexpr const char* kClassId = "37ECC7C5-22C1-4105-BD75-7D3449D0F0FE";
    static constexpr NodeTypeNaming kNaming = NodeTypeNaming::kBoth;

    // The source kind, names, IDs and the list choices.
    FwdMotiveRigidBodyNode();

    // Pushes the source settings into the run-time node every frame.
    void Update(FXBase::UpdateContext& context) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;
    int OnPropertyChanged(FXBase::Property* property) override;

    Scenegraph::MotiveRigidBodyNode& GetMotiveNode() { return m_node; }

    // The choice lists, from the manager (null or uninitialised: only the
    // "nothing found" entry).
    static void ListSources(const Core::NatNetManager* manager, int32_t kind, std::vector<FXBase::PropertyListEntry>& entries);
    static void ListMarkers(const Core::NatNetManager* manager, int32_t kind, const std::string& sourceName,
                            std::vector<FXBase::PropertyListEntry>& entries);
    static void ListModelIds(const Core::NatNetManager* manager, int32_t kind, std::vector<FXBase::PropertyListEntry>& entries);
    static void ListMarkerIds(const Core::NatNetManager* manager, int32_t kind, int32_t modelId,
                              std::vector<FXBase::PropertyListEntry>& entries);

private:
    void PushSettings();

    int m_source = 0;
    std::string m_sourceName;
    std::string m_sourceSelection;
    std::string m_markerName;
    std::string m_markerSelection;
    int m_modelId = 0;
    int m_modelIdSelection = 0;
    int m_markerId = 0;
    int m_markerIdSelection = 0;
};

} // namespace Tessarine::FwdFX
