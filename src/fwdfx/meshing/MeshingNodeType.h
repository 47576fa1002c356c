#pragma once
// What every procedural-meshing node type shares: it embeds one run-time
// node of the meshing runtime by value (bound as its scene node), is drawn
// in the graph in the meshing colour, and is named by its type name once
// its properties are registered (the factory then renames a created node
// to its catalogue name). ApplyProperties fills the given run-time node
// when it is of the embedded class, else the embedded one. The choice
// lists the meshing types answer are shared here too.

#include "fwd/meshingbase/MeshingBaseNode.h"
#include "fwd/meshingbase/MeshingPropertyChoices.h"
#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/postfx/PostEffectImages.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>

namespace Tessarine::FXBase {
class Node;
}

namespace Tessarine::FwdFX {

inline constexpr int32_t kMeshingNodeColour = 0x508AFF;

template <class Base, class Runtime> class MeshingNodeType : public Base {
public:
    ~MeshingNodeType() override { this->BindSceneNode(nullptr); }

    Runtime& GetMeshingNode() { return m_node; }

protected:
    MeshingNodeType() : Base("")
    {
        this->BindSceneNode(&m_node);
        this->SetColour(kMeshingNodeColour);
    }
    // The constructor's last step, after the properties are registered:
    // the type name, or the name given.
    void NameAfterType(const char* name = nullptr)
    {
        this->SetName(name ? name : this->GetTypeName());
        m_node.SetName(name ? name : this->GetTypeName());
    }
    Runtime& ApplyTarget(FXBase::RuntimeNode* target) { return FXBase::ApplyTargetOf<Runtime>(target, m_node); }

    Runtime m_node;
};

// The image resources a meshing row takes (textures, colour maps).
inline constexpr const char* kMeshingImageResourceTypes[] = {kPostEffectImageResourceType, nullptr};
using Fwd::kMeshingCsgModes;
using Fwd::kMeshingCsgModesButSmoothSubtract;
using Fwd::MeshingCsgModeList;
using Fwd::MeshingCsgModesWithout;

// A meshing node's own CSG mode (from the modes given) and blend weight,
// for a run-time class that combines by its base's (Fwd::MeshingCsgRows).
template <class Runtime, class Owner = FXBase::NoOwner, size_t N>
constexpr std::array<FXBase::PropertyRow<Runtime, Owner>, 2> MeshingCsgPairRows(const char* group,
                                                                                const PropertyChoice (&modes)[N])
{
    return Fwd::MeshingCsgRows<Runtime, Owner, typename FXBase::RowResourceOf<Owner>::Type>(group, modes);
}
// A solid or a shell.
inline constexpr PropertyChoice kMeshingFillModes[] = {{0, "Filled"}, {1, "Shell"}};
// The grid and distance-volume resolutions 16 to 256.
inline constexpr PropertyChoice kMeshingGridSizes[] = {{16, "16"}, {32, "32"}, {64, "64"}, {128, "128"}, {256, "256"}};
// A grid's sides as they are pushed: the run-time nodes allocate what they
// are given, so a document's values outside the list are brought within
// 16..256 and the grid's volumes (about kMeshingBytesPerCell a cell) within
// a node's budget, its widest buffer (the mesher's triangle list, two
// 12-byte triangles a cell) within one storage-buffer view, with a record
// naming the node and the property.
inline constexpr int32_t kMeshingMinGridSize = 16;
inline constexpr int32_t kMeshingMaxGridSize = 256;
inline constexpr uint64_t kMeshingBytesPerCell = 128;
inline constexpr uint64_t kMeshingWidestBytesPerCell = 24;
struct MeshingGridSides {
    uint32_t m_width, m_height, m_depth;
};
MeshingGridSides MeshingGrid(const FXBase::Node& node, const char* const (&names)[3], const int32_t (&sides)[3]);
using Fwd::kMeshingAxes;
using Fwd::kMeshingAxesAndOctants;

} // namespace Tessarine::FwdFX
