// Cameras and lights of the COLLADA writer: "library_cameras", "library_lights" and the scene's ambient colour
// as a light of its own.

#include "sdk/fbx/collada/FbxFileWriterCollada.h"

#include <cmath>

#include "sdk/fbx/collada/ColladaDom.h"
#include "sdk/fbx/scene/FbxCamera.h"
#include "sdk/fbx/scene/FbxGlobalSettings.h"
#include "sdk/fbx/scene/FbxLight.h"
#include "sdk/fbx/scene/FbxNode.h"
#include "sdk/fbx/scene/FbxScene.h"

namespace Tessarine::fbx {

namespace {

// The attribute's id: its own name, or the node's id with the kind's suffix when it has none; unique in the
// file, and the same for every node that shares a named attribute.
FbxText AttributeId(FbxFileWriterCollada& writer, const FbxNodeAttribute* attribute, const FbxNode* node,
                           const char* suffix)
{
    // A named attribute shared by two nodes gives both the same id, which lets AddToLibraryOnce
    // recognise the second copy. An unnamed one goes by its node, so each node gets an id and a
    // library element of its own.
    if (!attribute->GetNameText().IsEmpty()) return writer.ObjectId(attribute);
    return writer.DerivedId(node, suffix);
}

// An attribute shared by several nodes is written once: the element already in the library is answered.
xmlNodePtr AddToLibraryOnce(xmlNodePtr library, xmlNodePtr element)
{
    // The element must already carry its id and must not be linked anywhere yet. This function
    // takes it over in both branches, so callers have to go on with the returned pointer and not
    // the one they passed in.
    const FbxText id = ColladaDom::GetAttribute(element, "id");
    if (xmlNodePtr existing = ColladaDom::FindChildByAttribute(library, "id", id.GetChars())) {
        xmlFreeNode(element);
        return existing;
    }
    xmlAddChild(library, element);
    return element;
}

// Film sizes are kept in inches; COLLADA's FCOLLADA profile wants centimetres, truncated to five decimals. The
// factor 2.54 is taken in single precision, as the files of other tools carry it.
double InchesToApertureCentimetres(double inches)
{
    // The single precision factor is slightly below 2.54, and truncation makes that visible: 1
    // inch gives 2.5399999..., scaled to 253999.99..., floored to 253999, and so 2.53999 is
    // written rather than 2.54.
    const double factor = static_cast<double>(2.54f);
    return std::floor(inches * factor * 100000.0) / 100000.0;
}

} // namespace

FbxText FbxFileWriterCollada::CameraElementId(FbxNode* node)
{
    // Answers an empty text for a null node or one without a camera. WriteCameraElement takes its
    // id from here too, so a reference built from this text matches the element in the library.
    const FbxCamera* camera = node != nullptr ? node->GetCamera() : nullptr;
    return camera != nullptr ? AttributeId(*this, camera, node, "-camera") : FbxText();
}

FbxText FbxFileWriterCollada::LightElementId(FbxNode* node)
{
    const FbxLight* light = node != nullptr ? node->GetLight() : nullptr;
    return light != nullptr ? AttributeId(*this, light, node, "-light") : FbxText();
}

xmlNodePtr FbxFileWriterCollada::WriteCameraToLibrary(FbxNode* node)
{
    // The element is built before the library is asked for, so a node without a camera leaves the
    // library untouched. The result may be an element written earlier for another node that shares
    // the camera.
    xmlNodePtr camera = WriteCameraElement(node);
    if (camera == nullptr) return nullptr;
    return AddToLibraryOnce(GetLibrary("library_cameras"), camera);
}

xmlNodePtr FbxFileWriterCollada::WriteLightToLibrary(FbxNode* node)
{
    xmlNodePtr light = WriteLightElement(node);
    if (light == nullptr) return nullptr;
    return AddToLibraryOnce(GetLibrary("library_lights"), light);
}

xmlNodePtr FbxFileWriterCollada::WriteCameraElement(FbxNode* node)
{
    const FbxCamera* camera = node != nullptr ? node->GetCamera() : nullptr;
    if (camera == nullptr) {
        ReportError((FbxText("Could not get camera for node ") + (node ? node->GetName() : "")).GetChars());
        return nullptr;
    }
    xmlNodePtr element = xmlNewNode(nullptr, BAD_CAST "camera");
    const FbxText id = CameraElementId(node);
    SetAttributeText(element, "id", id);
    SetAttributeText(element, "name", id);

    // Only the value 1 gives an orthographic camera; every other value is written as perspective.
    const bool orthographic = FbxCamera::ReadEnum(camera->Property(FbxCamera::CameraProjectionType)) == 1;
    xmlNodePtr optics = AddEmptyElement(element, "optics");
    xmlNodePtr common = AddEmptyElement(optics, "technique_common");
    xmlNodePtr projection = AddEmptyElement(common, orthographic ? "orthographic" : "perspective");
    // The element's name doubles as its sid, the scoped id by which other parts of a COLLADA
    // document, such as an animation channel, address a single value.
    const auto addSid = [&](const char* name, double value) {
        SetAttributeText(AddTextElement(projection, name, value), "sid", name);
    };
    if (!orthographic) {
        // The aperture mode decides which angle is known: both, horizontal only, vertical only, or
        // none, in which case the horizontal angle is computed from the focal length. An unknown
        // mode writes no angle and only warns; the aspect ratio and the clipping planes still
        // follow.
        switch (camera->ReadApertureMode()) {
        case 0:
            addSid("xfov", camera->Property(FbxCamera::FieldOfViewX).GetDouble());
            addSid("yfov", camera->Property(FbxCamera::FieldOfViewY).GetDouble());
            break;
        case 1:
            addSid("xfov", camera->Property(FbxCamera::FieldOfView).GetDouble());
            break;
        case 2:
            addSid("yfov", camera->Property(FbxCamera::FieldOfView).GetDouble());
            break;
        case 3:
            addSid("xfov", camera->ComputeFieldOfView(camera->Property(FbxCamera::FocalLength).GetDouble()));
            break;
        default:
            ReportWarning((FbxText("Warning: unknown camera aperture mode for camera: ") + id).GetChars());
            break;
        }
    } else {
        addSid("xmag", camera->Property(FbxCamera::OrthoZoom).GetDouble());
    }
    const double filmWidth = camera->ReadFilmWidth();
    const double filmHeight = camera->ReadFilmHeight();
    // A film height of zero would divide by zero, so the ratio falls back to 1. A film of 0.816 by
    // 0.612 inches gives about 1.333.
    AddTextElement(projection, "aspect_ratio", filmHeight != 0.0 ? filmWidth / filmHeight : 1.0);
    addSid("znear", camera->ReadNearPlane());
    addSid("zfar", camera->ReadFarPlane());

    xmlNodePtr technique = AddEmptyElement(optics, "technique");
    SetAttributeText(technique, "profile", "FCOLLADA");
    AddTextElement(technique, "vertical_aperture", InchesToApertureCentimetres(filmHeight));
    AddTextElement(technique, "horizontal_aperture", InchesToApertureCentimetres(filmWidth));
    AddTextElement(technique, "lens_squeeze", camera->ReadFilmSqueezeRatio());
    return element;
}

xmlNodePtr FbxFileWriterCollada::WriteLightElement(FbxNode* node)
{
    // A null node is a request for the scene's ambient light, not an error. Past this block a null
    // light therefore means ambient, because a node without a light has already returned.
    const FbxLight* light = nullptr;
    if (node != nullptr) {
        light = node->GetLight();
        if (light == nullptr) {
            ReportError((FbxText("Could not get light for node ") + node->GetName()).GetChars());
            return nullptr;
        }
    }
    xmlNodePtr element = xmlNewNode(nullptr, BAD_CAST "light");
    // No node or attribute stands behind the ambient light, so its id is reserved from a fixed
    // name instead of being derived.
    const FbxText id = light != nullptr ? LightElementId(node) : ReserveId("SceneAmbient");
    SetAttributeText(element, "id", id);
    SetAttributeText(element, "name", id);
    xmlNodePtr common = AddEmptyElement(element, "technique_common");

    if (light == nullptr) {
        const FbxScene* scene = Scene();
        const FbxRgbaValue ambient =
            scene != nullptr && scene->GetGlobalSettings() ? scene->GetGlobalSettings()->ReadAmbientColor()
                                                           : FbxRgbaValue(0, 0, 0, 1);
        xmlNodePtr ambientElement = AddEmptyElement(common, "ambient");
        const double rgb[3] = {ambient.red, ambient.green, ambient.blue};
        AddTextElement(ambientElement, "color", ToText(rgb, 3));
        return element;
    }

    const int32_t type = light->LightType.GetInt();
    const char* typeName = type == 0 ? "point" : type == 1 ? "directional" : type == 2 ? "spot" : nullptr;
    if (typeName == nullptr) {
        ReportError((FbxText("Unknown light type: ") + FbxText(static_cast<int>(type))).GetChars());
        // The element is not linked to a library yet, so it has to be freed here; its
        // technique_common child goes with it.
        xmlFreeNode(element);
        return nullptr;
    }
    xmlNodePtr typed = AddEmptyElement(common, typeName);
    double color[3];
    light->Color.Get(color);
    SetAttributeText(AddTextElement(typed, "color", ToText(color, 3)), "sid", "color");
    // Only a spot light has a falloff angle. Its sid is "angle", not the element's name, so
    // anything that addresses the value must use "angle".
    if (type == 2) SetAttributeText(AddTextElement(typed, "falloff_angle", light->OuterAngle.GetDouble()), "sid", "angle");

    xmlNodePtr technique = AddEmptyElement(element, "technique");
    SetAttributeText(technique, "profile", "MAYA");
    // Intensity is kept as a percentage and written as a factor: 100 becomes 1.0 and 50 becomes
    // 0.5.
    SetAttributeText(AddTextElement(technique, "intensity", light->Intensity.GetDouble() / 100.0), "sid", "intensity");
    return element;
}

void FbxFileWriterCollada::WriteSceneAmbientLight(xmlNodePtr visualScene)
{
    const FbxScene* scene = Scene();
    if (scene == nullptr || scene->GetGlobalSettings() == nullptr || visualScene == nullptr) return;
    const FbxRgbaValue ambient = scene->GetGlobalSettings()->ReadAmbientColor();
    // A black ambient colour adds no light, so neither a library entry nor a node is written for
    // it.
    if (ambient.red == 0.0 && ambient.green == 0.0 && ambient.blue == 0.0) return;
    xmlNodePtr light = WriteLightElement(nullptr);
    if (light == nullptr) return;
    // Added directly, without the lookup of AddToLibraryOnce: the id was reserved for this element
    // alone.
    xmlAddChild(GetLibrary("library_lights"), light);
    xmlNodePtr node = AddEmptyElement(visualScene, "node");
    xmlNodePtr instance = AddEmptyElement(node, "instance_light");
    // The id is read back from the element because ReserveId may have had to alter the name to
    // make it free.
    SetAttributeText(instance, "url", "#" + ColladaDom::GetAttribute(light, "id"));
}

} // namespace Tessarine::fbx
