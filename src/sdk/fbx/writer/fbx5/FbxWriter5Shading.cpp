// FBX 5 "Texture", "Material", "Link" and "Shape" records nested in a geometry's part of a "Model" record, the
// generic "Properties" block of a node record, and the whole-scene passes the FBX 5 write runs at fixed points:
// the animation-flag maps, the shape-naming passes, the password, "SceneGenericPersistence" and the scene
// preparation's curve-node and pivot passes (each of which keeps what it changed so the scene can be put back).
#include "sdk/fbx/writer/fbx5/FbxFileWriter5.h"
#include "sdk/fbx/writer/fbx5/FbxWriter5Values.h"

#include "sdk/fbx/animation/FbxLegacyCurve.h"
#include "sdk/fbx/character/FbxCharacterPose.h"
#include "sdk/fbx/core/FbxAffineMatrix.h"
#include "sdk/fbx/core/FbxDataTypes.h"
#include "sdk/fbx/core/FbxLog.h"
#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/core/FbxStringList.h"
#include "sdk/fbx/core/FbxValueConvert.h"
#include "sdk/fbx/core/FbxValueType.h"
#include "sdk/fbx/geometry/FbxCluster.h"
#include "sdk/fbx/geometry/FbxDeformer.h"
#include "sdk/fbx/geometry/FbxGeometry.h"
#include "sdk/fbx/geometry/FbxLayer.h"
#include "sdk/fbx/geometry/FbxLayerElement.h"
#include "sdk/fbx/geometry/FbxLayerElementArray.h"
#include "sdk/fbx/geometry/FbxShape.h"
#include "sdk/fbx/io/FbxFieldFile.h"
#include "sdk/fbx/io/FbxIOSettings.h"
#include "sdk/fbx/scene/FbxDocumentInfo.h"
#include "sdk/fbx/scene/FbxNode.h"
#include "sdk/fbx/scene/FbxNodeAttribute.h"
#include "sdk/fbx/scene/FbxScene.h"
#include "sdk/fbx/shading/FbxFileTexture.h"
#include "sdk/fbx/shading/FbxSurfaceLambert.h"
#include "sdk/fbx/shading/FbxSurfacePhong.h"
#include "sdk/fbx/shading/FbxTexture.h"

#include <cctype>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>

namespace Tessarine::fbx {

namespace {

// Writes all 16 values of a matrix as one field, in the order the matrix stores them. The link
// record uses it for each of its transforms, so they share one layout.
void WriteMatrixField(FbxFieldFile& file, const char* name, const FbxAffineMatrix& matrix)
{
    file.FieldWriteDoublesField(name, matrix.GetDataConst(), 16);
}

// Colour property times its factor property (1 when the factor is missing); zero without the colour.
void ColorTimesFactor(const FbxObject& material, const char* colorName, const char* factorName, bool lookUpByType,
                      double out[3])
{
    // Cleared before the lookup, because the return below must leave the caller with black and not
    // with unset values.
    out[0] = out[1] = out[2] = 0.0;
    const FbxObjectProperty color =
            lookUpByType ? material.FindProperty(colorName, FbxDataTypeHandle(FbxDataTypeIndex::Color))
                         : material.FindProperty(colorName);
    if (!color.IsValid()) return;
    const FbxObjectProperty factor =
            lookUpByType ? material.FindProperty(factorName, FbxDataTypeHandle(FbxDataTypeIndex::Number))
                         : material.FindProperty(factorName);
    const double f = factor.IsValid() ? factor.GetDouble() : 1.0;
    color.GetDouble3(out);
    // Each channel is scaled by the same factor: (0.8, 0.4, 0.2) with factor 0.5 gives (0.4, 0.2,
    // 0.1). The result is not clamped, so a factor above 1 can push a channel past 1.
    for (int i = 0; i < 3; ++i) out[i] *= f;
}

// Whether the object's property animates on its "X", "Y" or "Z" channel.
bool AnyAxisAnimated(const FbxObject* object, const char* property)
{
    // Stops at the first animated axis, so one moving channel is enough to flag the whole
    // property.
    return IsChannelAnimated(object, property, "X") || IsChannelAnimated(object, property, "Y")
           || IsChannelAnimated(object, property, "Z");
}

// Writes the same list of names under both fields. names is in file order, while order[i] says
// where the flag for names[i] is kept: for materials order[0] is 3, so "Emissive" is written when
// flags[3] is set. names and order need at least count entries, and each order value must be a
// valid index into flags.
void WriteFlagTexts(FbxFieldFile& file, const char* const* names, const bool* flags, const int* order, int count)
{
    for (const char* field : {"AnimatedProperty", "Animated"}) {
        file.FieldWriteBegin(field);
        for (int i = 0; i < count; ++i)
            if (flags[order[i]]) file.FieldWriteString(names[i]);
        file.FieldWriteEnd();
    }
}

// The first normal element's direct array when it holds one normal per control point, by control point and
// direct; null otherwise.
const FbxLayerChannelArray* PerPointNormals(const FbxGeometryBase& geometry)
{
    // Only layer 0 is searched; normals on further layers are not considered.
    const FbxGeometryLayer* layer = geometry.GetLayerOfType(0, kFbxLayerNormal);
    const FbxLayerChannel* normals = layer != nullptr ? layer->GetNormals() : nullptr;
    if (normals == nullptr || normals->GetMappingMode() != FbxLayerChannel::eByVertice
        || normals->GetReferenceMode() != FbxLayerChannel::eDirect)
        return nullptr;
    const FbxLayerChannelArray* direct = normals->GetDirectArray();
    // The counts must match so that a control point's index can be used directly as an index into
    // the normals. WriteShape relies on this for both the geometry and the shape.
    if (direct == nullptr || direct->GetCount() != geometry.GetControlPointsCount()) return nullptr;
    return direct;
}

} // namespace

// ---- texture and material ----

bool FbxFileWriter5::WriteTexture(const FbxTexture& texture)
{
    FbxFieldFile& file = RecordFile();
    const FbxText name = texture.GetNameWithTypePrefix();
    file.FieldWriteBegin("Texture");
    file.FieldWriteString(name);
    file.FieldWriteBlockBegin();
    file.FieldWriteStringField("Type", "TextureVideoClip");
    file.FieldWriteIntField("Version", 202);
    file.FieldWriteStringField("TextureName", name.GetChars());
    // Only file textures carry a media name; others name none.
    const auto* fileTexture = FbxDeformCast<FbxFileTexture>(&texture);
    file.FieldWriteStringField("Media", fileTexture != nullptr ? fileTexture->MediaNameText().GetChars() : "");
    double translation[3], rotation[3], scaling[3];
    Fbx5Double3(texture, "Translation", translation);
    Fbx5Double3(texture, "Rotation", rotation);
    Fbx5Double3(texture, "Scaling", scaling, 1.0);
    // Three components are read but only x and y are written for translation and scaling; rotation
    // below keeps all three.
    file.FieldWriteDoublesField("Translation", translation, 2);
    file.FieldWriteDoublesField("Scaling", scaling, 2);
    const double uvTranslation[2] = {texture.GetUVTranslation().x, texture.GetUVTranslation().y};
    const double uvScaling[2] = {texture.GetUVScaling().x, texture.GetUVScaling().y};
    file.FieldWriteDoublesField("ModelUVTranslation", uvTranslation, 2);
    file.FieldWriteDoublesField("ModelUVScaling", uvScaling, 2);
    file.FieldWriteDoublesField("Rotation", rotation, 3);
    file.FieldWriteDoubleField("TextureAlpha", Fbx5Double(texture, "Texture alpha", 1.0));

    static constexpr const char* kAlphaSources[] = {"None", "RGB_Intensity", "Alpha_Black"};
    const int32_t alphaSource = texture.GetAlphaSource();
    file.FieldWriteStringField("Texture_Alpha_Source",
                               alphaSource >= 0 && alphaSource <= 2 ? kAlphaSources[alphaSource] : "None");
    file.FieldWriteBegin("Cropping");
    file.FieldWriteInt(texture.GetCropping1());
    file.FieldWriteInt(texture.GetCropping2());
    file.FieldWriteInt(texture.GetCropping3());
    file.FieldWriteInt(texture.GetCropping4());
    file.FieldWriteEnd();
    static constexpr const char* kMappings[] = {"None", "Planar", "Spherical", "Cylindrical",
                                                "Box",  "Face",   "UV",        "Environment"};
    const int32_t mapping = texture.GetMappingType();
    file.FieldWriteStringField("Texture_Mapping_Type", mapping >= 0 && mapping <= 7 ? kMappings[mapping] : "UV");
    static constexpr const char* kNormals[] = {"X", "Y", "Z"};
    const int32_t normal = texture.GetPlanarMappingNormal();
    file.FieldWriteStringField("Texture_Planar_Mapping_Normal", normal >= 0 && normal <= 2 ? kNormals[normal] : "X");
    Fbx5WriteIntBoolField(file, "SwapUV", Fbx5Bool(texture, "UVSwap"));
    // The value is inverted: a texture that uses the material writes 0, one that does not writes
    // 1.
    file.FieldWriteIntField("MaterialMode", Fbx5Bool(texture, "UseMaterial") ? 0 : 1);
    static constexpr const char* kUses[] = {"Standard", "SphericalReflexionMap", "SphereReflexionMap", "ShadowMap",
                                            "LightMap", "BumpNormalMap"};
    const int32_t use = Fbx5Int(texture, "TextureTypeUse");
    file.FieldWriteStringField("TextureUse", use >= 0 && use <= 5 ? kUses[use] : "Standard");
    file.FieldWriteIntField("WrapU", Fbx5Int(texture, "WrapModeU"));
    file.FieldWriteIntField("WrapV", Fbx5Int(texture, "WrapModeV"));
    file.FieldWriteIntField("BlendMode", Fbx5Int(texture, "CurrentTextureBlendMode"));

    // The map is keyed by the texture's address and filled by FillAnimationFlagMaps before the
    // records are written. A texture missing from it simply gets no animation fields.
    const auto found = mTextureAnimFlags.find(&texture);
    if (found != mTextureAnimFlags.end()) {
        const auto& flags = found->second;
        // With all four flags off, both fields are left out instead of being written empty.
        if (flags[0] || flags[1] || flags[2] || flags[3]) {
            static constexpr const char* kNames[] = {"Translation", "Rotation", "Scaling", "Alpha"};
            static constexpr int kOrder[] = {0, 1, 2, 3};
            WriteFlagTexts(file, kNames, flags.data(), kOrder, 4);
        }
    }
    file.FieldWriteBlockEnd();
    file.FieldWriteEnd();
    return true;
}

// Collects the material's values in one place for WriteMaterial. Phong and Lambert materials are
// searched by property name alone, while a material of another class must also match the data
// type, so a property with the right name but another type is ignored. Values not found keep the
// defaults of MaterialValues, apart from the colours, which ColorTimesFactor sets to zero.
FbxFileWriter5::MaterialValues FbxFileWriter5::GetMaterialValues(const FbxSurfaceMaterial& material) const
{
    MaterialValues values;
    values.shadingModel = material.FindProperty(FbxSurfaceMaterial::sShadingModel).GetText();
    const bool phong = material.Is(FbxSurfacePhong::StaticClassId());
    // Phong counts as Lambert here, so a phong material is covered whichever of the two class
    // tests matches it.
    const bool lambert = phong || material.Is(FbxSurfaceLambert::StaticClassId());
    const bool byType = !lambert;
    ColorTimesFactor(material, FbxSurfaceMaterial::sAmbient, FbxSurfaceMaterial::sAmbientFactor, byType,
                     values.ambient);
    ColorTimesFactor(material, FbxSurfaceMaterial::sDiffuse, FbxSurfaceMaterial::sDiffuseFactor, byType,
                     values.diffuse);
    ColorTimesFactor(material, FbxSurfaceMaterial::sEmissive, FbxSurfaceMaterial::sEmissiveFactor, byType,
                     values.emissive);
    // False only for a Lambert material that is not Phong. Such a material skips specular,
    // shininess and reflectivity, which keep their defaults.
    if (!lambert || phong)
        ColorTimesFactor(material, FbxSurfaceMaterial::sSpecular, FbxSurfaceMaterial::sSpecularFactor, byType,
                         values.specular);
    if (!lambert || phong) {
        const FbxValueType number = FbxDataTypeHandle(FbxDataTypeIndex::Number);
        const FbxObjectProperty shininess = byType ? material.FindProperty(FbxSurfaceMaterial::sShininess, number)
                                                   : material.FindProperty(FbxSurfaceMaterial::sShininess);
        const FbxObjectProperty reflection =
                byType ? material.FindProperty(FbxSurfaceMaterial::sReflectionFactor, number)
                       : material.FindProperty(FbxSurfaceMaterial::sReflectionFactor);
        if (shininess.IsValid()) values.shininess = shininess.GetDouble();
        if (reflection.IsValid()) values.reflectivity = reflection.GetDouble();
    }

    const FbxObjectProperty transparent = byType ? material.FindProperty(FbxSurfaceMaterial::sTransparentColor,
                                                                         FbxDataTypeHandle(FbxDataTypeIndex::Color))
                                                 : material.FindProperty(FbxSurfaceMaterial::sTransparentColor);
    const FbxObjectProperty factor = byType ? material.FindProperty(FbxSurfaceMaterial::sTransparencyFactor,
                                                                    FbxDataTypeHandle(FbxDataTypeIndex::Number))
                                            : material.FindProperty(FbxSurfaceMaterial::sTransparencyFactor);
    // Opacity is one minus transparency, and transparency is the mean of the colour times the
    // factor. With colour (0.2, 0.4, 0.6) and factor 0.5 the mean is 0.4 and alpha is 1 - 0.4 *
    // 0.5 = 0.8.
    double mean = 0.0;
    if (transparent.IsValid()) {
        double rgb[3];
        transparent.GetDouble3(rgb);
        mean = (rgb[0] + rgb[1] + rgb[2]) / 3.0;
    }
    // When one property is missing the other decides alone: with the numbers above, a factor of
    // 0.5 gives alpha 0.5 and the colour alone gives 0.6. With neither, alpha keeps its default.
    // Testing for both has to come first, or the second property would be ignored.
    if (transparent.IsValid() && factor.IsValid()) values.alpha = 1.0 - mean * factor.GetDouble();
    else if (factor.IsValid()) values.alpha = 1.0 - factor.GetDouble();
    else if (transparent.IsValid()) values.alpha = 1.0 - mean;
    return values;
}

bool FbxFileWriter5::WriteMaterial(const FbxSurfaceMaterial& material)
{
    FbxFieldFile& file = RecordFile();
    const MaterialValues values = GetMaterialValues(material);
    file.FieldWriteBegin("Material");
    file.FieldWriteString(material.GetNameWithTypePrefix());
    file.FieldWriteBlockBegin();
    file.FieldWriteIntField("Version", 100);
    std::string model = values.shadingModel.GetChars();
    // The shading model is written in lower case, so "Phong" becomes "phong". The cast to unsigned
    // char is needed because std::tolower is undefined for negative char values.
    for (char& c : model) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    file.FieldWriteStringField("ShadingModel", model.c_str());
    file.FieldWriteDoublesField("Ambient", values.ambient, 3);
    file.FieldWriteDoublesField("Diffuse", values.diffuse, 3);
    file.FieldWriteDoublesField("Specular", values.specular, 3);
    file.FieldWriteDoublesField("Emissive", values.emissive, 3);
    file.FieldWriteDoubleField("Shininess", values.shininess);
    file.FieldWriteDoubleField("Alpha", values.alpha);
    file.FieldWriteDoubleField("Reflectivity", values.reflectivity);

    // As with textures, a material missing from the map or with every flag off writes no animation
    // fields.
    const auto found = mMaterialAnimFlags.find(&material);
    if (found != mMaterialAnimFlags.end()) {
        const auto& flags = found->second;
        bool any = false;
        for (const bool flag : flags) any = any || flag;
        if (any) {
            // Flags are kept ambient, diffuse, specular, emissive, opacity, shininess, reflectivity; the file
            // lists them in its own order.
            static constexpr const char* kNames[] = {"Emissive", "Ambient",      "Diffuse",  "Specular",
                                                     "Opacity",  "Reflectivity", "Shininess"};
            static constexpr int kOrder[] = {3, 0, 1, 2, 4, 6, 5};
            WriteFlagTexts(file, kNames, flags.data(), kOrder, 7);
        }
    }
    file.FieldWriteBlockEnd();
    file.FieldWriteEnd();
    return true;
}

// ---- link and shape ----

bool FbxFileWriter5::WriteLink(const FbxCluster& cluster)
{
    const FbxNode* link = cluster.GetLink();
    if (link == nullptr) return false;
    FbxFieldFile& file = RecordFile();
    // The link is named by its node's current name; the cluster's own name text is left as it is.
    file.FieldWriteBegin("Link");
    file.FieldWriteString(link->GetName());
    file.FieldWriteBlockBegin();
    // Link modes other than 1 and 2 write no "Mode" field.
    if (cluster.GetLinkMode() == 1) file.FieldWriteStringField("Mode", "Additive");
    else if (cluster.GetLinkMode() == 2) file.FieldWriteStringField("Mode", "Total1");
    file.FieldWriteBegin("UserData");
    file.FieldWriteString(cluster.GetUserDataID());
    file.FieldWriteString(cluster.GetUserData());
    file.FieldWriteEnd();

    // One weight per index; weights are read within the weights the cluster holds.
    const int32_t count = cluster.GetControlPointIndicesCount();
    const int32_t* indices = cluster.GetControlPointIndices();
    const double* weights = cluster.GetControlPointWeights();
    // A null weight array counts as zero weights, so the loop below never reads through the null
    // pointer.
    const int32_t weightCount = weights != nullptr ? cluster.GetControlPointWeightsCount() : 0;
    file.FieldWriteBegin("Indexes");
    for (int32_t i = 0; i < count; ++i) file.FieldWriteInt(indices != nullptr ? indices[i] : 0);
    file.FieldWriteEnd();
    file.FieldWriteBegin("Weights");
    // A short weight list is padded with 0: five indices with three weights give three real
    // weights and then two zeros. This keeps the two lists the same length.
    for (int32_t i = 0; i < count; ++i) file.FieldWriteDouble(i < weightCount ? weights[i] : 0.0);
    file.FieldWriteEnd();
    // The record is still written; the warning tells the user that some values were filled in. A
    // link without indices is not reported.
    if (count > 0 && (indices == nullptr || weightCount < count))
        WarnRecord("A link's missing indices or weights are written as 0", link->GetName());

    FbxAffineMatrix transform, transformLink;
    cluster.GetTransformMatrix(transform);
    cluster.GetTransformLinkMatrix(transformLink);
    FbxAffineMatrix inverseLink;
    if (!transformLink.TryInverse(inverseLink)) {
        // Without an inverse the link's bind pose cannot be expressed: identity rather than NaN.
        WarnRecord("A link's singular TransformLink is written as identity", link->GetName());
        if (!transformLink.IsFinite()) transformLink.SetIdentity();
    }
    // The file holds the geometry's transform in the space of the link, so the inverse of the link
    // matrix is multiplied in. If both matrices are equal, the result is identity.
    WriteMatrixField(file, "Transform", inverseLink.Multiply(transform));
    WriteMatrixField(file, "TransformLink", transformLink);

    if (const FbxNode* associate = cluster.SrcModelReferenceNode()) {
        FbxAffineMatrix associateMatrix;
        cluster.GetTransformAssociateModelMatrix(associateMatrix);
        const FbxText& name = cluster.GetAssociateModelName();
        file.FieldWriteBegin("AssociateModel");
        // A stored associate name takes precedence; the node's own name with its type prefix is
        // used only when that text is empty.
        file.FieldWriteString(name.IsEmpty() ? associate->GetNameWithTypePrefix() : name);
        file.FieldWriteBlockBegin();
        // The same inverse as for "Transform" is applied, so both matrices are relative to the
        // link.
        WriteMatrixField(file, "Transform", inverseLink.Multiply(associateMatrix));
        file.FieldWriteBlockEnd();
        file.FieldWriteEnd();
    }
    // A parent matrix is optional and is written as stored, without the inverse of the link.
    if (cluster.IsTransformParentSet()) {
        FbxAffineMatrix parent;
        cluster.GetTransformParentMatrix(parent);
        WriteMatrixField(file, "TransformParent", parent);
    }
    file.FieldWriteBlockEnd();
    file.FieldWriteEnd();
    return true;
}

// Appends the indices of the points whose x, y or z differ; w is not compared. The comparison is
// exact, with no tolerance, so the smallest difference counts as a change. Both arrays must hold
// at least count points, which WriteShape ensures by comparing the two counts first. A null array
// adds nothing.
void FbxFileWriter5::CollectChangedPoints(const FbxVec4d* geometryPoints, const FbxVec4d* shapePoints, int32_t count,
                                          std::vector<int32_t>& out) const
{
    if (geometryPoints == nullptr || shapePoints == nullptr) return;
    for (int32_t i = 0; i < count; ++i) {
        const FbxVec4d& a = geometryPoints[i];
        const FbxVec4d& b = shapePoints[i];
        if (a.x != b.x || a.y != b.y || a.z != b.z) out.push_back(i);
    }
}

// Writes a shape as offsets from its base geometry, for the changed points only. "Indexes",
// "Vertices" and "Normals" all walk the same changed list, so the n-th index belongs to the n-th
// triple in the other two. Changing the loop of one means changing all three.
bool FbxFileWriter5::WriteShape(const FbxShape& shape, const FbxText& name, const FbxGeometry& geometry)
{
    FbxFieldFile& file = RecordFile();
    FbxAffineMatrix pivot;
    geometry.PivotMatrix(pivot);
    const int32_t points = geometry.GetControlPointsCount();
    const FbxVec4d* geometryPoints = geometry.GetControlPoints();
    const FbxVec4d* shapePoints = shape.GetControlPoints();
    std::vector<int32_t> changed;
    if (points == shape.GetControlPointsCount()) CollectChangedPoints(geometryPoints, shapePoints, points, changed);
    const bool offsets = !changed.empty();
    // With no changed points, or with different point counts, the record still gets one entry:
    // index 0 with a zero offset. The lists are therefore never empty.
    if (!offsets) changed.assign(1, 0);

    file.FieldWriteBegin("Shape");
    file.FieldWriteString(name);
    file.FieldWriteBlockBegin();
    file.FieldWriteBegin("Indexes");
    for (const int32_t index : changed) file.FieldWriteInt(index);
    file.FieldWriteEnd();
    file.FieldWriteBegin("Vertices");
    for (const int32_t index : changed) {
        FbxVec4d delta(0.0, 0.0, 0.0, 0.0);
        if (offsets) {
            // Both points go through the geometry's pivot before the subtraction, so its
            // translation cancels out and only rotation and scaling affect the offset. With a
            // pivot moving x by 10, a point going from x = 1 to x = 3 gives 13 - 11 = 2.
            const FbxVec4d a = pivot.TransformPoint(shapePoints[index]);
            const FbxVec4d b = pivot.TransformPoint(geometryPoints[index]);
            delta = FbxVec4d(a.x - b.x, a.y - b.y, a.z - b.z, 0.0);
        }
        file.FieldWriteDouble(delta.x);
        file.FieldWriteDouble(delta.y);
        file.FieldWriteDouble(delta.z);
    }
    file.FieldWriteEnd();

    // Only meshes get a "Normals" field; other geometry types end after the vertices.
    if (geometry.GetAttributeType() == static_cast<int32_t>(FbxAttributeType::Mesh)) {
        const FbxLayerChannelArray* geometryNormals = PerPointNormals(geometry);
        const FbxLayerChannelArray* shapeNormals = PerPointNormals(shape);
        // Offsets need usable normals on both sides. If either is missing, the field is still
        // written, with a zero triple for each index.
        const bool normalOffsets = geometryNormals != nullptr && shapeNormals != nullptr;
        bool missing = false;
        file.FieldWriteBegin("Normals");
        for (const int32_t index : changed) {
            FbxVec4d delta(0.0, 0.0, 0.0, 0.0);
            if (normalOffsets) {
                // The arrays are read through their bounded accessor: a missing normal reads as zero.
                missing = missing || index >= geometryNormals->GetCount() || index >= shapeNormals->GetCount();
                const FbxVec4d a = pivot.TransformPoint(shapeNormals->GetVec4dAt(index));
                const FbxVec4d b = pivot.TransformPoint(geometryNormals->GetVec4dAt(index));
                delta = FbxVec4d(a.x - b.x, a.y - b.y, a.z - b.z, 0.0);
            }
            file.FieldWriteDouble(delta.x);
            file.FieldWriteDouble(delta.y);
            file.FieldWriteDouble(delta.z);
        }
        file.FieldWriteEnd();
        if (missing) WarnRecord("A shape normal missing from its array is written as 0", name.GetChars());
    }
    file.FieldWriteBlockEnd();
    file.FieldWriteEnd();
    return true;
}

// ---- properties block ----

void FbxFileWriter5::WritePropertyField(const FbxObjectProperty& property)
{
    FbxFieldFile& file = RecordFile();
    file.FieldWriteBegin(property.GetNameChars());
    switch (property.GetBasicType()) {
    case 9:
        Fbx5WriteIntBool(file, property.GetBool());
        break;
    case 10:
    // Both types are read through the integer getter and share one form in the file.
    case 17:
        file.FieldWriteInt(property.GetInt());
        break;
    case 11:
        file.FieldWriteFloat(property.GetFloat());
        break;
    case 12:
        file.FieldWriteDouble(property.GetDouble());
        break;
    case 14: {
        double value[3];
        property.GetDouble3(value);
        file.FieldWriteDouble3(value);
        break;
    }
    case 15: {
        double value[4];
        property.GetVector4(value);
        file.FieldWriteDouble4(value);
        break;
    }
    case 16: {
        double value[16];
        property.GetMatrix(value);
        // The 16 values are written as four groups of four, at offsets 0, 4, 8 and 12.
        for (int row = 0; row < 4; ++row) file.FieldWriteDouble4(value + row * 4);
        break;
    }
    case 18:
        file.FieldWriteString(property.GetText());
        break;
    case 19:
        file.FieldWriteTime(property.GetTime());
        break;
    case 22: {
        const FbxLengthValue length = property.GetDistance();
        // A length needs two values, the number and then its unit name, since the number alone
        // would not say what it measures.
        file.FieldWriteFloat(length.Value());
        file.FieldWriteString(length.UnitName());
        break;
    }
    default:
        break;
    }
    file.FieldWriteEnd();
}

// Writes the object's properties and then those of its first node attribute into one block. The
// block has no mark between the two, so a name present in both appears twice.
bool FbxFileWriter5::WriteProperties(const FbxObject& object)
{
    FbxFieldFile& file = RecordFile();
    file.FieldWriteBegin("Properties");
    file.FieldWriteBlockBegin();
    file.FieldWriteIntField("Version", 100);
    const auto writeAll = [&](const FbxObject& owner) {
        for (FbxObjectProperty property = owner.GetFirstProperty(); property.IsValid();
             property = owner.GetNextProperty(property)) {
            // The root only holds the other properties and has no value of its own. Animatable
            // properties are skipped as well, so this block holds just the ones without that flag.
            if (property.IsRoot() || property.GetFlag(kFbxPropertyAnimatableFlag)) continue;
            WritePropertyField(property);
        }
    };
    writeAll(object);
    const FbxObject* attribute = FbxDeformSrcAt(object, FbxNodeAttribute::StaticClassId(), 0);
    // The identity test keeps an object that is its own attribute from being written twice.
    if (attribute != nullptr && attribute != &object) writeAll(*attribute);
    file.FieldWriteBlockEnd();
    file.FieldWriteEnd();
    return true;
}

// ---- animation-flag maps ----

void FbxFileWriter5::FillAnimationFlagMaps(FbxScene& scene)
{
    for (int32_t i = 0; i < scene.GetTextureCount(); ++i) {
        const auto* texture = FbxDeformCast<FbxTexture>(scene.GetTexture(i));
        if (texture == nullptr) continue;
        // The alpha has no channel the test knows by name: it stays off.
        mTextureAnimFlags[texture] = {AnyAxisAnimated(texture, "Translation"), AnyAxisAnimated(texture, "Rotation"),
                                      AnyAxisAnimated(texture, "Scaling"), false};
    }
    for (int32_t i = 0; i < scene.GetMaterialCount(); ++i) {
        const auto* material = FbxDeformCast<FbxSurfaceMaterial>(scene.GetMaterial(i));
        if (material == nullptr) continue;
        // Opacity, shininess and reflectivity have no channel of that name: they stay off.
        mMaterialAnimFlags[material] = {AnyAxisAnimated(material, "Ambient"),
                                        AnyAxisAnimated(material, "Diffuse"),
                                        AnyAxisAnimated(material, "Specular"),
                                        AnyAxisAnimated(material, "Emissive"),
                                        false,
                                        false,
                                        false};
    }
}

// The keys are plain pointers to scene objects, so the maps should not outlive the write: a later
// object at the same address would pick up stale flags.
void FbxFileWriter5::FreeAnimationFlagMaps()
{
    mTextureAnimFlags.clear();
    mMaterialAnimFlags.clear();
}

// ---- shape-naming passes ----

void FbxFileWriter5::PrepareShapeNames(FbxNode& node)
{
    for (int32_t i = 0; i < node.GetChildCount(); ++i)
        if (FbxNode* child = node.GetChild(i)) PrepareShapeNames(*child);
    FbxGeometry* geometry = node.GetGeometry();
    if (geometry == nullptr) return;
    // Old records are dropped before new ones are made, so the restore pass sees only the names
    // changed for this write.
    geometry->ClearShapeNameRecords();
    auto* scene = FbxDeformCast<FbxScene>(node.GetScene());
    if (scene == nullptr) return;
    for (int32_t i = 0; i < scene->GetAnimStackCount(); ++i) {
        if (const FbxObject* stack = scene->GetAnimStack(i)) geometry->PrepareShapeNamesForWriting(stack->GetName());
    }
}

// Undoes PrepareShapeNames with the same walk over nodes and stacks. It must run after the shapes
// are written and before stacks are added, removed or renamed, because the stack names are used
// again to find what to restore.
void FbxFileWriter5::RestoreShapeNames(FbxNode& node)
{
    for (int32_t i = 0; i < node.GetChildCount(); ++i)
        if (FbxNode* child = node.GetChild(i)) RestoreShapeNames(*child);
    FbxGeometry* geometry = node.GetGeometry();
    if (geometry == nullptr) return;
    if (auto* scene = FbxDeformCast<FbxScene>(node.GetScene())) {
        for (int32_t i = 0; i < scene->GetAnimStackCount(); ++i) {
            if (const FbxObject* stack = scene->GetAnimStack(i))
                geometry->RestoreShapeNamesAfterWriting(stack->GetName());
        }
    }
    // Cleared last, after the restore calls, and also when the node has no scene.
    geometry->ClearShapeNameRecords();
}

// ---- password and persistence ----

void FbxFileWriter5::ApplyPassword()
{
    const FbxIOSettings* options = OptionsObject();
    if (options == nullptr) return;
    const FbxText password = options->GetTextOption("Export|AdvOptGrp|Fbx|Password", "");
    // The file gets a password only when protection is enabled, which is the default, and the text
    // is not empty. Without options nothing is set.
    if (options->GetBoolOption("Export|AdvOptGrp|Fbx|Password_Enable", true) && !password.IsEmpty())
        RecordFile().SetPassword(password.GetChars());
}

bool FbxFileWriter5::WriteSceneGenericPersistence(FbxScene& scene)
{
    const FbxIOSettings* options = OptionsObject();
    // Without an options object characters are exported, the same as the option's default.
    const bool characters = options == nullptr || options->GetBoolOption("Export|AdvOptGrp|Fbx|Character", true);
    const bool characterPoses = characters && FbxDeformSrcCount(scene, FbxCharacterPose::StaticClassId()) > 0;
    FbxDocumentInfo* info = scene.GetDocumentInfo();
    // With no poses, no document info and no character poses to write, the section is left out,
    // and this still counts as success.
    if (scene.GetPoseCount() <= 0 && info == nullptr && !characterPoses) return true;
    FbxFieldFile& file = RecordFile();
    file.FieldWriteBegin("SceneGenericPersistence");
    file.FieldWriteBlockBegin();
    if (characters) WriteCharacterPoses(scene);
    WritePoses(scene);
    // WriteSceneInfo writes straight to mContainer, so RecordFile() must be that same file here
    // for the block to nest.
    if (info != nullptr) WriteSceneInfo(info);
    file.FieldWriteBlockEnd();
    file.FieldWriteEnd();
    return true;
}

// ---- scene preparation passes ----

void FbxFileWriter5::CreateTransformCurveNodes(FbxNode& node)
{
    for (const char* name : {"Lcl Translation", "Lcl Rotation", "Lcl Scaling"}) {
        const FbxObjectProperty property = node.FindProperty(name);
        if (!property.IsValid() || property.GetCurveNode(false) != nullptr) continue;
        // Kept so that the scene can be given back without the curve nodes the write made.
        if (FbxObject* made = property.GetCurveNode(true)) mCreatedCurveNodes.push_back(made);
    }
    for (int32_t i = 0; i < node.GetChildCount(); ++i)
        if (FbxNode* child = node.GetChild(i)) CreateTransformCurveNodes(*child);
}

// Destroys in reverse order of creation and then empties the list, so a second call does nothing.
// The recorded objects must still exist at this point.
void FbxFileWriter5::DestroyCreatedCurveNodes()
{
    for (auto it = mCreatedCurveNodes.rbegin(); it != mCreatedCurveNodes.rend(); ++it) (*it)->Destroy();
    mCreatedCurveNodes.clear();
}

// Sets both pivot sets of every node in the tree to state 0 and saves the earlier states. Each
// state has to be read and saved before it is overwritten. The list holds node pointers, so the
// nodes must live until RestorePivotStates has run.
void FbxFileWriter5::ResetPivotStates(FbxNode& node)
{
    for (int set = 0; set < 2; ++set) {
        int32_t state = 0;
        node.GetPivotState(set, state);
        mSavedPivotStates.push_back({&node, set, state});
        node.SetPivotState(set, 0);
    }
    for (int32_t i = 0; i < node.GetChildCount(); ++i)
        if (FbxNode* child = node.GetChild(i)) ResetPivotStates(*child);
}

void FbxFileWriter5::RestorePivotStates()
{
    // Through the pivot sets: the node's own setter does not take the reference state (1) back.
    for (auto it = mSavedPivotStates.rbegin(); it != mSavedPivotStates.rend(); ++it)
        it->node->GetPivotSets().SetState(it->set, it->state);
    mSavedPivotStates.clear();
}

// ---- text helpers ----

void FbxFileWriter5::StripTypeSuffix(FbxText& text)
{
    std::string value = text.GetChars();
    for (const char* type : {"Bool", "Number", "Color", "Integer", "Vector"}) {
        const std::string suffix = std::string(" (") + type + ")";
        // The size test comes first so that the subtraction cannot wrap around for texts shorter
        // than the suffix.
        if (value.size() >= suffix.size() && value.compare(value.size() - suffix.size(), suffix.size(), suffix) == 0) {
            value.resize(value.size() - suffix.size());
            text = value.c_str();
            return;
        }
    }
}

// Returns the index of the first exact match, also when the list holds duplicates, or -1 if there
// is none. Null text and null list items match nothing.
int FbxFileWriter5::IndexOfText(const char* text, const FbxStringList& list)
{
    if (text == nullptr) return -1;
    for (int32_t i = 0; i < list.GetCount(); ++i) {
        const char* item = list.GetStringAt(i);
        if (item != nullptr && std::strcmp(item, text) == 0) return i;
    }
    return -1;
}

// ---- the container and warnings ----

FbxFieldFile& FbxFileWriter5::RecordFile()
{
    if (mRecordFile != nullptr) return *mRecordFile;
    if (mContainer != nullptr) return *mContainer;
    if (!mUnopenedFile) mUnopenedFile = std::make_unique<FbxFieldFile>(0, &GetStatus());
    return *mUnopenedFile;
}

// ---- warnings ----

void FbxFileWriter5::WarnRecord(const char* what, const char* objectName)
{
    std::string text = what != nullptr ? what : "";
    if (objectName != nullptr && *objectName != '\0') text += std::string(" (") + objectName + ")";
    // Told to the manager's listeners like the other writers' warnings, and kept for the caller of the write.
    if (FbxMessageEmitter* emitter = GetManager().GetMessageEmitter())
        emitter->Emit(FbxLogMsg::CreateWarning(text.c_str()));
    // Moving the text has to come last, since the emitter above still reads it.
    mRecordWarnings.push_back(std::move(text));
}

} // namespace Tessarine::fbx
