#include "fwdfx/cloners/FwdCloneToMesh.h"

#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/SceneNodeOf.h"
#include "fxbase/property/Property.h"

#include <string>

namespace Tessarine::FwdFX {

namespace {

using R = FXBase::PropertyRequest;

const std::vector<PropertyAnswer>& CloneToMeshAnswers()
{
    static const std::vector<PropertyAnswer> table = {
        {"Mode",
         R::WIDGET_DROPDOWN,
         {{0, "Vertex"}, {1, "Polygon Centre"}, {2, "Edge Centre"}, {3, "Spread Over Surface"}, {4, "Spread Over UV Map"}},
         {}},
        {"Rotation Mode", R::WIDGET_DROPDOWN, {{0, "None"}, {1, "Object"}, {2, "Align To Normals"}}, {}},
        {"Surface Spread Mode", R::WIDGET_DROPDOWN, {{0, "Normalised"}, {1, "Fixed"}}, {}},
        {"Colour Cutoff Mode", R::WIDGET_DROPDOWN, {{0, "Luminance"}, {1, "Alpha"}, {2, "Luminance * Alpha"}}, {}},
        {"Scale Clones By Poly/Edge Size", R::WIDGET_CHECKBOX, {}, {}},
        {"Use Vertex Colours", R::WIDGET_CHECKBOX, {}, {}},
        {"Use Texture Colours", R::WIDGET_CHECKBOX, {}, {}},
        {"Randomise Mesh Order", R::WIDGET_CHECKBOX, {}, {}},
        {"Rotation - Use Heading", R::WIDGET_CHECKBOX, {}, {}},
        {"Rotation - Use Pitch", R::WIDGET_CHECKBOX, {}, {}},
        {"Rotation - Use Bank", R::WIDGET_CHECKBOX, {}, {}},
    };
    return table;
}

} // namespace

FwdCloneToMesh::FwdCloneToMesh() : FwdSourceCloner("Clone To Mesh")
{
    BindSceneNode(&m_node);
    AddIntProperty(kAttributes, "Mode", "0", &m_mode);
    AddIntProperty(kAttributes, "Node Spawn Mode", "1", &m_spawnMode);
    AddFloatProperty(kAttributes, "Num Clones", "100", &m_numClones);
    AddIntProperty(kAttributes, "Randomise Mesh Order", "0", &m_randomiseMeshOrder);
    AddIntProperty(kAttributes, "Randomise Order Seed", "0", &m_randomiseOrderSeed);
    AddFloatProperty(kAttributes, "Num UV Clones X", "64", &m_numUVClones[0]);
    AddFloatProperty(kAttributes, "Num UV Clones Y", "64", &m_numUVClones[1]);
    AddFloatProperty(kAttributes, "First Clone", "0", &m_firstClone);
    AddIntProperty(kAttributes, "Rotation Mode", "1", &m_rotationMode);
    AddIntProperty(kAttributes, "Rotation - Use Heading", "1", &m_useAxis[0]);
    AddIntProperty(kAttributes, "Rotation - Use Pitch", "1", &m_useAxis[1]);
    AddIntProperty(kAttributes, "Rotation - Use Bank", "0", &m_useAxis[2]);
    AddIntProperty(kAttributes, "Scale Clones By Poly/Edge Size", "0", &m_scaleBySize);
    AddFloatProperty(kAttributes, "Clone Scale", "1", &m_cloneScale);
    AddFloatProperty(kAttributes, "Clone Offset From Surface", "0", &m_cloneOffset);
    AddIntProperty(kAttributes, "Colour Clones", "0", &m_colourClones);
    AddIntProperty(kAttributes, "Use Vertex Colours", "1", &m_useVertexColours);
    AddIntProperty(kAttributes, "Use Texture Colours", "1", &m_useTextureColours);
    AddIntProperty(kAttributes, "Colour Cutoff Mode", "0", &m_colourCutoffMode);
    AddFloatProperty(kAttributes, "Colour Cutoff", "0", &m_colourCutoff);
    AddIntProperty(kAttributes, "Surface Spread Mode", "0", &m_surfaceSpreadMode);
    AddFloatProperty(kAttributes, "Surface Spread Density", "500", &m_surfaceSpreadDensity);
    AddResourceProperty(kAttributes, "Shader", "0", &m_shader);
    SetName("Clone To Mesh");
}

FwdCloneToMesh::~FwdCloneToMesh()
{
    BindSceneNode(nullptr);
}

void FwdCloneToMesh::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdSourceCloner::ApplyProperties(target);
    Fwd::CloneToMeshNode& node = FXBase::ApplyTargetOf<Fwd::CloneToMeshNode>(target, m_node);
    BindEnvelope(kAttributes, "Num Clones", 0, &node.m_numClones);
    BindEnvelope(kAttributes, "Num UV Clones X", 0, &node.m_numUVClonesX);
    BindEnvelope(kAttributes, "Num UV Clones Y", 0, &node.m_numUVClonesY);
    BindEnvelope(kAttributes, "First Clone", 0, &node.m_firstClone);
    BindEnvelope(kAttributes, "Clone Offset From Surface", 0, &node.m_cloneOffset);
    BindEnvelope(kAttributes, "Surface Spread Density", 0, &node.m_surfaceSpreadDensity);
    BindEnvelope(kAttributes, "Clone Scale", 0, &node.m_cloneScale);
    BindEnvelope(kAttributes, "Colour Cutoff", 0, &node.m_colourCutoff);
    node.m_mode = m_mode;
    node.m_rotationMode = m_rotationMode;
    node.m_scaleBySize = m_scaleBySize;
    ApplyCommon(node);
    node.m_surfaceSpreadMode = m_surfaceSpreadMode;
    node.m_useVertexColours = m_useVertexColours;
    node.m_useTextureColours = m_useTextureColours;
    node.m_colourCutoffMode = m_colourCutoffMode;
    node.m_randomiseMeshOrder = m_randomiseMeshOrder;
    node.m_meshOrderSeed = m_randomiseOrderSeed;
    node.m_rotationAxes = (m_useAxis[0] ? 1 : 0) + (m_useAxis[1] ? 2 : 0) + (m_useAxis[2] ? 4 : 0);
}

bool FwdCloneToMesh::DescribeProperty(FXBase::PropertyRequest& request)
{
    if (request.m_code == R::REQUEST_ENABLED && request.m_property) {
        const std::string name = request.m_property->GetName();
        const int32_t mode = AttributeValue("Mode");
        const bool spread = mode == 3, uv = mode == 4;
        int32_t shown = -1;
        if (name == "Num Clones") shown = !uv;
        else if (name == "Num UV Clones X" || name == "Num UV Clones Y") shown = uv;
        else if (name == "Surface Spread Mode") shown = spread;
        else if (name == "Surface Spread Density") shown = spread && AttributeValue("Surface Spread Mode") != 0;
        else if (name == "Use Vertex Colours" || name == "Use Texture Colours")
            shown = AttributeValue("Colour Clones") != 0 && !uv;
        else if (name == "Randomise Mesh Order") shown = !spread && !uv;
        else if (name == "Randomise Order Seed") shown = !spread && !uv && AttributeValue("Randomise Mesh Order") != 0;
        if (shown >= 0) {
            request.m_enabled = shown != 0;
            return true;
        }
    }
    return DescribeWith(request, CloneToMeshAnswers());
}

} // namespace Tessarine::FwdFX
