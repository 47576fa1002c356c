// The 3DS writer's save: the collected records go into a toolkit database of a mesh file, which the toolkit writes
// under a temporary name in the destination's folder and renames over the destination once complete. A failed
// save leaves an existing file (the scene's own source among them) untouched.

#include "sdk/fbx/3ds/FbxFileWriter3ds.h"

#include "sdk/fbx/3ds/Database3ds.h"
#include "sdk/fbx/3ds/KeyframerTree3ds.h"
#include "sdk/fbx/3ds/Records3ds.h"
#include "sdk/fbx/3ds/Toolkit3ds.h"

namespace Tessarine::fbx {

namespace {

// The flag word of a key says which spline floats follow it in the file, so with these bits set
// each key of a save is stored together with its tension, continuity and bias.
constexpr uint16_t kSplineFlags = kKeyTension3ds | kKeyContinuity3ds | kKeyBias3ds;

Vertex3ds ToVertex(const std::array<float, 3>& v) { return Vertex3ds{v[0], v[1], v[2]}; }
Ftk3dsColor ToColor(const std::array<float, 3>& c) { return Ftk3dsColor{c[0], c[1], c[2]}; }

// Key headers for frames 0 .. n - 1 with tension, continuity and bias (all 0).
template <typename Value>
void FillTrack(Ftk3dsTrack<Value>& track, std::vector<Value> values)
{
    track.flags = 0;
    // There is one header for each value, so both arrays keep the same length: three values give
    // keys at frames 0, 1 and 2, and an empty list gives a track without keys.
    track.keys.assign(values.size(), KeyHeader3ds{});
    for (size_t k = 0; k < values.size(); ++k) {
        track.keys[k].frame = static_cast<uint32_t>(k);
        track.keys[k].flags = kSplineFlags;
    }
    // The move comes last because the loop above still needs the size of values.
    track.values = std::move(values);
}

std::vector<Vertex3ds> Vertices(const std::vector<std::array<float, 3>>& values)
{
    std::vector<Vertex3ds> out;
    out.reserve(values.size());
    for (const auto& v : values) out.push_back(ToVertex(v));
    return out;
}

std::vector<Ftk3dsColor> Colors(const std::vector<std::array<float, 3>>& values)
{
    std::vector<Ftk3dsColor> out;
    out.reserve(values.size());
    for (const auto& v : values) out.push_back(ToColor(v));
    return out;
}

// Only the name is changed on the way: it is cut to the field, so two map names that agree in
// their first kFtk3dsMapNameMax characters become one name in the file.
void FillMap(Ftk3dsTextureMap& out, const TextureMap3ds& map)
{
    out.name = map.name.substr(0, kFtk3dsMapNameMax);
    out.percent = map.percent;
    out.tiling = map.tiling;
    out.uScale = map.uScale;
    out.vScale = map.vScale;
    out.uOffset = map.uOffset;
    out.vOffset = map.vOffset;
    out.rotation = map.rotation;
}

} // namespace

// Fills the database in the order settings, materials, meshes, lights, cameras, background and
// motions, then saves it in one step. It returns true only if no toolkit error is pending after
// the files are closed, and on false the status holds an error code.
bool FbxFileWriter3ds::WriteDatabase()
{
    Toolkit3ds tk;
    // The status is attached before the first call that can fail. The fallback messages further
    // down are set only while its code is still 0, so a more exact error is kept.
    Ftk3dsSetStatus(tk, &GetStatus());
    // The lambda holds tk by reference, so each call reads the error flag as it is at that moment.
    auto failed = [&tk]() { return tk.mErrorPending != 0; };
    Ftk3dsFile* file = Ftk3dsOpenFile(tk, mFileName.GetChars(), "wb");
    std::unique_ptr<Ftk3dsDatabase> database;
    Ftk3dsInitDatabase(tk, &database);
    // The database pointer is tested as well as the error flag, because it is dereferenced right
    // below. This early way out closes the files too, and the unique_ptr frees whatever database
    // was made.
    if (file == nullptr || failed() || database == nullptr) {
        if (GetStatus().GetCode() == 0) GetStatus().SetError(1, "Could not write file");
        Ftk3dsCloseAllFiles(tk);
        return false;
    }
    Ftk3dsCreateDatabase(tk, database.get(), kDatabaseMesh3ds);
    Ftk3dsDatabase& db = *database;

    std::unique_ptr<Ftk3dsMeshSettings> settings;
    Ftk3dsInitMeshSettings(tk, settings);
    // A record that was not made is skipped here and in the loops below without ending the save at
    // once. If an error is pending, the test after the motions stops the save.
    if (settings) {
        settings->ambientLight = ToColor(mExport.ambient);
        settings->masterScale = mExport.masterScale;
        // The ray bias and the two shadow settings are constants of this writer, while the ambient
        // light and master scale come from the scene.
        settings->rayBias = 3.0f;
        settings->shadowMapSize = 500;
        settings->shadowFilter = 3.0f;
        Ftk3dsPutMeshSettings(tk, db, *settings);
        Ftk3dsReleaseRecord(tk, settings);
    }

    for (const Material3ds& material : mExport.materials) {
        std::unique_ptr<Ftk3dsMaterial> record;
        Ftk3dsInitMaterial(tk, record);
        if (!record) continue;
        // Material names are cut to the same length here and in the material groups of the meshes,
        // so a group still names its material after the cut.
        record->name = material.name.substr(0, kFtk3dsMaterialNameMax);
        record->ambient = ToColor(material.ambient);
        record->diffuse = ToColor(material.diffuse);
        record->specular = ToColor(material.specular);
        record->shininess = material.shininess;
        record->shininessStrength = material.shininessStrength;
        record->transparency = material.transparency;
        record->selfIllumination = material.selfIllumination;
        record->shading = material.shading;
        record->twoSided = material.twoSided ? 1 : 0;
        // Without a texture the map stays as Ftk3dsInitMaterial left it.
        if (material.hasTexture) FillMap(record->texture, material.texture);
        if (material.hasTexture2) FillMap(record->texture2, material.texture2);
        Ftk3dsPutMaterial(tk, db, *record);
        Ftk3dsReleaseMaterial(tk, record);
    }

    for (const MeshPiece3ds& piece : mExport.meshes) {
        std::unique_ptr<Ftk3dsMesh> record;
        // Texture vertices are asked for only if the piece has UVs, while smoothing is requested
        // for each mesh.
        const uint32_t arrays = piece.uvs.empty() ? 0u : kFtk3dsMeshTexVertices;
        // The counts are passed as 16-bit numbers, so a piece may hold at most 65535 vertices and
        // 65535 faces.
        Ftk3dsInitMesh(tk, record, static_cast<uint16_t>(piece.vertices.size()), static_cast<uint16_t>(piece.faces.size()),
                       arrays | kFtk3dsMeshSmoothing);
        if (!record) continue;
        record->name = piece.name.substr(0, kFtk3dsObjectNameMax);
        record->vertices = Vertices(piece.vertices);
        // The UVs are appended one by one, so entries that the init call may have made must go
        // first, or the UVs would start at the wrong index. The material groups are cleared for
        // the same reason.
        record->texVertices.clear();
        for (const auto& uv : piece.uvs) record->texVertices.push_back(TexCoord3ds{uv[0], uv[1]});
        record->faces = piece.faces;
        record->smoothing = piece.smoothing;
        record->localMatrix = piece.matrix;
        record->materialGroups.clear();
        for (const MaterialGroup3ds& group : piece.groups)
            record->materialGroups.push_back(Ftk3dsMaterialGroup{group.name.substr(0, kFtk3dsMaterialNameMax), group.faces});
        Ftk3dsPutMesh(tk, db, *record);
        Ftk3dsReleaseMesh(tk, record);
    }

    for (const Light3ds& light : mExport.lights) {
        std::unique_ptr<Ftk3dsLight> record;
        // The two init calls fill the same record type; the spot part is what tells a spotlight
        // from an omni light further down.
        if (light.spot) Ftk3dsInitSpotlight(tk, record);
        else Ftk3dsInitLight(tk, record);
        if (!record) continue;
        record->name = light.name.substr(0, kFtk3dsObjectNameMax);
        record->position = ToVertex(light.position);
        record->color = ToColor(light.color);
        record->multiplier = light.multiplier;
        // Both the light's own flag and the spot part are needed, since the part is dereferenced
        // here. In any other case the light is stored as an omni light with its position, color
        // and multiplier.
        if (light.spot && record->spot) {
            record->spot->target = ToVertex(light.target);
            record->spot->hotspot = light.hotspot;
            record->spot->falloff = light.falloff;
            Ftk3dsPutSpotlight(tk, db, *record);
        } else {
            Ftk3dsPutOmnilight(tk, db, *record);
        }
        Ftk3dsReleaseLight(tk, record);
    }

    for (const Camera3ds& camera : mExport.cameras) {
        std::unique_ptr<Ftk3dsCamera> record;
        Ftk3dsInitCamera(tk, record);
        if (!record) continue;
        record->name = camera.name.substr(0, kFtk3dsObjectNameMax);
        record->position = ToVertex(camera.position);
        record->target = ToVertex(camera.target);
        record->roll = camera.roll;
        record->fov = camera.fieldOfView;
        record->nearRange = camera.nearRange;
        record->farRange = camera.farRange;
        Ftk3dsPutCamera(tk, db, *record);
        Ftk3dsReleaseCamera(tk, record);
    }
    if (mExport.hasBackground) {
        std::unique_ptr<Ftk3dsBackground> background;
        Ftk3dsInitBackground(tk, background);
        if (background) {
            background->solid = ToColor(mExport.background);
            Ftk3dsPutBackground(tk, db, *background);
            Ftk3dsReleaseBackground(tk, background);
        }
    }

    // The keyframe settings are left out once an error is pending, as the database will not be
    // saved then.
    if (!failed()) {
        std::unique_ptr<Ftk3dsKeyframeSettings> keyframes;
        Ftk3dsInitKeyframeSettings(tk, keyframes);
        if (keyframes) {
            keyframes->animationLength = mExport.animationLength;
            Ftk3dsPutKeyframeSettings(tk, db, *keyframes);
            Ftk3dsReleaseKeyframeSettings(tk, keyframes);
        }
    }

    for (const Motion3ds& motion : mExport.motions) {
        // Motion names are cut to the same length as the mesh, light and camera names above, so a
        // motion and its object that share a name still share it after the cut.
        const std::string name = motion.name.substr(0, kFtk3dsObjectNameMax);
        switch (motion.kind) {
        case Motion3ds::Object: {
            std::unique_ptr<Ftk3dsObjectMotion> record;
            // The tracks are requested with zero keys because FillTrack sets the size of both
            // arrays from the values.
            Ftk3dsInitObjectMotion(tk, record, 0, 0, 0, 0, 0);
            // This break leaves only the switch, so the loop goes on with the next motion.
            if (!record) break;
            record->name = name;
            // The parent name is passed on uncut, unlike the node's own name, so it has to be in
            // its shortened form already for the parent lookup to match.
            record->link.parent = motion.parent;
            record->instance = motion.instance.substr(0, kFtk3dsObjectNameMax);
            record->boundMin = ToVertex(motion.boxMin);
            record->boundMax = ToVertex(motion.boxMax);
            FillTrack(record->position, Vertices(motion.position));
            // Each rotation key becomes an angle followed by the three parts of its axis, the
            // order in which the rotation track is stored.
            std::vector<Ftk3dsRotation> rotations;
            for (const RotationKey3ds& key : motion.rotation)
                rotations.push_back(Ftk3dsRotation{key.angle, key.axis[0], key.axis[1], key.axis[2]});
            FillTrack(record->rotation, std::move(rotations));
            FillTrack(record->scale, Vertices(motion.scale));
            Ftk3dsPutObjectMotion(tk, db, *record);
            Ftk3dsReleaseObjectMotion(tk, record);
            break;
        }
        case Motion3ds::Omni: {
            std::unique_ptr<Ftk3dsOmniMotion> record;
            Ftk3dsInitOmniMotion(tk, record, 0, 0);
            if (!record) break;
            record->name = name;
            record->link.parent = motion.parent;
            FillTrack(record->position, Vertices(motion.position));
            FillTrack(record->color, Colors(motion.color));
            Ftk3dsPutOmniMotion(tk, db, *record);
            Ftk3dsReleaseOmniMotion(tk, record);
            break;
        }
        case Motion3ds::Spot: {
            std::unique_ptr<Ftk3dsSpotMotion> record;
            Ftk3dsInitSpotMotion(tk, record, 0, 0, 0, 0, 0, 0);
            if (!record) break;
            record->name = name;
            record->link.parent = motion.parent;
            FillTrack(record->position, Vertices(motion.position));
            FillTrack(record->color, Colors(motion.color));
            FillTrack(record->hotspot, motion.hotspot);
            FillTrack(record->falloff, motion.falloff);
            FillTrack(record->roll, motion.roll);
            // The target is a node of its own with its own parent, so a light and the point it
            // looks at can hang under different objects.
            record->target.link.parent = motion.targetParent;
            FillTrack(record->target.position, Vertices(motion.target));
            Ftk3dsPutSpotMotion(tk, db, *record);
            Ftk3dsReleaseSpotMotion(tk, record);
            break;
        }
        case Motion3ds::Camera: {
            std::unique_ptr<Ftk3dsCameraMotion> record;
            Ftk3dsInitCameraMotion(tk, record, 0, 0, 0, 0);
            if (!record) break;
            record->name = name;
            record->link.parent = motion.parent;
            FillTrack(record->position, Vertices(motion.position));
            FillTrack(record->fov, motion.fieldOfView);
            FillTrack(record->roll, motion.roll);
            // As with a spotlight, the camera's target has a parent link separate from the
            // camera's own.
            record->target.link.parent = motion.targetParent;
            FillTrack(record->target.position, Vertices(motion.target));
            Ftk3dsPutCameraMotion(tk, db, *record);
            Ftk3dsReleaseCameraMotion(tk, record);
            break;
        }
        }
    }

    // The init and put calls above are not checked one by one; the pending error flag stands for
    // all of them.
    bool ok = !failed();
    // Nothing reaches the destination unless every record went in: the save is skipped after an error, and the
    // temporary file is then removed when the files close.
    if (ok) {
        // Keyframer nodes refer to their parents by number in the file: number them and turn the parent names
        // into those numbers.
        ResolveParentIds3ds(tk, database.get());
        // Resolving the parents can raise an error of its own, so the flag is read again before
        // the save.
        ok = !failed();
    }
    if (ok) Ftk3dsSaveDatabase(tk, file, database.get());
    ok = ok && !failed();
    // The database is released on success and on failure alike, and before the files are closed.
    Ftk3dsReleaseDatabase(tk, &database);
    Ftk3dsCloseAllFiles(tk);
    // Closing the files finishes the save, so an error raised there also turns the result to
    // false.
    ok = ok && !failed();
    if (!ok && GetStatus().GetCode() == 0) GetStatus().SetError(1, "Could not write file");
    return ok;
}

} // namespace Tessarine::fbx
