// Cameras of <library_cameras> and lights of <library_lights>. Each is built once per id (ResolveElement keeps
// the object) and shared by every node that instances it; the node-side adjustments (post-rotations, <lookat>)
// are made where the node is built. Ambient lights make no object: they add to the scene's ambient colour.

#include "sdk/fbx/collada/FbxFileReaderCollada.h"

#include "sdk/fbx/collada/ColladaDom.h"
#include "sdk/fbx/scene/FbxCamera.h"
#include "sdk/fbx/scene/FbxGlobalSettings.h"
#include "sdk/fbx/scene/FbxLight.h"
#include "sdk/fbx/scene/FbxScene.h"

#include <cmath>
#include <string>

namespace Tessarine::fbx {

namespace {

FbxText NameOf(xmlNodePtr element)
{
    FbxText name;
    ColladaDom::GetElementName(element, name);
    return name;
}

// The element's text as a double; 0 when it holds no number.
double ValueOf(xmlNodePtr element)
{
    double value = 0.0;
    if (!ColladaDom::ReadElementDouble(element, value)) value = 0.0;
    return value;
}

// A handle on one of the camera's properties that values can be written through.
FbxObjectProperty Prop(FbxCamera* camera, int32_t row) { return camera->Property(row); }

// Builds the key that the animation index is searched with: id "lamp", sid "color" and suffix ".R"
// give "lamp/color.R". The text must match what ColladaDom::GetTargetReference returns for a
// channel, character for character, or the animation is not found.
std::string Path(const FbxText& id, const FbxText& sid, const char* suffix = "")
{
    return std::string(id.GetChars()) + "/" + sid.GetChars() + suffix;
}

} // namespace

// Builds a camera from <optics>: first the projections under <technique_common>, then the extra
// <technique> blocks, whose film values therefore replace those derived from the aspect ratio.
// Null is returned when either required element is missing. The animation index must be built
// beforehand, because field of view animations are bound while the parameters are read.
FbxObject* FbxFileReaderCollada::BuildCamera(xmlNodePtr element)
{
    if (element == nullptr || mScene == nullptr) return nullptr;
    const FbxText id = ColladaDom::GetAttribute(element, "id");
    FbxCamera* camera = FbxCamera::CreateIn(mScene, "");
    if (camera == nullptr) return nullptr;
    ColladaDom::SetNameAndColladaId(camera, ColladaDom::GetAttribute(element, "name").GetChars(), id.GetChars());

    xmlNodePtr optics = ColladaDom::FindChildElement(element, "optics");
    if (optics == nullptr) {
        PostError(("No <optics> element found for camera element with ID \"" + std::string(id.GetChars()) + "\".")
                          .c_str());
        return nullptr;
    }
    xmlNodePtr common = ColladaDom::FindChildElement(optics, "technique_common");
    if (common == nullptr) {
        PostError(("No <technique_common> element found for camera element with ID \"" + std::string(id.GetChars())
                   + "\".")
                          .c_str());
        return nullptr;
    }

    for (xmlNodePtr projection = common->children; projection != nullptr; projection = projection->next) {
        // libxml2 keeps the whitespace between tags as text nodes among the children, so each loop
        // here has to pass over anything that is not an element.
        if (projection->type != XML_ELEMENT_NODE) continue;
        const FbxText projectionName = NameOf(projection);
        // Zero stands for perspective and also serves unknown projection names, which are reported
        // but still have their parameters read below.
        int32_t projectionType = 0;
        if (projectionName == "orthographic") {
            projectionType = 1;
        } else if (projectionName != "perspective") {
            PostWarning(("Unknown camera type: " + std::string(projectionName.GetChars()) + "."
                         + " Camera type will be set to Perspective.")
                                .c_str());
        }
        Prop(camera, FbxCamera::CameraProjectionType).SetValue(&projectionType, kFbxEnumType);

        // Minus one marks an angle that was not given. Zero could not do so, because ValueOf
        // returns 0 for text that holds no number, and the checks after the loop accept 0 as a
        // given angle.
        double xFov = -1.0;
        double yFov = -1.0;
        double width = 0.0;
        double height = 0.0;
        for (xmlNodePtr parameter = projection->children; parameter != nullptr; parameter = parameter->next) {
            if (parameter->type != XML_ELEMENT_NODE) continue;
            const FbxText name = NameOf(parameter);
            const FbxText sid = ColladaDom::GetAttribute(parameter, "sid");
            const double value = ValueOf(parameter);
            if (name == "xfov" || name == "yfov") {
                (name == "xfov" ? xFov : yFov) = value;
                FbxObjectProperty fieldOfView = Prop(camera, FbxCamera::FieldOfView);
                // Both angles animate the single FieldOfView property. The string made by Path
                // lives until the call ends, which is long enough for its c_str().
                BindPropertyAnimation(fieldOfView, Path(id, sid).c_str(), nullptr);
            } else if (name == "znear") {
                camera->WriteNearPlane(value);
            } else if (name == "zfar") {
                camera->WriteFarPlane(value);
            } else if (name == "xmag" || name == "ymag") {
                Prop(camera, FbxCamera::OrthoZoom).SetDouble(value);
            } else if (name == "aspect_ratio") {
                // A ratio of 0, below 0 or no finite number has no height to give.
                if (!(value > 0.0) || !std::isfinite(value)) {
                    PostWarning(("The aspect ratio of camera \"" + std::string(id.GetChars())
                                 + "\" is not a positive number; it is ignored.")
                                        .c_str());
                    continue;
                }
                // The width is kept and the height follows from the ratio: a width of 320 with a
                // ratio of 1.6 gives a height of 200. The film goes the other way, keeping its
                // height, so 0.5 becomes a width of 0.8.
                const double aspectWidth = Prop(camera, FbxCamera::AspectWidth).GetDouble();
                camera->WriteAspect(0, aspectWidth, aspectWidth / value);
                Prop(camera, FbxCamera::FilmWidth).SetDouble(Prop(camera, FbxCamera::FilmHeight).GetDouble() * value);
            } else if (name == "BOTTOM") {
                height += value;
            } else if (name == "TOP") {
                height -= value;
            } else if (name == "LEFT") {
                // LEFT is subtracted and RIGHT added, so the order of the two elements does not
                // matter: LEFT -2 and RIGHT 2 give a width of 4.
                width -= value;
            } else if (name == "RIGHT") {
                width += value;
            } else {
                PostWarning(("Unrecognized camera parameter: " + std::string(name.GetChars())).c_str());
            }
        }
        // Needs both extents, so a camera that names no edges keeps the size it had. As this runs
        // after the parameter loop, explicit edges win over an <aspect_ratio> wherever it stood.
        if (width != 0.0 && height != 0.0) camera->WriteAspect(0, width, height);
        if (xFov >= 0.0 && yFov >= 0.0) {
            // The aperture mode tells which axis the field of view measures: 1 goes with a
            // horizontal angle and 2 with a vertical one. For a lone angle the value and the mode
            // have to be written together, since 40 degrees across and 40 degrees up are different
            // lenses. Having neither angle leaves the mode untouched.
            camera->WriteApertureMode(0);
        } else if (xFov >= 0.0) {
            Prop(camera, FbxCamera::FieldOfView).SetDouble(xFov);
            camera->WriteApertureMode(1);
        } else if (yFov >= 0.0) {
            Prop(camera, FbxCamera::FieldOfView).SetDouble(yFov);
            camera->WriteApertureMode(2);
        }
    }

    // A COLLADA camera looks down its local negative Z axis, so the interest point is put one unit
    // along it.
    const double interest[3] = {0.0, 0.0, -1.0};
    Prop(camera, FbxCamera::InterestPosition).SetDouble3(interest);
    Prop(camera, FbxCamera::FocusDistance).SetDouble(5.0);

    for (xmlNodePtr technique = optics->children; technique != nullptr; technique = technique->next) {
        // The name is compared in full, so <technique_common>, already handled above, is not read
        // again. Blocks of every profile are treated alike, and when two set the same value the
        // later one stays.
        if (technique->type != XML_ELEMENT_NODE || NameOf(technique) != "technique") continue;
        for (xmlNodePtr parameter = technique->children; parameter != nullptr; parameter = parameter->next) {
            if (parameter->type != XML_ELEMENT_NODE) continue;
            const FbxText name = NameOf(parameter);
            if (name == "vertical_aperture") {
                Prop(camera, FbxCamera::FilmHeight).SetDouble(ValueOf(parameter));
            } else if (name == "horizontal_aperture") {
                Prop(camera, FbxCamera::FilmWidth).SetDouble(ValueOf(parameter));
            } else if (name == "lens_squeeze") {
                Prop(camera, FbxCamera::FilmSqueezeRatio).SetDouble(ValueOf(parameter));
            } else {
                PostWarning(("Unrecognized camera technique parameter: " + std::string(name.GetChars())).c_str());
            }
        }
    }
    return camera;
}

// Builds a light object for a directional, point or spot light and binds its animations. An
// ambient light only changes the scene's global settings, so a null result does not by itself mean
// failure: it is also the normal answer for an element that holds nothing but <ambient>.
FbxObject* FbxFileReaderCollada::BuildLight(xmlNodePtr element)
{
    if (element == nullptr || mScene == nullptr) return nullptr;
    const FbxText id = ColladaDom::GetAttribute(element, "id");
    const FbxText lightName = ColladaDom::GetAttribute(element, "name");
    xmlNodePtr common = ColladaDom::FindChildElement(element, "technique_common");
    if (common == nullptr) {
        PostError(("No <technique_common> element found for light element \"" + std::string(id.GetChars()) + "\".")
                          .c_str());
        return nullptr;
    }

    FbxLight* light = nullptr;
    for (xmlNodePtr kind = common->children; kind != nullptr; kind = kind->next) {
        if (kind->type != XML_ELEMENT_NODE) continue;
        const FbxText kindName = NameOf(kind);
        // Belongs to the current child alone and stays null for <ambient>; the parameter code
        // below uses it to tell a real light from an ambient one. The outer variable carries the
        // object past the loop.
        FbxLight* built = nullptr;
        if (kindName == "directional" || kindName == "point" || kindName == "spot") {
            built = FbxLight::CreateIn(mScene, "");
            if (built == nullptr) return light;
            built->LightType.Set(kindName == "directional" ? FbxLight::eDirectional
                                 : kindName == "spot"      ? FbxLight::eSpot
                                                           : FbxLight::ePoint);
            ColladaDom::SetNameAndColladaId(built, lightName.GetChars(), id.GetChars());
            light = built;
        } else if (kindName != "ambient") {
            // An unknown kind ends the whole build with null, whereas an unknown parameter further
            // down costs only a warning.
            PostWarning(("Unknown light type: " + std::string(kindName.GetChars())).c_str());
            return nullptr;
        }

        for (xmlNodePtr parameter = kind->children; parameter != nullptr; parameter = parameter->next) {
            if (parameter->type != XML_ELEMENT_NODE) continue;
            const FbxText name = NameOf(parameter);
            const FbxText sid = ColladaDom::GetAttribute(parameter, "sid");
            if (name == "color") {
                // Starts as black, and the result of the read is not checked, so the array must
                // have defined values before the call.
                double color[3] = {0.0, 0.0, 0.0};
                ColladaDom::ReadElementDouble3(parameter, color);
                if (built != nullptr) {
                    built->Color.Set(color);
                    // A channel can target the whole colour or one part of it. The first call
                    // serves samplers with three values per key; the next three serve single
                    // values, mapping R, G and B to the curve channels X, Y and Z. Paths without
                    // animations return false, which is the usual case, so the results are
                    // ignored.
                    BindPropertyAnimation(built->Color, Path(id, sid).c_str(), nullptr);
                    BindPropertyAnimation(built->Color, Path(id, sid, ".R").c_str(), "X");
                    BindPropertyAnimation(built->Color, Path(id, sid, ".G").c_str(), "Y");
                    BindPropertyAnimation(built->Color, Path(id, sid, ".B").c_str(), "Z");
                } else if (FbxGlobalSettings* settings = mScene->GetGlobalSettings()) {
                    // The present colour is read first and added to, so several ambient lights
                    // accumulate: reds of 0.2 and 0.3 end as 0.5. Nothing is clamped, and sums
                    // above 1 are stored as they are. Each further run for the same element would
                    // add its colour again.
                    FbxRgbaValue ambient = settings->ReadAmbientColor();
                    ambient.red += color[0];
                    ambient.green += color[1];
                    ambient.blue += color[2];
                    settings->WriteAmbientColor(ambient);
                }
            } else if (name == "falloff_angle") {
                // An ambient light has no cone, so there the angle is dropped without a warning.
                if (built != nullptr) {
                    built->OuterAngle.Set(ValueOf(parameter));
                    BindPropertyAnimation(built->OuterAngle, Path(id, sid).c_str(), nullptr);
                }
            } else {
                // Other children, the attenuation factors among them, are reported and have no
                // effect on the light.
                PostWarning(("Unsupported light attribute <" + std::string(name.GetChars()) + "> on light \""
                             + id.GetChars() + "\"")
                                    .c_str());
            }
        }
    }

    // The MAYA extras apply only to a light object, so an element that is purely ambient skips
    // them without warnings.
    if (light != nullptr) {
        xmlNodePtr maya = ColladaDom::FindTechnique(element, "MAYA");
        // A missing MAYA technique starts the loop at null, so it ends at once and Intensity is
        // not written.
        for (xmlNodePtr parameter = maya != nullptr ? maya->children : nullptr; parameter != nullptr;
             parameter = parameter->next) {
            if (parameter->type != XML_ELEMENT_NODE) continue;
            const FbxText name = NameOf(parameter);
            if (name == "intensity") {
                // The intensity is stored as a percentage-like value: 0.8 in the file becomes 80.
                light->Intensity.Set(ValueOf(parameter) * 100.0);
                BindPropertyAnimation(light->Intensity, Path(id, ColladaDom::GetAttribute(parameter, "sid")).c_str(),
                                      nullptr);
            } else {
                PostWarning(("Unsupported light parameter (MAYA technique): <" + std::string(name.GetChars())
                             + "> on light element \"" + id.GetChars() + "\"")
                                    .c_str());
            }
        }
    }
    return light;
}

} // namespace Tessarine::fbx
