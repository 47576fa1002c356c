// The COLLADA writer's materials, effects and textures: small scenes written to a file and the elements checked
// with XPath.

#include "ColladaWriterTestSupport.h"

#include <cmath>

#include "sdk/fbx/core/FbxDataTypes.h"

#include "sdk/fbx/shading/FbxFileTexture.h"
#include "sdk/fbx/shading/FbxSurfaceLambert.h"
#include "sdk/fbx/shading/FbxSurfaceMaterial.h"
#include "sdk/fbx/shading/FbxSurfacePhong.h"

namespace WgeomDae {
namespace MaterialCases {

using ColladaWriterMaterials = ColladaWriterEnv;

// XPath 1.0 matches an unprefixed name only to elements without a namespace, so each step carries
// the c prefix. The tests append predicates such as [@name='Clay'] or [1] straight to these
// strings, so neither may end in a slash.
const std::string kEffects = "/c:COLLADA/c:library_effects/c:effect";
const std::string kMaterials = "/c:COLLADA/c:library_materials/c:material";

// The property is looked up by name and not created here, so it has to be on the object already.
// The last test therefore creates EmissiveColor before calling this.
void SetColor(FbxObject* object, const char* name, double r, double g, double b)
{
    const double value[3] = {r, g, b};
    object->FindProperty(name).SetDouble3(value);
}

// Written colours are products of a colour and a factor and may differ from the literals in the
// last bits. Rounding to six decimals allows an exact vector comparison: 0.4000000000000001
// becomes 400000 / 1e6, the same double as 0.4.
std::vector<double> Near(const std::vector<double>& values)
{
    std::vector<double> out;
    for (double v : values) out.push_back(std::round(v * 1e6) / 1e6);
    return out;
}

TEST_F(ColladaWriterMaterials, SharedLambertAndPhongEffects)
{
    FbxNode* a = nullptr;
    FbxNode* b = nullptr;
    FbxNode* c = nullptr;
    AddCube("A", &a);
    AddCube("B", &b);
    AddCube("C", &c);
    // Clay is attached to two nodes and Gloss to one, so a material written per use instead of per
    // object would give a third entry in the id list below.
    FbxSurfaceLambert* clay = FbxSurfaceLambert::CreateIn(scene, "Clay");
    SetColor(clay, "DiffuseColor", 1.0, 0.5, 0.0);
    clay->FindProperty("DiffuseFactor").SetDouble(0.8);
    FbxSurfacePhong* gloss = FbxSurfacePhong::CreateIn(scene, "Gloss");
    SetColor(gloss, "SpecularColor", 0.5, 0.5, 0.5);
    gloss->FindProperty("SpecularFactor").SetDouble(0.5);
    gloss->FindProperty("ShininessExponent").SetDouble(20.0);
    a->AttachMaterial(clay);
    b->AttachMaterial(clay);
    c->AttachMaterial(gloss);
    // The mesh holds indices while the materials hang on the node. With eAllSame and
    // eIndexToDirect the single index 0 sends a whole cube to the first material of its node: Clay
    // for A and B, Gloss for C.
    for (FbxNode* node : {a, b, c}) {
        FbxMesh* mesh = node->GetMesh();
        FbxMaterialChannel* materials = CreateMaterialChannel(mesh, "");
        materials->SetMappingMode(FbxLayerChannel::eAllSame);
        materials->SetReferenceMode(FbxLayerChannel::eIndexToDirect);
        const int32_t zero = 0;
        materials->GetIndexArray()->Add(&zero, kFbxInt32Type);
        mesh->GetLayer(0)->SetMaterials(materials);
    }

    Written dae;
    ASSERT_TRUE(Write(dae));
    EXPECT_EQ(dae.All(kMaterials + "/@id"), (std::vector<std::string>{"Clay", "Gloss"}));
    // The first material has to point to the first effect, which also ties the order of the two
    // libraries together.
    EXPECT_EQ(dae.One(kMaterials + "[@id='Clay']/c:instance_effect/@url"), "#" + dae.One(kEffects + "[1]/@id"));
    const std::string lambert = kEffects + "[@name='Clay']/c:profile_COMMON/c:technique[@sid='standard']/c:lambert";
    // The whole list is compared, so order counts as well as content: the COLLADA schema declares
    // these children as a sequence.
    EXPECT_EQ(dae.ChildNames(lambert),
              (std::vector<std::string>{"emission", "ambient", "diffuse", "transparent", "transparency"}));
    // DiffuseFactor multiplies each channel: 1.0 * 0.8 = 0.8, 0.5 * 0.8 = 0.4 and 0 * 0.8 = 0. The
    // fourth number is alpha, which the factor leaves at 1.
    EXPECT_EQ(Near(Numbers(dae.One(lambert + "/c:diffuse/c:color"))), (std::vector<double>{0.8, 0.4, 0, 1}));
    EXPECT_EQ(dae.One(lambert + "/c:diffuse/c:color/@sid"), "diffuse");
    // In this COLLADA mode a zero in the transparent colour means opaque, so another mode with the
    // same colour would change how solid the surface looks.
    EXPECT_EQ(dae.One(lambert + "/c:transparent/@opaque"), "RGB_ZERO");
    const std::string phong = kEffects + "[@name='Gloss']/c:profile_COMMON/c:technique/c:phong";
    EXPECT_EQ(dae.ChildNames(phong),
              (std::vector<std::string>{"emission", "ambient", "diffuse", "specular", "shininess", "reflective",
                                        "reflectivity", "transparent", "transparency"}));
    EXPECT_EQ(Near(Numbers(dae.One(phong + "/c:specular/c:color"))), (std::vector<double>{0.25, 0.25, 0.25, 1}));
    EXPECT_EQ(dae.One(phong + "/c:shininess/c:float"), "20");
    // Every polygon of each cube goes to its one material.
    EXPECT_EQ(dae.All("//c:geometry/c:mesh/c:polylist/@material"),
              (std::vector<std::string>{"Clay", "Clay", "Gloss"}));
}

TEST_F(ColladaWriterMaterials, TexturesGoIntoTheirChannelOnce)
{
    FbxNode* a = nullptr;
    FbxNode* b = nullptr;
    AddUVs(AddCube("A", &a));
    AddUVs(AddCube("B", &b));
    FbxSurfacePhong* wood = FbxSurfacePhong::CreateIn(scene, "WoodMat");
    FbxFileTexture* grain = FbxFileTexture::CreateIn(scene, "Grain");
    grain->SetFileName("/textures/grain.png");
    grain->WriteMaterialUse(FbxFileTexture::eModelMaterial);
    grain->WriteBlendMode(FbxTexture::eTranslucent);
    // The connection to the property, not a mesh layer, puts the texture into the diffuse channel.
    // The checks below expect a texture element there and no colour beside it.
    wood->FindProperty("DiffuseColor").ConnectSrcObject(grain);
    FbxSurfaceLambert* stone = FbxSurfaceLambert::CreateIn(scene, "StoneMat");
    FbxFileTexture* tile = FbxFileTexture::CreateIn(scene, "Tile");
    tile->SetFileName("/textures/tile.png");
    tile->WriteMaterialUse(FbxFileTexture::eModelMaterial);
    tile->WriteWrapModes(FbxTexture::eClamp, FbxTexture::eClamp);
    stone->FindProperty("DiffuseColor").ConnectSrcObject(tile);
    a->AttachMaterial(wood);
    // The order of attachment fixes the indices used in the loop below: on B, wood is 0 and stone
    // is 1.
    b->AttachMaterial(wood);
    b->AttachMaterial(stone);
    for (FbxNode* node : {a, b}) {
        FbxMaterialChannel* materials = CreateMaterialChannel(node->GetMesh(), "");
        materials->SetMappingMode(FbxLayerChannel::eByPolygon);
        materials->SetReferenceMode(FbxLayerChannel::eIndexToDirect);
        // One index per cube face: A gets 0 six times and B gets 0 1 0 1 0 1. Both meshes thus use
        // wood, whose texture would appear twice if it were added once per mesh.
        for (int32_t p = 0; p < 6; ++p) {
            const int32_t m = node == b ? p % 2 : 0;
            materials->GetIndexArray()->Add(&m, kFbxInt32Type);
        }
        node->GetMesh()->GetLayer(0)->SetMaterials(materials);
    }
    const int32_t materialsBefore = scene->GetMaterialCount();

    Written dae;
    ASSERT_TRUE(Write(dae));
    const std::string woodDiffuse = kEffects + "[@name='WoodMat']/c:profile_COMMON/c:technique/c:phong/c:diffuse";
    // This stops the test early because the queries that follow read attributes of this one
    // texture element.
    ASSERT_EQ(dae.Count(woodDiffuse + "/c:texture"), 1);
    EXPECT_EQ(dae.Count(woodDiffuse + "/c:color"), 0);
    const std::string grainImage = dae.One(woodDiffuse + "/c:texture/@texture");
    EXPECT_EQ(dae.Count("/c:COLLADA/c:library_images/c:image[@id='" + grainImage + "']"), 1);
    EXPECT_EQ(dae.One(woodDiffuse + "/c:texture/@texcoord"), "CHANNEL0");
    const std::string maya = woodDiffuse + "/c:texture/c:extra/c:technique[@profile='MAYA']";
    // Grain sets no wrap modes and Tile clamps both directions, so TRUE here and FALSE below cover
    // both outcomes. The blend modes differ too: eTranslucent gives NONE, while Tile's untouched
    // mode gives ADD.
    EXPECT_EQ(dae.One(maya + "/c:wrapU"), "TRUE");
    EXPECT_EQ(dae.One(maya + "/c:wrapU/@sid"), "wrapU0");
    EXPECT_EQ(dae.One(maya + "/c:wrapV"), "TRUE");
    EXPECT_EQ(dae.One(maya + "/c:blend_mode"), "NONE");
    const std::string stoneMaya = kEffects + "[@name='StoneMat']//c:diffuse/c:texture/c:extra/c:technique";
    EXPECT_EQ(dae.All(stoneMaya + "/c:wrapU | " + stoneMaya + "/c:wrapV"),
              (std::vector<std::string>{"FALSE", "FALSE"}));
    EXPECT_EQ(dae.One(stoneMaya + "/c:blend_mode"), "ADD");
    EXPECT_EQ(dae.Count("/c:COLLADA/c:library_images/c:image"), 2);
    // The caller's scene keeps its materials and its textures' connections.
    EXPECT_EQ(scene->GetMaterialCount(), materialsBefore);
    EXPECT_EQ(wood->FindProperty("DiffuseColor").GetSrcObjectCount(), 1);
}

TEST_F(ColladaWriterMaterials, DefaultMaterialTextureAndUntexturableEffect)
{
    // A layer texture of default-material use on a mesh without materials: a material named after the texture
    // is written (and bound) for the export only. A texture on a "constant" material only warns.
    FbxNode* plain = nullptr;
    FbxMesh* mesh = AddCube("Plain", &plain);
    AddUVs(mesh);
    FbxFileTexture* decal = FbxFileTexture::CreateIn(scene, "Decal");
    decal->SetFileName("/textures/decal.png");
    decal->WriteMaterialUse(FbxFileTexture::eDefaultMaterial);
    mesh->AddTextureToLayer(decal, 0, kFbxLayerTextureDiffuse);
    mesh->GetLayer(0)->GetTextures(kFbxLayerTextureDiffuse)->SetMappingMode(FbxLayerChannel::eAllSame);

    FbxNode* flat = nullptr;
    FbxMesh* flatMesh = AddCube("Flat", &flat);
    FbxSurfaceMaterial* constant = FbxSurfaceMaterial::CreateIn(scene, "Flat");
    constant->ShadingModel.Set(FbxText("constant"));
    FbxObjectProperty::Create(constant, FbxDataTypeHandle(FbxDataTypeIndex::Color), "EmissiveColor");
    SetColor(constant, "EmissiveColor", 0.25, 0.5, 1.0);
    FbxFileTexture* glow = FbxFileTexture::CreateIn(scene, "Glow");
    glow->SetFileName("/textures/glow.png");
    glow->WriteMaterialUse(FbxFileTexture::eModelMaterial);
    // The effect for this material has a constant element and no phong one, so the texture finds
    // no place. The emission keeps its plain colour, and one message is expected at the end.
    constant->FindProperty("EmissiveColor").ConnectSrcObject(glow);
    flat->AttachMaterial(constant);
    FbxMaterialChannel* materials = CreateMaterialChannel(flatMesh, "");
    materials->SetMappingMode(FbxLayerChannel::eAllSame);
    materials->SetReferenceMode(FbxLayerChannel::eIndexToDirect);
    const int32_t zero = 0;
    materials->GetIndexArray()->Add(&zero, kFbxInt32Type);
    flatMesh->GetLayer(0)->SetMaterials(materials);
    const int32_t materialsBefore = scene->GetMaterialCount();

    Written dae;
    ASSERT_TRUE(Write(dae));
    const std::string symbol = dae.One("//c:node[@name='Plain']//c:instance_material/@symbol");
    EXPECT_EQ(symbol, "Decal-diffuse-Material");
    // The texture's material stands in for the missing ones: every polygon once, under its symbol.
    EXPECT_EQ(dae.All("//c:geometry[@id='Plain-lib']/c:mesh/c:polylist/@material"), std::vector<std::string>{symbol});
    EXPECT_EQ(dae.One("//c:geometry[@id='Plain-lib']/c:mesh/c:polylist/@count"), "6");
    EXPECT_EQ(dae.Count(kMaterials + "[@id='" + symbol + "']"), 1);
    // The url is "#" plus the effect's id, and substr(1) drops the "#". On an empty string
    // substr(1) throws, so a missing url fails the test here.
    const std::string effect = dae.One(kMaterials + "[@id='" + symbol + "']/c:instance_effect/@url").substr(1);
    EXPECT_EQ(dae.Count(kEffects + "[@id='" + effect + "']//c:diffuse/c:texture"), 1);
    EXPECT_EQ(scene->GetMaterialCount(), materialsBefore);

    const std::string technique = kEffects + "[@name='Flat']/c:profile_COMMON/c:technique";
    EXPECT_EQ(dae.ChildNames(technique), (std::vector<std::string>{"constant"}));
    EXPECT_EQ(Near(Numbers(dae.One(technique + "/c:constant/c:emission/c:color"))),
              (std::vector<double>{0.25, 0.5, 1, 1}));
    EXPECT_EQ(CountMessages("Could not find phong node in library effect"), 1)
            << ::testing::PrintToString(Messages());
}

} // namespace MaterialCases
} // namespace WgeomDae
