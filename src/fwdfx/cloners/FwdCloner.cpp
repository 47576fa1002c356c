#include "fwdfx/cloners/FwdCloner.h"

#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/SceneNodeOf.h"
#include "fxbase/property/Property.h"
#include "fxbase/property/PropertyGroup.h"
#include "fxbase/property/PropertyNumber.h"

#include <string>

namespace Tessarine::FwdFX {

namespace {

using Request = FXBase::PropertyRequest;
using Cloner = Scenegraph::ClonerNode;

// A float property bound to the cloner envelope of the same meaning.
struct ClonerFloatProperty {
    const char* m_group;
    const char* m_name;
    const char* m_default;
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
static_assert(std::size(kClonerFloats) == Cloner::kNumClonerEnvelopes);

} // namespace

FwdCloner::FwdCloner() : FwdClonerBaseNode("Cloner")
{
    BindSceneNode(&m_node);
    AddIntProperty("Attributes", "Mode", "0", &m_mode);
    AddPropertyAnswer({"Mode", Request::WIDGET_DROPDOWN, {{0, "Iterative Cloning"}, {1, "3D Grid"}, {2, "Radial"}}, {}});
    AddSpawnModeProperty("Attributes", "0", &m_spawnMode);
    for (size_t i = 0; i < 3; ++i)
        AddFloatProperty(kClonerFloats[i].m_group, kClonerFloats[i].m_name, kClonerFloats[i].m_default, &m_values[i]);
    AddCheckboxProperty("Attributes", "Rotation Affects Positions", "1", &m_rotationAffectsPositions);
    AddCheckboxProperty("Attributes", "Scale Affects Positions", "1", &m_scaleAffectsPositions);
    AddCheckboxProperty("Attributes", "Rotation Affects Clone Rotation", "1", &m_rotationAffectsClones);
    AddCheckboxProperty("Attributes", "Scale Affects Clone Scale", "1", &m_scaleAffectsClones);
    AddPropertyAlias("Attributes", "Rotation Affects Clone Rotation", "Rotation Affects Clones");
    AddPropertyAlias("Attributes", "Scale Affects Clone Scale", "Scale Affects Clones");
    AddResourceProperty("Attributes", "Shader", "0", &m_shader);
    AddPropertyAnswer({"Shader", Request::WIDGET_NONE, {}, {kShaderResourceType}});
    for (size_t i = 3; i < 13; ++i)
        AddFloatProperty(kClonerFloats[i].m_group, kClonerFloats[i].m_name, kClonerFloats[i].m_default, &m_values[i]);
    AddIntProperty("Grid", "Grid Type", "0", &m_gridType);
    AddPropertyAnswer({"Grid Type", Request::WIDGET_DROPDOWN, {{0, "Cubic"}, {1, "Spherical"}, {2, "Cylindrical"}}, {}});
    AddIntProperty("Grid", "Grid Size Mode", "0", &m_gridSizeMode);
    AddPropertyAnswer({"Grid Size Mode", Request::WIDGET_DROPDOWN, {{0, "Total Size"}, {1, "Size Per Clone"}}, {}});
    for (size_t i = 13; i < 16; ++i)
        AddFloatProperty(kClonerFloats[i].m_group, kClonerFloats[i].m_name, kClonerFloats[i].m_default, &m_values[i]);
    AddIntProperty("Radial", "Radial Plane", "0", &m_radialPlane);
    AddPropertyAnswer({"Radial Plane", Request::WIDGET_DROPDOWN, {{0, "XY"}, {1, "ZY"}, {2, "XZ"}}, {}});
    for (size_t i = 16; i < std::size(kClonerFloats); ++i)
        AddFloatProperty(kClonerFloats[i].m_group, kClonerFloats[i].m_name, kClonerFloats[i].m_default, &m_values[i]);
}

FwdCloner::~FwdCloner()
{
    BindSceneNode(nullptr);
}

bool FwdCloner::DescribeProperty(FXBase::PropertyRequest& request)
{
    if (request.m_code == Request::REQUEST_VISIBLE && request.m_property) {
        const auto* modeProperty = dynamic_cast<const FXBase::PropertyNumber*>(FindProperty("Attributes", "Mode"));
        const int32_t mode = modeProperty ? int32_t(modeProperty->GetChannelValue(0)) : m_mode;
        const FXBase::PropertyGroup* group = request.m_property->GetParentGroup();
        const std::string groupName = group ? group->GetName() : std::string();
        const std::string& name = request.m_property->GetName();
        bool visible = true;
        if (groupName == "Grid") visible = mode == Cloner::kModeGrid;
        else if (groupName == "Radial") visible = mode == Cloner::kModeRadial;
        else if (name == "Rotation Affects Positions" || name == "Scale Affects Positions" ||
                 name == "Scale Affects Clone Scale" || name == "Scale Affects Clones")
            visible = mode == Cloner::kModeIterative;
        else if (name == "Rotation Affects Clone Rotation" || name == "Rotation Affects Clones" || name == "Num Clones")
            visible = mode != Cloner::kModeGrid;
        if (!visible) {
            request.m_visible = false;
            return true;
        }
    }
    return FwdClonerBaseNode::DescribeProperty(request);
}

void FwdCloner::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdClonerBaseNode::ApplyProperties(target);
    Cloner& node = FXBase::ApplyTargetOf<Cloner>(target, m_node);
    node.m_mode = m_mode;
    node.m_gridType = m_gridType;
    node.m_spawnMode = m_spawnMode;
    node.m_radialPlane = m_radialPlane;
    node.m_gridSizeMode = m_gridSizeMode;
    node.m_rotationAffectsClones = m_rotationAffectsClones;
    node.m_scaleAffectsClones = m_scaleAffectsClones;
    node.m_rotationAffectsPositions = m_rotationAffectsPositions;
    node.m_scaleAffectsPositions = m_scaleAffectsPositions;
    if (auto* gpu = dynamic_cast<Fwd::ClonerNode*>(&node)) gpu->SetEffect(ShaderResource::GetShaderOf(m_shader));
    for (const ClonerFloatProperty& p : kClonerFloats)
        BindEnvelope(p.m_group, p.m_name, 0, &node.GetClonerEnvelope(p.m_envelope));
}

} // namespace Tessarine::FwdFX
