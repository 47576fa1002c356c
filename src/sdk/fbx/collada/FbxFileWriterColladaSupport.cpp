// Smaller steps and helpers of the COLLADA writer: element ids, images, effect parameter values, the camera and
// light orientation pass, messages, texture channel names and the libxml2 text and element helpers.

#include "sdk/fbx/collada/FbxFileWriterCollada.h"

#include "sdk/fbx/collada/ColladaDom.h"
#include "sdk/fbx/collada/ColladaText.h"

#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/core/FbxMatrix4x4.h"
#include "sdk/fbx/core/FbxObjectProperty.h"
#include "sdk/fbx/core/FbxValueConvert.h"
#include "sdk/fbx/scene/FbxLight.h"
#include "sdk/fbx/scene/FbxNode.h"
#include "sdk/fbx/scene/FbxNodeAttribute.h"
#include "sdk/fbx/scene/FbxUserNotification.h"
#include "sdk/fbx/shading/FbxFileTexture.h"
#include "sdk/fbx/shading/FbxTexture.h"

#include <libxml/tree.h>

#include <cmath>
#include <cstring>
#include <string>

namespace Tessarine::fbx {

namespace {

const xmlChar* XmlText(const char* text) { return reinterpret_cast<const xmlChar*>(text); }

// The notification entry every message of the COLLADA writer is recorded under.
constexpr int32_t kColladaNotificationEntry = 7;

// Takes an unsigned char on purpose: with a signed char the bytes of a UTF-8 letter would be
// negative and fail the test against 0x80.
bool IsNameStart(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c >= 0x80; }
// Digits, '-' and '.' are allowed inside a name but not as its first character, which is why
// MakeIdText checks the first byte again.
bool IsNameChar(unsigned char c) { return IsNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.'; }

// The text as an XML id (an NCName): other ASCII bytes become '_', a text not starting with a letter or '_' gets a
// leading '_'. Bytes above 0x7F are kept (UTF-8 letters).
std::string MakeIdText(const char* text)
{
    // "3 box" first becomes "3_box" and then "_3_box", since a digit cannot lead. A null or empty
    // text becomes "_". The colon is replaced as well, because an NCName may not contain one.
    std::string id = text ? text : "";
    for (char& c : id) {
        if (!IsNameChar(static_cast<unsigned char>(c))) c = '_';
    }
    if (id.empty() || !IsNameStart(static_cast<unsigned char>(id[0]))) id.insert(id.begin(), '_');
    return id;
}

} // namespace

// ---- Element ids ----

FbxText FbxFileWriterCollada::ReserveId(const char* wanted)
{
    // Makes the id unique by counting up: a second "Cube" becomes "Cube_1" and a third "Cube_2".
    // If an object really named "Cube_1" came earlier, that number is passed over. Uniqueness is
    // checked after the clean-up, so "a b" and "a_b" do not collide.
    const std::string base = MakeIdText(wanted);
    std::string id = base;
    for (int n = 1; m_usedIds.count(id) != 0; ++n) id = base + "_" + std::to_string(n);
    m_usedIds.insert(id);
    return FbxText(id.c_str());
}

// Cleans a name the same way as an id but reserves nothing, so two elements may share a name. A
// null name gives "_", whereas a null object gives an empty text in the overload below.
FbxText FbxFileWriterCollada::NameText(const char* name) { return FbxText(MakeIdText(name).c_str()); }

FbxText FbxFileWriterCollada::NameText(const FbxObject* object)
{
    return object != nullptr ? NameText(object->GetName()) : FbxText();
}

const FbxText& FbxFileWriterCollada::ObjectId(const FbxObject* object)
{
    // The first call fixes the id and later calls return the same one, so references can be
    // written before the element they point to. The key is the object's address, so objects must
    // stay alive while the ids are in use.
    auto found = m_objectIds.find(object);
    if (found != m_objectIds.end()) return found->second;
    FbxText wanted;
    if (object != nullptr) {
        // An id stored on the object in its COLLADA_ID property is preferred over the name. It
        // still goes through ReserveId, so it is cleaned and may get a number if it is taken.
        const FbxObjectProperty colladaId = object->FindProperty("COLLADA_ID");
        if (colladaId.IsValid()) wanted = colladaId.GetText();
        if (wanted.IsEmpty()) wanted = object->GetNameText();
    }
    return m_objectIds.emplace(object, ReserveId(wanted.GetChars())).first->second;
}

const FbxText& FbxFileWriterCollada::DerivedId(const FbxObject* object, const char* suffix)
{
    // Remembered per object and suffix, with a null suffix counting as an empty one. For an object
    // with the id "Cube_1", "-Pivot" gives "Cube_1-Pivot". Since ReserveId may append a number,
    // users of such an id must call this again and not join the texts themselves.
    const std::pair<const FbxObject*, std::string> key(object, suffix ? suffix : "");
    auto found = m_derivedIds.find(key);
    if (found != m_derivedIds.end()) return found->second;
    const FbxText wanted = ObjectId(object) + (suffix ? suffix : "");
    return m_derivedIds.emplace(key, ReserveId(wanted.GetChars())).first->second;
}

// ---- Images and parameters ----

FbxText FbxFileWriterCollada::MakeFileUri(const char* path)
{
    FbxText cleaned(path ? path : "");
    cleaned.ReplaceFirstFrom("|", ":");
    std::string uri = "file://";
    const char* chars = cleaned.GetChars();
    static const char* const kHex = "0123456789ABCDEF";
    for (const char* p = chars; *p; ++p) {
        const auto c = static_cast<unsigned char>(*p);
        // The loop ends at the terminating zero, so strchr is not asked for it; it would find it.
        // Other bytes become '%' and two hex digits: a blank (0x20) turns into "%20", and a UTF-8
        // letter is encoded byte by byte. A '%' in the path becomes "%25", so paths must come in
        // unencoded.
        const bool plain = std::isalnum(c) || std::strchr("-._~/:!$&'()*+,;=@", c) != nullptr;
        if (plain) {
            uri += static_cast<char>(c);
        } else {
            uri += '%';
            uri += kHex[c >> 4];
            uri += kHex[c & 15];
        }
    }
    return FbxText(uri.c_str());
}

FbxText& FbxFileWriterCollada::WriteImageElement(FbxText& imageId, FbxTexture* texture)
{
    // The id is returned through the caller's text and by reference to that same text. It is empty
    // for a null texture.
    imageId = "";
    if (texture == nullptr) return imageId;
    imageId = DerivedId(texture, "-image");
    ColladaXmlNode* library = GetLibrary("library_images");
    // A texture used by several materials gets one image element: DerivedId returns the same id
    // again and the search finds the element made earlier. Two texture objects with the same file
    // still get an image each.
    if (ColladaDom::FindChildByAttribute(library, "id", imageId.GetChars()) != nullptr) return imageId;
    ColladaXmlNode* image = AddEmptyElement(library, "image");
    SetAttributeText(image, "id", imageId);
    SetAttributeText(image, "name", NameText(texture));
    const char* fileName = texture->Is(FbxFileTexture::StaticClassId())
                               ? static_cast<FbxFileTexture*>(texture)->GetFileName()
                               : "";
    AddTextElement(image, "init_from", MakeFileUri(fileName));
    return imageId;
}

void FbxFileWriterCollada::WriteEffectParameterValue(const FbxObjectProperty& property, ColladaXmlNode* parent)
{
    if (!property.IsValid() || parent == nullptr) return;
    // A connected file texture takes the place of the property's plain value. The first one found
    // is written as a surface and ends the method, so further textures and the value itself are
    // not written.
    for (int32_t i = 0; i < property.GetSrcObjectCount(); ++i) {
        FbxObject* source = property.GetSrcObject(i);
        if (source == nullptr || !source->Is(FbxFileTexture::StaticClassId())) continue;
        ColladaXmlNode* surface = AddEmptyElement(parent, "surface");
        SetAttributeText(surface, "type", "2D");
        FbxText imageId;
        WriteImageElement(imageId, static_cast<FbxTexture*>(source));
        AddTextElement(surface, "init_from", imageId);
        return;
    }
    switch (property.GetBasicType()) {
    case kFbxInt32Type: AddTextElement(parent, "int", ToText(property.GetInt())); break;
    case kFbxDouble3Type: {
        double values[3] = {0.0, 0.0, 0.0};
        property.GetDouble3(values);
        AddTextElement(parent, "float3", ToText(values, 3));
        break;
    }
    case kFbxFloatType: AddTextElement(parent, "float", static_cast<double>(property.GetFloat())); break;
    case kFbxDouble4x4Type: {
        FbxMatrix4x4 matrix;
        ReadMatrixProperty(property, matrix);
        AddTextElement(parent, "float4x4", matrix);
        break;
    }
    case kFbxTextType: AddTextElement(parent, "string", property.GetText()); break;
    default: break;
    }
}

bool FbxFileWriterCollada::ReadMatrixProperty(const FbxObjectProperty& property, FbxMatrix4x4& out)
{
    // The 16 values are taken row by row. If the property cannot be read as a matrix, the method
    // returns false and leaves the output matrix as it was.
    double values[16];
    if (!property.GetValue(values, kFbxDouble4x4Type)) return false;
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) out.SetElement(r, c, values[r * 4 + c]);
    }
    return true;
}

// ---- Orientation ----

void FbxFileWriterCollada::AdjustCameraAndLightOrientation(FbxNode* root)
{
    if (root == nullptr) return;
    // An explicit stack instead of recursion: deep hierarchies do not grow the call stack.
    std::vector<FbxNode*> pending{root};
    while (!pending.empty()) {
        FbxNode* node = pending.back();
        pending.pop_back();
        node->SetPivotState(0, 0);
        node->SetPivotState(1, 0);
        const FbxNodeAttribute* attribute = node->GetNodeAttribute();
        const int type = attribute != nullptr ? attribute->GetAttributeType() : -1;
        FbxVec4d post = node->PivotPostRotation(0);
        if (type == static_cast<int>(FbxAttributeType::Light)) {
            int32_t lightType = 0;
            static_cast<const FbxLight*>(attribute)->LightType.Get(lightType);
            // Light types other than 1 and 2 are left as they are.
            if (lightType == 1 || lightType == 2) {
                post.x += 90.0;
                node->AssignPivotPostRotation(0, post);
            }
        } else if (type == static_cast<int>(FbxAttributeType::Camera)) {
            post.y += 90.0;
            node->AssignPivotPostRotation(0, post);
        }
        // The children are pushed last to first, so the first child is popped next and nodes are
        // visited in scene order.
        for (int32_t i = node->GetChildCount() - 1; i >= 0; --i) pending.push_back(node->GetChild(i));
    }
}

// ---- Messages ----

void FbxFileWriterCollada::ReportError(const char* text)
{
    // Without a notification target the message is dropped. Reporting does not stop the write or
    // set a result; callers signal failure through their own return value.
    if (FbxUserNotification* target = GetManager().GetNotificationTarget()) {
        target->AddDetail(kColladaNotificationEntry, (FbxText("ERROR: ") + (text ? text : "")).GetChars());
    }
}

void FbxFileWriterCollada::ReportWarning(const char* text)
{
    if (FbxUserNotification* target = GetManager().GetNotificationTarget()) {
        target->AddDetail(kColladaNotificationEntry, (FbxText("Warning: ") + (text ? text : "")).GetChars());
    }
}

FbxText& FbxFileWriterCollada::GetChannelName(int channel, FbxText& out)
{
    static const char* const kNames[] = {"ambient", "diffuse", "emission", "reflective", "specular", "transparent"};
    // Channels 0 to 5 index the table, and any other number gives "INVALID", not an access outside
    // it.
    out = (channel >= 0 && channel < 6) ? kNames[channel] : "INVALID";
    return out;
}

// ---- Text and element helpers ----

void FbxFileWriterCollada::SetAttributeText(ColladaXmlNode* element, const char* name, const char* value)
{
    // A null element is ignored, so callers can chain these helpers without checking each
    // creation. xmlNewProp adds an attribute without looking for one of the same name, so a name
    // should be set once per element.
    if (element != nullptr) xmlNewProp(element, XmlText(name), XmlText(value ? value : ""));
}

void FbxFileWriterCollada::SetAttributeText(ColladaXmlNode* element, const char* name, const FbxText& value)
{
    SetAttributeText(element, name, value.GetChars());
}

ColladaXmlNode* FbxFileWriterCollada::AddTextElement(ColladaXmlNode* parent, const char* name, const char* value)
{
    if (parent == nullptr) return nullptr;
    // xmlNewTextChild escapes '&' and '<' in the content (xmlNewChild would take them as markup).
    return xmlNewTextChild(parent, nullptr, XmlText(name), XmlText(value ? value : ""));
}

ColladaXmlNode* FbxFileWriterCollada::AddTextElement(ColladaXmlNode* parent, const char* name, const FbxText& value)
{
    return AddTextElement(parent, name, value.GetChars());
}

ColladaXmlNode* FbxFileWriterCollada::AddTextElement(ColladaXmlNode* parent, const char* name, double value)
{
    return AddTextElement(parent, name, ToText(value));
}

ColladaXmlNode* FbxFileWriterCollada::AddTextElement(ColladaXmlNode* parent, const char* name,
                                                     const FbxMatrix4x4& value)
{
    return AddTextElement(parent, name, MatrixToText(value));
}

ColladaXmlNode* FbxFileWriterCollada::AddEmptyElement(ColladaXmlNode* parent, const char* name)
{
    if (parent == nullptr) return nullptr;
    // With no namespace given, libxml2 lets the new element take over its parent's namespace.
    return xmlNewChild(parent, nullptr, XmlText(name), nullptr);
}

FbxText FbxFileWriterCollada::ToText(int value) { return FbxText(std::to_string(value).c_str()); }

FbxText FbxFileWriterCollada::ToText(double value)
{
    std::string text;
    AppendDoubleText(text, value);
    return FbxText(text.c_str());
}

// Joins the numbers with single blanks, the list form COLLADA uses. A count of zero gives an empty
// text.
FbxText FbxFileWriterCollada::ToText(const double* values, int count)
{
    std::string text;
    for (int i = 0; i < count; ++i) {
        if (i > 0) text += ' ';
        AppendDoubleText(text, values[i]);
    }
    return FbxText(text.c_str());
}

FbxText FbxFileWriterCollada::MatrixToText(const FbxMatrix4x4& matrix)
{
    double values[16];
    for (int r = 0; r < 4; ++r) {
        // Written row by row without swapping, in the same layout ReadMatrixProperty reads, so a
        // matrix property keeps its order of values. The node matrix in WriteNodeTransform is
        // swapped there and does not go through here.
        for (int c = 0; c < 4; ++c) values[r * 4 + c] = matrix.ElementAt(r, c);
    }
    return ToText(values, 16);
}

void FbxFileWriterCollada::FreeElement(ColladaXmlNode*& element)
{
    // Frees the element with everything below it but does not unlink it, so it must not hang in a
    // tree any more. Clearing the caller's pointer makes a second call do nothing.
    if (element != nullptr) xmlFreeNode(element);
    element = nullptr;
}

} // namespace Tessarine::fbx
