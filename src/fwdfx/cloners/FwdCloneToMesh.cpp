/*
 * Declares the mesh cloner's property rows, packs its three rotation switches into one mask, and
 * tells the editor which controls the current mode uses. Most rows copy straight into the run-time
 * node, while the rotation switches are kept in the document node until ApplyProperties combines
 * them. DescribeProperty looks up the mode and a few switches by property name, so the name
 * constants tie the rows to the enable rules. Requests it has no rule for go on to
 * FwdSourceCloner.
 */
#include "fwdfx/cloners/FwdCloneToMesh.h"

#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/SceneNodeOf.h"
#include "fxbase/property/Property.h"

#include <string>

namespace Tessarine::FwdFX {

namespace {

using R = FXBase::PropertyRequest;

// The names from here on are constants because the rows declare them and DescribeProperty matches
// them; a name spelled out only in its row has no enable rule here.
constexpr const char* kMode = "Mode";
constexpr const char* kNumClones = "Num Clones";
constexpr const char* kNumUVClonesX = "Num UV Clones X";
constexpr const char* kNumUVClonesY = "Num UV Clones Y";
constexpr const char* kRandomiseMeshOrder = "Randomise Mesh Order";
constexpr const char* kRandomiseOrderSeed = "Randomise Order Seed";
constexpr const char* kUseVertexColours = "Use Vertex Colours";
constexpr const char* kUseTextureColours = "Use Texture Colours";
constexpr const char* kSurfaceSpreadMode = "Surface Spread Mode";
constexpr const char* kSurfaceSpreadDensity = "Surface Spread Density";

// DescribeProperty compares the mode with the plain numbers 3 and 4, so renumbering these choices
// means changing it as well.
constexpr PropertyChoice kModes[] = {{0, "Vertex"},
                                     {1, "Polygon Centre"},
                                     {2, "Edge Centre"},
                                     {3, "Spread Over Surface"},
                                     {4, "Spread Over UV Map"}};
constexpr PropertyChoice kRotationModes[] = {{0, "None"}, {1, "Object"}, {2, "Align To Normals"}};
// The density control is enabled only for a non-zero value, that is for "Fixed".
constexpr PropertyChoice kSurfaceSpreadModes[] = {{0, "Normalised"}, {1, "Fixed"}};
constexpr PropertyChoice kColourCutoffModes[] = {{0, "Luminance"}, {1, "Alpha"}, {2, "Luminance * Alpha"}};

using MeshRow = FwdCloneToMesh::Row;
using MeshNode = Fwd::CloneToMeshNode;
using MeshValues = MeshClonerValues;
constexpr int32_t kMeshCheckBox = R::WIDGET_CHECKBOX;

} // namespace

// The three "Rotation - Use" rows are the ones kept in MeshClonerValues, so they alone need the
// extra step in ApplyProperties. SpawnModeRow and ColourClonesRow are given this type's default as
// an argument: spawn mode "1", and colouring off.
const MeshRow FwdCloneToMesh::kRows[] = {
        MeshRow{kAttributes, kMode, "0"}.Copies(&MeshNode::m_mode).NumberedChoices(kModes),
        SpawnModeRow<MeshRow>("1"),
        MeshRow::Of(kAttributes, Fwd::kCloneToMeshNodeParameters, &MeshNode::m_numClones),
        MeshRow{kAttributes, kRandomiseMeshOrder, "0"}.Copies(&MeshNode::m_randomiseMeshOrder).Widget(kMeshCheckBox),
        MeshRow{kAttributes, kRandomiseOrderSeed, "0"}.Copies(&MeshNode::m_meshOrderSeed),
        MeshRow::Of(kAttributes, Fwd::kCloneToMeshNodeParameters, &MeshNode::m_numUVClonesX),
        MeshRow::Of(kAttributes, Fwd::kCloneToMeshNodeParameters, &MeshNode::m_numUVClonesY),
        MeshRow::Of(kAttributes, Fwd::kCloneToMeshNodeParameters, &MeshNode::m_firstClone),
        MeshRow{kAttributes, "Rotation Mode", "1"}.Copies(&MeshNode::m_rotationMode).NumberedChoices(kRotationModes),
        MeshRow{kAttributes, "Rotation - Use Heading", "1"}.Keeps(&MeshValues::m_useHeading).Widget(kMeshCheckBox),
        MeshRow{kAttributes, "Rotation - Use Pitch", "1"}.Keeps(&MeshValues::m_usePitch).Widget(kMeshCheckBox),
        MeshRow{kAttributes, "Rotation - Use Bank", "0"}.Keeps(&MeshValues::m_useBank).Widget(kMeshCheckBox),
        MeshRow{kAttributes, "Scale Clones By Poly/Edge Size", "0"}
                .Copies(&MeshNode::m_scaleBySize)
                .Widget(kMeshCheckBox),
        MeshRow::Of(kAttributes, Fwd::kCloneToMeshNodeParameters, &MeshNode::m_cloneScale),
        MeshRow::Of(kAttributes, Fwd::kCloneToMeshNodeParameters, &MeshNode::m_cloneOffset),
        ColourClonesRow<MeshRow>("0"),
        MeshRow{kAttributes, kUseVertexColours, "1"}.Copies(&MeshNode::m_useVertexColours).Widget(kMeshCheckBox),
        MeshRow{kAttributes, kUseTextureColours, "1"}.Copies(&MeshNode::m_useTextureColours).Widget(kMeshCheckBox),
        MeshRow{kAttributes, "Colour Cutoff Mode", "0"}
                .Copies(&MeshNode::m_colourCutoffMode)
                .NumberedChoices(kColourCutoffModes),
        MeshRow::Of(kAttributes, Fwd::kCloneToMeshNodeParameters, &MeshNode::m_colourCutoff),
        MeshRow{kAttributes, kSurfaceSpreadMode, "0"}
                .Copies(&MeshNode::m_surfaceSpreadMode)
                .NumberedChoices(kSurfaceSpreadModes),
        MeshRow::Of(kAttributes, Fwd::kCloneToMeshNodeParameters, &MeshNode::m_surfaceSpreadDensity),
        ShaderRow<MeshRow>(),
};

FwdCloneToMesh::FwdCloneToMesh() = default;

void FwdCloneToMesh::ApplyProperties(FXBase::RuntimeNode* target)
{
    // Heading is 1, pitch 2 and bank 4, so the row defaults (heading and pitch on, bank off) give
    // 1 + 2 + 0 = 3. The mask is written to the node that ApplySource returns, which need not be
    // the embedded one.
    ApplySource(target).m_rotationAxes = (m_useHeading ? 1 : 0) + (m_usePitch ? 2 : 0) + (m_useBank ? 4 : 0);
}

// Only requests about the enabled state of a given property are looked at here. The answer depends
// on other properties' current values, which are read afresh for each request.
bool FwdCloneToMesh::DescribeProperty(FXBase::PropertyRequest& request)
{
    if (request.m_code == R::REQUEST_ENABLED && request.m_property) {
        const std::string name = request.m_property->GetName();
        const int32_t mode = AttributeValue(kMode);
        const bool spread = mode == 3, uv = mode == 4;
        // Three states: -1 means no rule for this property, 0 disabled and 1 enabled. Starting at
        // -1 is what lets unlisted properties reach the base.
        int32_t shown = -1;
        // In mode 4 the two UV counts replace "Num Clones", and the vertex and texture colour
        // switches are disabled even with "Colour Clones" on. In mode 3 "Surface Spread Mode" is
        // enabled, but the density only once that mode is non-zero. The order seed needs a mode
        // from 0 to 2 and "Randomise Mesh Order" switched on.
        if (name == kNumClones) shown = !uv;
        else if (name == kNumUVClonesX || name == kNumUVClonesY) shown = uv;
        else if (name == kSurfaceSpreadMode) shown = spread;
        else if (name == kSurfaceSpreadDensity) shown = spread && AttributeValue(kSurfaceSpreadMode) != 0;
        else if (name == kUseVertexColours || name == kUseTextureColours)
            shown = AttributeValue(kColourClones) != 0 && !uv;
        else if (name == kRandomiseMeshOrder) shown = !spread && !uv;
        else if (name == kRandomiseOrderSeed) shown = !spread && !uv && AttributeValue(kRandomiseMeshOrder) != 0;
        // A property with a rule is answered in full, enabled as well as disabled, so the base is
        // not asked about it.
        if (shown >= 0) {
            request.m_enabled = shown != 0;
            return true;
        }
    }
    return FwdSourceCloner::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
