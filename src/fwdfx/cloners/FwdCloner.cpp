/*
 * Declares the properties of the general cloner, decides which of them show in each mode, and
 * applies them to a run-time node. Float properties are driven by one table, kClonerFloats, which
 * supplies both their rows and the group and name under which their envelopes are later bound.
 * Switches and choices are tied to node members by their rows instead. The Mode property controls
 * visibility: it is looked up by name at each visibility request, so hiding a property does not
 * alter its value.
 */
#include "fwdfx/cloners/FwdCloner.h"

#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"
#include "fxbase/property/Property.h"
#include "fxbase/property/PropertyGroup.h"
#include "fxbase/property/PropertyNumber.h"

#include <algorithm>
#include <iterator>
#include <string>

namespace Tessarine::FwdFX {

namespace {

using ClonerRequest = FXBase::PropertyRequest;
using Cloner = Scenegraph::ClonerNode;

// A float property bound to the cloner envelope of the same meaning.
struct ClonerFloatProperty {
    // Group and name together form the key for BindEnvelope, so they must match the declared row;
    // EnvelopeRow ensures this by reading the same entry.
    const char* m_group;
    const char* m_name;
    const char* m_default;
    // Selects which of the node's envelopes the property drives.
    Cloner::ClonerEnvelope m_envelope;
};

constexpr ClonerFloatProperty kClonerFloats[] = {
    {"Attributes", "Num Clones", "5", Cloner::kNumClones},
    {"Attributes", "First Clone", "0", Cloner::kFirstClone},
    {"Attributes", "Clone Scale", "1", Cloner::kCloneScale},
    {"Grid", "Grid Count X", "3", Cloner::kGridCountX},
    {"Grid", "Grid Count Y", "3", Cloner::kGridCountY},
    {"Grid", "Grid Count Z", "3", Cloner::kGridCountZ},
    {"Grid", "Grid Size X", "10", Cloner::kGridSizeX},
    {"Grid", "Grid Size Y", "10", Cloner::kGridSizeY},
    {"Grid", "Grid Size Z", "10", Cloner::kGridSizeZ},
    {"Grid", "Grid Stagger X", "0", Cloner::kGridStaggerX},
    {"Grid", "Grid Stagger Y", "0", Cloner::kGridStaggerY},
    {"Grid", "Grid Stagger Z", "0", Cloner::kGridStaggerZ},
    {"Grid", "Grid Fill", "1", Cloner::kGridFill},
    {"Radial", "Radius", "1", Cloner::kRadius},
    {"Radial", "Radial Start Angle", "0", Cloner::kRadialStartAngle},
    {"Radial", "Radial End Angle", "360", Cloner::kRadialEndAngle},
    {"UV Clone Deltas", "UV Scale X Delta", "0", Cloner::kUVScaleXDelta},
    {"UV Clone Deltas", "UV Scale Y Delta", "0", Cloner::kUVScaleYDelta},
    {"UV Clone Deltas", "UV Offset X Delta", "0", Cloner::kUVOffsetXDelta},
    {"UV Clone Deltas", "UV Offset Y Delta", "0", Cloner::kUVOffsetYDelta},
    {"UV Clone Deltas", "Crop Left Delta", "0", Cloner::kUVCropLeftDelta},
    {"UV Clone Deltas", "Crop Right Delta", "0", Cloner::kUVCropRightDelta},
    {"UV Clone Deltas", "Crop Top Delta", "0", Cloner::kUVCropTopDelta},
    {"UV Clone Deltas", "Crop Bottom Delta", "0", Cloner::kUVCropBottomDelta},
};
// Adding an envelope without a table entry stops the build. Only the count is compared, so each
// envelope must be listed exactly once.
static_assert(std::size(kClonerFloats) == Cloner::kNumClonerEnvelopes);

constexpr const char* kClonerMode = "Mode";
// Shown in iterative mode only, and in every mode but the grid.
constexpr const char* kIterativeOnly[] = {"Rotation Affects Positions", "Scale Affects Positions",
                                          "Scale Affects Clone Scale", "Scale Affects Clones"};
// The last name is read from the first table entry, Num Clones, so that entry has to stay first or
// another property would be hidden in grid mode.
constexpr const char* kNotInGrid[] = {"Rotation Affects Clone Rotation", "Rotation Affects Clones",
                                      kClonerFloats[0].m_name};
// These numbers are stored in m_mode and also compared with the kMode constants in
// DescribeProperty, so both must agree.
constexpr PropertyChoice kClonerModes[] = {{0, "Iterative Cloning"}, {1, "3D Grid"}, {2, "Radial"}};
constexpr PropertyChoice kGridTypes[] = {{0, "Cubic"}, {1, "Spherical"}, {2, "Cylindrical"}};
constexpr PropertyChoice kGridSizeModes[] = {{0, "Total Size"}, {1, "Size Per Clone"}};
constexpr PropertyChoice kRadialPlanes[] = {{0, "XY"}, {1, "ZY"}, {2, "XZ"}};

using ClonerRow = FwdCloner::Row;

// The row of a cloner envelope, bound by ApplyProperties through
// kClonerFloats.
constexpr ClonerRow EnvelopeRow(Cloner::ClonerEnvelope envelope)
{
    // The search has no end test and relies on the envelope being in the table. For kGridFill it
    // stops at index 12 and yields the row Grid, Grid Fill, default 1.
    size_t i = 0;
    while (kClonerFloats[i].m_envelope != envelope) ++i;
    // No member is named here, because the value reaches the node through an envelope; the kind
    // must therefore be given explicitly.
    return ClonerRow{kClonerFloats[i].m_group, kClonerFloats[i].m_name, kClonerFloats[i].m_default}.Kind(
            FXBase::kRowFloat);
}

// Compares whole names by content and case, not by pointer; std::find returns the end pointer when
// nothing matches.
bool Names(const char* const* names, size_t count, const std::string& name)
{
    return std::find(names, names + count, name) != names + count;
}

} // namespace

// Several switches take their names by index from kIterativeOnly and kNotInGrid, so reordering
// those lists would rename properties as well as change when they show.
const ClonerRow FwdCloner::kRows[] = {
        ClonerRow{"Attributes", kClonerMode, "0"}.Copies(&Cloner::m_mode).NumberedChoices(kClonerModes),
        ClonerRow{"Attributes", "Node Spawn Mode", "0"}.Copies(&Cloner::m_spawnMode).NumberedChoices(kSpawnModes),
        EnvelopeRow(Cloner::kNumClones),
        EnvelopeRow(Cloner::kFirstClone),
        EnvelopeRow(Cloner::kCloneScale),
        ClonerRow{"Attributes", kIterativeOnly[0], "1"}
                .Copies(&Cloner::m_rotationAffectsPositions)
                .Widget(ClonerRequest::WIDGET_CHECKBOX),
        ClonerRow{"Attributes", kIterativeOnly[1], "1"}
                .Copies(&Cloner::m_scaleAffectsPositions)
                .Widget(ClonerRequest::WIDGET_CHECKBOX),
        ClonerRow{"Attributes", kNotInGrid[0], "1"}
                .Copies(&Cloner::m_rotationAffectsClones)
                .Widget(ClonerRequest::WIDGET_CHECKBOX),
        ClonerRow{"Attributes", kIterativeOnly[2], "1"}
                .Copies(&Cloner::m_scaleAffectsClones)
                .Widget(ClonerRequest::WIDGET_CHECKBOX),
        ClonerRow{"Attributes", "Shader", "0"}.Keeps(&ClonerShaderValues::m_shader).Accepts(kShaderResourceTypes),
        EnvelopeRow(Cloner::kGridCountX),
        EnvelopeRow(Cloner::kGridCountY),
        EnvelopeRow(Cloner::kGridCountZ),
        EnvelopeRow(Cloner::kGridSizeX),
        EnvelopeRow(Cloner::kGridSizeY),
        EnvelopeRow(Cloner::kGridSizeZ),
        EnvelopeRow(Cloner::kGridStaggerX),
        EnvelopeRow(Cloner::kGridStaggerY),
        EnvelopeRow(Cloner::kGridStaggerZ),
        EnvelopeRow(Cloner::kGridFill),
        ClonerRow{"Grid", "Grid Type", "0"}.Copies(&Cloner::m_gridType).NumberedChoices(kGridTypes),
        ClonerRow{"Grid", "Grid Size Mode", "0"}.Copies(&Cloner::m_gridSizeMode).NumberedChoices(kGridSizeModes),
        EnvelopeRow(Cloner::kRadius),
        EnvelopeRow(Cloner::kRadialStartAngle),
        EnvelopeRow(Cloner::kRadialEndAngle),
        ClonerRow{"Radial", "Radial Plane", "0"}.Copies(&Cloner::m_radialPlane).NumberedChoices(kRadialPlanes),
        EnvelopeRow(Cloner::kUVScaleXDelta),
        EnvelopeRow(Cloner::kUVScaleYDelta),
        EnvelopeRow(Cloner::kUVOffsetXDelta),
        EnvelopeRow(Cloner::kUVOffsetYDelta),
        EnvelopeRow(Cloner::kUVCropLeftDelta),
        EnvelopeRow(Cloner::kUVCropRightDelta),
        EnvelopeRow(Cloner::kUVCropTopDelta),
        EnvelopeRow(Cloner::kUVCropBottomDelta),
};

FwdCloner::FwdCloner()
{
    // The rows use the first name of each pair and the second is the alias. Both spellings are
    // also in the visibility lists, so a property is judged alike under either.
    AddPropertyAlias("Attributes", kNotInGrid[0], kNotInGrid[1]);
    AddPropertyAlias("Attributes", kIterativeOnly[2], kIterativeOnly[3]);
}

bool FwdCloner::DescribeProperty(FXBase::PropertyRequest& request)
{
    if (request.m_code == ClonerRequest::REQUEST_VISIBLE && request.m_property) {
        // The cast gives null if the property is absent or is not a number, and the mode then
        // falls back to iterative.
        const auto* modeProperty = dynamic_cast<const FXBase::PropertyNumber*>(FindProperty("Attributes", kClonerMode));
        const int32_t mode = modeProperty ? int32_t(modeProperty->GetChannelValue(0)) : Cloner::kModeIterative;
        const FXBase::PropertyGroup* group = request.m_property->GetParentGroup();
        // A property without a parent group matches neither group test below and is judged by its
        // name alone.
        const std::string groupName = group ? group->GetName() : std::string();
        const std::string& name = request.m_property->GetName();
        bool visible = true;
        // The group decides before the name. In radial mode, for example, Radius and Num Clones
        // stay visible, while Grid Fill and Scale Affects Positions are hidden.
        if (groupName == "Grid") visible = mode == Cloner::kModeGrid;
        else if (groupName == "Radial") visible = mode == Cloner::kModeRadial;
        else if (Names(kIterativeOnly, std::size(kIterativeOnly), name)) visible = mode == Cloner::kModeIterative;
        else if (Names(kNotInGrid, std::size(kNotInGrid), name)) visible = mode != Cloner::kModeGrid;
        // Only hiding is answered here. A property that passes the mode test still goes to the
        // base, which may have its own answer.
        if (!visible) {
            request.m_visible = false;
            return true;
        }
    }
    return FwdBaseNode::DescribeProperty(request);
}

void FwdCloner::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdClonerBaseNode::ApplyProperties(target);
    Cloner& node = FXBase::ApplyTargetOf<Cloner>(target, m_node);
    // The chosen node may be a cloner of another class, which has no SetEffect known here; the
    // shader is then skipped, but the envelopes below are still bound.
    if (auto* gpu = dynamic_cast<Fwd::ClonerNode*>(&node)) gpu->SetEffect(ShaderResource::GetShaderOf(m_shader));
    // Binds to the envelopes of the chosen node, so a different target needs its own apply before
    // its envelopes follow these properties.
    for (const ClonerFloatProperty& p : kClonerFloats)
        BindEnvelope(p.m_group, p.m_name, 0, &node.GetClonerEnvelope(p.m_envelope));
}

} // namespace Tessarine::FwdFX
