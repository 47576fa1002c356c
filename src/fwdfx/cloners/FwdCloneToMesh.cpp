#include "fwdfx/cloners/FwdCloneToMesh.h"

#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/SceneNodeOf.h"
#include "fxbase/property/Property.h"

#include <string>

namespace Tessarine::FwdFX {

namespace {

using R = FXBase::PropertyRequest;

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

constexpr PropertyChoice kModes[] = {{0, "Vertex"},
                                     {1, "Polygon Centre"},
                                     {2, "Edge Centre"},
                                     {3, "Spread Over Surface"},
                                     {4, "Spread Over UV Map"}};
constexpr PropertyChoice kRotationModes[] = {{0, "None"}, {1, "Object"}, {2, "Align To Normals"}};
constexpr PropertyChoice kSurfaceSpreadModes[] = {{0, "Normalised"}, {1, "Fixed"}};
constexpr PropertyChoice kColourCutoffModes[] = {{0, "Luminance"}, {1, "Alpha"}, {2, "Luminance * Alpha"}};

using MeshRow = FXBase::PropertyRow<Fwd::CloneToMeshNode, FwdCloneToMesh>;

} // namespace

FwdCloneToMesh::FwdCloneToMesh() : FwdSourceCloner("Clone To Mesh")
{
    BindSceneNode(&m_node);
    using N = Fwd::CloneToMeshNode;
    using T = FwdCloneToMesh;
    constexpr int32_t kCheckBox = R::WIDGET_CHECKBOX;
    static const MeshRow kRows[] = {
            MeshRow{kAttributes, kMode, "0"}.Copies(&N::m_mode).NumberedChoices(kModes),
            SpawnModeRow<MeshRow>("1"),
            MeshRow::Of(kAttributes, Fwd::kCloneToMeshNodeParameters, &N::m_numClones).Default("100"),
            MeshRow{kAttributes, kRandomiseMeshOrder, "0"}.Copies(&N::m_randomiseMeshOrder).Widget(kCheckBox),
            MeshRow{kAttributes, kRandomiseOrderSeed, "0"}.Copies(&N::m_meshOrderSeed),
            MeshRow::Of(kAttributes, Fwd::kCloneToMeshNodeParameters, &N::m_numUVClonesX).Default("64"),
            MeshRow::Of(kAttributes, Fwd::kCloneToMeshNodeParameters, &N::m_numUVClonesY).Default("64"),
            MeshRow::Of(kAttributes, Fwd::kCloneToMeshNodeParameters, &N::m_firstClone),
            MeshRow{kAttributes, "Rotation Mode", "1"}.Copies(&N::m_rotationMode).NumberedChoices(kRotationModes),
            MeshRow{kAttributes, "Rotation - Use Heading", "1"}.Keeps(&T::m_useHeading).Widget(kCheckBox),
            MeshRow{kAttributes, "Rotation - Use Pitch", "1"}.Keeps(&T::m_usePitch).Widget(kCheckBox),
            MeshRow{kAttributes, "Rotation - Use Bank", "0"}.Keeps(&T::m_useBank).Widget(kCheckBox),
            MeshRow{kAttributes, "Scale Clones By Poly/Edge Size", "0"}.Copies(&N::m_scaleBySize).Widget(kCheckBox),
            MeshRow::Of(kAttributes, Fwd::kCloneToMeshNodeParameters, &N::m_cloneScale).Default("1"),
            MeshRow::Of(kAttributes, Fwd::kCloneToMeshNodeParameters, &N::m_cloneOffset),
            ColourClonesRow<MeshRow>("0"),
            MeshRow{kAttributes, kUseVertexColours, "1"}.Copies(&N::m_useVertexColours).Widget(kCheckBox),
            MeshRow{kAttributes, kUseTextureColours, "1"}.Copies(&N::m_useTextureColours).Widget(kCheckBox),
            MeshRow{kAttributes, "Colour Cutoff Mode", "0"}
                    .Copies(&N::m_colourCutoffMode)
                    .NumberedChoices(kColourCutoffModes),
            MeshRow::Of(kAttributes, Fwd::kCloneToMeshNodeParameters, &N::m_colourCutoff),
            MeshRow{kAttributes, kSurfaceSpreadMode, "0"}
                    .Copies(&N::m_surfaceSpreadMode)
                    .NumberedChoices(kSurfaceSpreadModes),
            MeshRow::Of(kAttributes, Fwd::kCloneToMeshNodeParameters, &N::m_surfaceSpreadDensity).Default("500"),
            ShaderRow<MeshRow>(),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node);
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
    ApplyShader(node);
    node.m_rotationAxes = (m_useHeading ? 1 : 0) + (m_usePitch ? 2 : 0) + (m_useBank ? 4 : 0);
}

bool FwdCloneToMesh::DescribeProperty(FXBase::PropertyRequest& request)
{
    if (request.m_code == R::REQUEST_ENABLED && request.m_property) {
        const std::string name = request.m_property->GetName();
        const int32_t mode = AttributeValue(kMode);
        const bool spread = mode == 3, uv = mode == 4;
        int32_t shown = -1;
        if (name == kNumClones) shown = !uv;
        else if (name == kNumUVClonesX || name == kNumUVClonesY) shown = uv;
        else if (name == kSurfaceSpreadMode) shown = spread;
        else if (name == kSurfaceSpreadDensity) shown = spread && AttributeValue(kSurfaceSpreadMode) != 0;
        else if (name == kUseVertexColours || name == kUseTextureColours)
            shown = AttributeValue(kColourClones) != 0 && !uv;
        else if (name == kRandomiseMeshOrder) shown = !spread && !uv;
        else if (name == kRandomiseOrderSeed) shown = !spread && !uv && AttributeValue(kRandomiseMeshOrder) != 0;
        if (shown >= 0) {
            request.m_enabled = shown != 0;
            return true;
        }
    }
    return FwdSourceCloner::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
