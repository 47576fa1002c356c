/*
 * Moves view panels and their views between memory and the chunks of a scene file, copies them,
 * and answers for a view's display parameters. A root list creates a member for a matching chunk,
 * lets it read its own chunks and then takes it in; a panel hands its nested views to such a list.
 * A view starts from full defaults with its own camera, so reading and copying overwrite values
 * that are already there. A reader may return true although an error was recorded, so the file's
 * error has to be looked at as well. Fields are written in the order in which the readers expect
 * them.
 */
#include "sdk/c4dfile/ViewPanel.h"

#include "sdk/c4dfile/CameraObjectData.h"
#include "sdk/c4dfile/GeValue.h"
#include "sdk/c4dfile/Host.h"
#include "sdk/c4dfile/HyperFile.h"
#include "sdk/c4dfile/SceneElements.h"

#include <cmath>
#include <new>

namespace Tessarine::c4dfile
{

namespace
{

constexpr const char* kViewSource = "source\\c4d_file";

// The default viewpoint of a view's own camera: 45 degrees around, 20
// degrees down.
const GeVector kViewCameraPosition{600.0001, 300.0, -600.0};
// The angles are in radians: 45 degrees is 0.785 and 20 degrees is 0.349, negative for looking
// down.
const GeVector kViewCameraRotation{0.7853981633974483, -0.3490658503988659, 0.0};

enum class ViewDefaultKind { Int, Real, Vector };

// One row of a default table. An integer travels in x as a double, which holds any int32_t
// exactly, so the cast back in ApplyViewDefaultTable loses nothing. For integers and reals, y and
// z stay zero and are not looked at.
struct ViewDefault
{
    int32_t id;
    ViewDefaultKind kind;
    double x, y, z;
};

constexpr ViewDefault ViewInt(int32_t id, int32_t value)
{
    return {id, ViewDefaultKind::Int, double(value), 0.0, 0.0};
}
constexpr ViewDefault ViewReal(int32_t id, double value)
{
    return {id, ViewDefaultKind::Real, value, 0.0, 0.0};
}
constexpr ViewDefault ViewVector(int32_t id, double x, double y, double z)
{
    return {id, ViewDefaultKind::Vector, x, y, z};
}

// A view's own parameters in the order they are written; the filter flags
// 3001..3005 and 3007..3022 (without 3013) are filled in between by
// ApplyViewDefaults.
constexpr ViewDefault kViewDefaultsHead[] = {
    ViewInt(1019, 1),       ViewInt(1020, 0),       ViewInt(1021, 0),        ViewInt(1007, 1),
    ViewInt(1022, 1),       ViewReal(1023, 0.8),    ViewReal(1024, 0.9),     ViewReal(1028, 1.0),
    ViewInt(1029, 1),       ViewInt(1078, 1),       ViewInt(1038, 10),       ViewReal(1037, 0.0),
    ViewInt(1044, 0),       ViewInt(1045, 0),       ViewReal(1046, 1.0),     ViewReal(1047, 0.5),
    ViewReal(1048, 1.0),    ViewInt(1049, 1),       ViewInt(1050, 1),        ViewReal(1051, 0.0),
    ViewReal(1064, 0.75),   ViewInt(1081, 0),       ViewReal(1052, 100.0),   ViewInt(1053, 100),
    ViewInt(1054, 10),      ViewInt(1056, 1),       ViewInt(1058, 1),        ViewInt(1059, 0),
    ViewInt(1060, 0),       ViewInt(1061, 0),       ViewInt(1062, 1),        ViewInt(1079, 1),
    ViewInt(3026, 1),       ViewInt(3028, 1),       ViewInt(1065, 1),        ViewVector(1067, 0.0, 0.0, 0.0),
    ViewReal(1066, 0.10000000149011612), ViewInt(1068, 0), ViewInt(1070, 0), ViewInt(1071, 0),
    ViewInt(1072, 0),       ViewInt(1080, 1),       ViewReal(2003, 0.4),     ViewReal(2004, 1.0),
    ViewVector(2002, 0.8, 0.8, 0.8), ViewVector(2007, 1.0, 0.67, 0.1), ViewVector(2001, 0.2, 0.2, 0.2),
};

constexpr ViewDefault kViewDefaultsTail[] = {
    ViewInt(3023, 0),       ViewInt(3024, 0),       ViewInt(3025, 0),        ViewInt(3031, 1),
    ViewInt(3029, 1),       ViewInt(3032, 1),       ViewInt(6000, 1),        ViewInt(6021, 2),
    ViewInt(6025, 0),       ViewInt(6024, 4),       ViewVector(6022, 1.0, 0.0, 0.0),
    ViewVector(6023, 0.0, 1.0, 0.0), ViewInt(6041, 0), ViewInt(6031, 0),   ViewInt(6097, 0),
    ViewInt(6098, 1),       ViewInt(6091, 0),
};

// Sets each row through the setter of its kind, so that the container keeps an integer, a real or
// a vector under the id. The array reference lets N follow the length of the table.
template <size_t N>
void ApplyViewDefaultTable(GeContainer& data, const ViewDefault (&table)[N])
{
    for (const ViewDefault& entry : table) {
        switch (entry.kind) {
        case ViewDefaultKind::Int: data.SetInt32(entry.id, int32_t(entry.x)); break;
        case ViewDefaultKind::Real: data.SetFloat(entry.id, entry.x); break;
        case ViewDefaultKind::Vector: data.SetVector(entry.id, GeVector(entry.x, entry.y, entry.z)); break;
        }
    }
}

// Applies the head table, the flags and the tail table in that order; reordering the steps would
// change the order in which a fresh view's parameters are set. The steps leave 3006 and 3013
// unset, and 3027 is set between the two loops.
void ApplyViewDefaults(GeContainer& data)
{
    ApplyViewDefaultTable(data, kViewDefaultsHead);
    for (int32_t id = 3001; id <= 3005; ++id) data.SetInt32(id, 1);
    data.SetInt32(3027, 1);
    for (int32_t id = 3007; id <= 3022; ++id) {
        if (id != 3013) data.SetInt32(id, 1);
    }
    ApplyViewDefaultTable(data, kViewDefaultsTail);
}

// A new camera object with the library's camera data attached (its Init
// fills the camera defaults); null when memory runs out.
BaseObject* NewViewCamera()
{
    // Both allocations report failure as null rather than by an exception. A camera whose data
    // could not be made or attached is deleted, so the caller gets either a camera with its data
    // or null.
    auto* camera = new (std::nothrow) BaseObject(5103);
    if (camera == nullptr) return nullptr;
    auto* data = new (std::nothrow) CameraObjectData;
    if (data == nullptr || !camera->AttachNodeData(data)) {
        delete camera;
        return nullptr;
    }
    return camera;
}

// Looks at the first level only, so an id that goes on to a part of 1016 is treated like 1016 as a
// whole.
int32_t FirstLevelId(const ParameterId& id)
{
    return id.GetLevel(0).id;
}

// Shared by both root lists: a member of the list's own class reads its
// chunks; a failed one is deleted. With an error recorded the chunk counts
// as handled so that the first error stays the file's error.
template <typename Member, typename Complete, typename AfterRead>
bool ReadViewListMember(HyperFile* file, GeTempPublicList2D<PrivateChunk>& list, Complete complete,
                        AfterRead afterRead)
{
    // complete judges the new member before anything is read into it. Its refusal is reported as
    // lack of memory, just like a failed allocation.
    auto* member = new (std::nothrow) Member;
    if (member == nullptr || !complete(*member)) {
        delete member;
        file->SetError(C4D_FILE_OUT_OF_MEMORY);
        C4D_REPORT_FAILURE(kViewSource);
        return true;
    }
    // The member is not in the list yet, so it can simply be deleted. A return of false, with no
    // error recorded, tells the caller that the chunk was not handled.
    if (!member->ReadObject(file, false)) {
        delete member;
        return file->GetError() != 0;
    }
    // Runs only for a member that was read successfully, and before it joins the list.
    afterRead(*member);
    list.InsertLast(member);
    return true;
}

} // namespace

// ---------------------------------------------------------------- BaseDraw

BaseDraw::BaseDraw()
    : BaseList2D(kTypeBaseDraw)
{
    // A camera that cannot be made leaves m_camera null without failing the constructor, so code
    // that uses it has to check. ReadViewRecord and CopyTo refuse such a view, while
    // WriteViewRecord writes neutral values for it.
    m_camera = NewViewCamera();
    if (m_camera != nullptr) {
        m_camera->SetAbsPos(kViewCameraPosition);
        m_camera->SetAbsRot(kViewCameraRotation);
        m_camera->GetDataContainer().SetInt32(1123, 1);
    }
    ApplyViewDefaults(m_data);
}

BaseDraw::BaseDraw(WithoutCamera)
    : BaseList2D(kTypeBaseDraw)
{
    // The parameters get the same defaults as in the full constructor; m_camera keeps the null it
    // is given in the class.
    ApplyViewDefaults(m_data);
}

BaseDraw::~BaseDraw()
{
    // The view owns its camera through a plain pointer, so nothing else would delete it.
    delete m_camera;
    m_camera = nullptr;
}

bool BaseDraw::Read(HyperFile* file, int32_t chunkId, int32_t level)
{
    // The base class gets the first chance at a chunk, then the display settings, then the view
    // record; the first one to take it ends the search. A record that fails with an error still
    // returns true, so the caller does not mistake it for an unknown chunk.
    if (BaseList2D::Read(file, chunkId, level)) return true;
    if (file == nullptr) return false;
    if (m_displayPrefs.ReadRecord(file, chunkId, level)) return true;
    if (chunkId != kChunkViewRecord) return false;
    return ReadViewRecord(file, level) || file->GetError() != 0;
}

bool BaseDraw::ReadViewRecord(HyperFile* file, int32_t level)
{
    // The record is the camera's container and transform: a view without
    // a camera cannot take it, and keeping a view that lost them would
    // write a different view back.
    if (m_camera == nullptr) {
        file->SetError(C4D_FILE_OUT_OF_MEMORY);
        C4D_REPORT_FAILURE(kViewSource);
        return false;
    }
    GeString ignored;
    // The fields come in the order WriteViewRecord puts them, so even the unused string must be
    // read to reach the container. Values go into the camera as soon as they are read, and a
    // failure halfway leaves the earlier ones set.
    if (!file->ReadString(ignored)) return false;
    if (!file->ReadContainer(m_camera->GetDataContainer(), false)) return false;
    GeVector position;
    GeVector scale;
    GeVector rotation;
    if (!file->ReadVector(position)) return false;
    m_camera->SetAbsPos(position);
    if (!file->ReadVector(scale)) return false;
    m_camera->SetAbsScale(scale);
    if (!file->ReadVector(rotation)) return false;
    m_camera->SetAbsRot(rotation);
    // A level 0 record ends after the rotation. Level 1 adds the camera link, and level 2 a second
    // link that is read only to get past it.
    if (level >= 1 && !m_cameraLink.ReadRecord(*file)) return false;
    if (level >= 2) {
        GeAliasLink dropped;
        if (!dropped.ReadRecord(*file)) return false;
    }
    file->SkipToChunkEnd();
    return true;
}

void BaseDraw::WriteViewRecord(HyperFile* file)
{
    // Level 2 promises the reader both links, so the two link records below must be written as
    // long as this level stands. The empty string and the empty second link fill places whose
    // content ReadViewRecord drops.
    file->WriteChunkStart(kChunkViewRecord, kViewRecordLevel);
    file->WriteString(GeString());
    if (m_camera != nullptr) {
        file->WriteContainer(m_camera->GetDataContainer());
        file->WriteVector(m_camera->GetAbsPos());
        file->WriteVector(m_camera->GetAbsScale());
        file->WriteVector(m_camera->GetAbsRot());
    } else {
        // Only a view left without a camera by memory exhaustion gets here:
        // the record of an untouched camera place.
        file->WriteContainer(GeContainer());
        file->WriteVector(GeVector());
        // One is the neutral scale; zeros here would be read back as a camera shrunk to nothing.
        file->WriteVector(GeVector(1.0, 1.0, 1.0));
        file->WriteVector(GeVector());
    }
    m_cameraLink.WriteRecord(*file);
    GeAliasLink().WriteRecord(*file);
    file->WriteChunkEnd();
}

void BaseDraw::Write(HyperFile* file)
{
    if (file == nullptr) return;
    BaseList2D::Write(file);
    m_displayPrefs.WriteRecord(file);
    WriteViewRecord(file);
}

bool BaseDraw::CopyTo(PrivateChunk* destination, int32_t flags, TransArray* table)
{
    auto* view = dynamic_cast<BaseDraw*>(destination);
    // Settings and link are copied before the cameras are checked, so a false return can leave the
    // destination partly changed. Clone deletes its copy in that case.
    if (view == nullptr) return false;
    if (view == this) return true;
    view->m_displayPrefs.AssignValues(m_displayPrefs);
    m_cameraLink.CopyTo(view->m_cameraLink, table);
    // The camera always copies whole, whatever the view's flags say.
    if (m_camera == nullptr || view->m_camera == nullptr) return false;
    if (!m_camera->CopyWithTranslation(view->m_camera, 0, table)) return false;
    return BaseList2D::CopyTo(destination, flags, table);
}

BaseList2D* BaseDraw::Clone(int32_t flags, TransArray* table)
{
    // The new view brings a camera of its own for CopyTo to fill. If that camera could not be
    // made, CopyTo returns false and the clone is dropped.
    auto* clone = new (std::nothrow) BaseDraw;
    if (clone == nullptr) return nullptr;
    if (!CopyTo(clone, flags, table)) {
        delete clone;
        return nullptr;
    }
    return clone;
}

bool BaseDraw::GetDisplayParameter(const ParameterId& id, GeValue& out)
{
    // The first switch filters: the name is answered at once and ids without a case go to
    // GetParameter, so Refresh runs only for ids held in the display settings. An id added there
    // needs a case in the second switch too, or the default would answer it with p1105.
    const int32_t parameter = FirstLevelId(id);
    auto answer = [&](const GeValue& value) {
        out = value;
        return true;
    };
    switch (parameter) {
    case 1000:
    case 1001:
    case 1002:
    case 1005:
    case 1006:
    case 1007:
    case 1008:
    case 1009:
    case 1010:
    case 1011:
    case 1012:
    case 1013:
    case 1014:
    case 1015:
    case 1016:
    case 1022:
    case 1030:
    case 1033:
    case 1063:
    case 1069:
    case 1081:
    case 1100:
    case 1101:
    case 1105: break;
    case 1040: return answer(GeValue(m_name));
    default: return GetParameter(id, out);
    }
    const BaseDrawPref& p = m_displayPrefs.Refresh(*this);
    switch (parameter) {
    // 1000 and 1001 are kept inverted: a stored 0 answers 1, and any other stored value answers 0.
    // SetDisplayParameter inverts on the way in, so setting 5 stores 0, which answers as 1.
    case 1000: return answer(GeValue(int32_t(p.p1000 == 0 ? 1 : 0)));
    case 1001: return answer(GeValue(int32_t(p.p1001 == 0 ? 1 : 0)));
    case 1002: return answer(GeValue(p.p1002));
    case 1005: return answer(GeValue(p.p1005));
    case 1006: return answer(GeValue(p.p1006));
    case 1007: return answer(GeValue(p.p1007));
    case 1008: return answer(GeValue(p.p1008));
    case 1009: return answer(GeValue(p.p1009));
    case 1010: return answer(GeValue(p.p1010));
    case 1011: return answer(GeValue(p.p1011));
    case 1012: return answer(GeValue(p.p1012));
    case 1013: return answer(GeValue(p.p1013));
    case 1014: return answer(GeValue(p.p1014));
    case 1015: return answer(GeValue(p.p1015));
    case 1016: return answer(GeValue(p.p1016));
    case 1022: return answer(GeValue(p.p1022));
    case 1030: return answer(GeValue(p.p1030));
    case 1033: return answer(GeValue(p.p1033));
    case 1063: return answer(GeValue(p.p1063));
    case 1069: return answer(GeValue(p.p1069));
    case 1081: return answer(GeValue(p.p1081));
    case 1100: return answer(GeValue(p.p1100));
    case 1101: return answer(GeValue(p.p1101));
    default: return answer(GeValue(p.p1105));
    }
}

bool BaseDraw::SetDisplayParameter(const ParameterId& id, const GeValue& value)
{
    // Values go straight into the display settings, without a Refresh. Ids that have no case below
    // are stored in the view's container under their full id, deeper levels included.
    BaseDrawPref& p = m_displayPrefs;
    switch (FirstLevelId(id)) {
    case 1000: p.p1000 = value.GetInt32() == 0 ? 1 : 0; return true;
    case 1001: p.p1001 = value.GetInt32() == 0 ? 1 : 0; return true;
    case 1002: p.p1002 = value.GetInt32(); return true;
    case 1005: p.p1005 = value.GetInt32(); return true;
    case 1006: p.p1006 = value.GetInt32(); return true;
    case 1007: p.p1007 = value.GetInt32(); return true;
    case 1008: p.p1008 = value.GetInt32(); return true;
    case 1009: p.p1009 = value.GetInt32(); return true;
    case 1010: p.p1010 = value.GetInt32(); return true;
    case 1012: p.p1012 = value.GetFloat(); return true;
    case 1013: p.p1013 = value.GetFloat(); return true;
    case 1014: p.p1014 = value.GetFloat(); return true;
    case 1015: p.p1015 = value.GetFloat(); return true;
    case 1016: {
        // Kept at unit length: (3, 0, 4) has length 5 and is stored as (0.6, 0, 0.8). A zero
        // vector stays zero, which avoids dividing by zero.
        const GeVector& v = value.GetVector();
        const double length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
        p.p1016 = length > 0.0 ? GeVector(v.x / length, v.y / length, v.z / length) : GeVector();
        return true;
    }
    case 1033: p.p1033 = value.GetInt32(); return true;
    case 1069: p.p1069 = value.GetInt32() != 0 ? 1 : 0; return true;
    case 1081: p.p1081 = value.GetInt32(); return true;
    case 1100: p.p1100 = value.GetInt32(); return true;
    case 1101: p.p1101 = value.GetInt32(); return true;
    case 1105: p.p1105 = value.GetFloat(); return true;
    case 1040: m_name = value.GetString(); return true;
    // These ids are accepted without storing anything, so true does not mean that the value
    // changed.
    case 1022:
    case 1030:
    case 1063: return true;
    default: return m_data.SetParameterValue(id, value);
    }
}

// ---------------------------------------------------------------- ViewPanel

ViewPanel::ViewPanel()
    : BaseList2D(kTypeViewPanel)
{
}

ViewPanel::~ViewPanel()
{
    m_views.FreeAll();
}

bool ViewPanel::Read(HyperFile* file, int32_t chunkId, int32_t level)
{
    if (BaseList2D::Read(file, chunkId, level)) return true;
    if (file == nullptr) return false;
    // For the two chunks handled here the result is true even when reading breaks off; whether it
    // worked shows in the file's error.
    if (chunkId == kChunkViewPanelViews) {
        int32_t tag = 0;
        if (!file->ReadValueTag(tag)) return true;
        // An empty chunk has ended with that tag: nothing more of it to skip.
        if (tag == HF_TAG_CHUNK_END) return true;
        if (tag != HF_TAG_CHUNK_START) {
            file->SetError(C4D_FILE_BAD_DATA);
            return true;
        }
        int32_t id = 0;
        int32_t listLevel = 0;
        // The views chunk wraps another chunk, whose header is taken here because m_views.Read
        // expects its id and level as arguments.
        if (!file->ReadChunkHeader(id, listLevel)) return true;
        if (!m_views.Read(file, id, listLevel)) {
            if (file->GetError() != 0) return true;
            // A chunk the list does not know: past it, and on to the end.
            file->SkipToChunkEnd();
        }
        // The inner chunk is done with at this point, so this ends the views chunk around it.
        file->SkipToChunkEnd();
        return true;
    }
    // This id has the same number as kTypeViewPanel. Inside a panel it marks the settings, while
    // in RootViewPanel::Read it starts a new panel; only the nesting tells them apart.
    if (chunkId == kChunkViewPanelSettings) {
        if (level >= 0 && !file->ReadContainer(m_settings, true)) return true;
        file->SkipToChunkEnd();
        return true;
    }
    return false;
}

void ViewPanel::Write(HyperFile* file)
{
    if (file == nullptr) return;
    BaseList2D::Write(file);
    // A panel without views writes no views chunk at all, whereas the settings follow even when
    // they are empty.
    if (!m_views.IsEmpty()) {
        file->WriteChunkStart(kChunkViewPanelViews, 0);
        m_views.Write(file);
        file->WriteChunkEnd();
    }
    file->WriteChunkStart(kChunkViewPanelSettings, 0);
    file->WriteContainer(m_settings);
    file->WriteChunkEnd();
}

bool ViewPanel::CopyTo(PrivateChunk* destination, int32_t flags, TransArray* table)
{
    auto* panel = dynamic_cast<ViewPanel*>(destination);
    if (panel == nullptr) return false;
    if (panel == this) return true;
    // Views go first: if copying them fails, the settings and the base class data of the
    // destination have not been touched.
    if (!m_views.CopyWithTranslation(&panel->m_views, flags, table)) return false;
    m_settings.CopyTo(panel->m_settings, flags, table);
    return BaseList2D::CopyTo(destination, flags, table);
}

BaseList2D* ViewPanel::Clone(int32_t flags, TransArray* table)
{
    auto* clone = new (std::nothrow) ViewPanel;
    if (clone == nullptr) return nullptr;
    if (!CopyTo(clone, flags, table)) {
        delete clone;
        return nullptr;
    }
    return clone;
}

// ---------------------------------------------------------------- root lists

bool RootBaseDraw::Read(HyperFile* file, int32_t chunkId, int32_t level)
{
    if (file == nullptr) return false;
    if (chunkId == kChunkRootList) return ReadListChunk(file, chunkId, level) || file->GetError() != 0;
    // The number of this chunk is also kTypeBaseDraw. In the list it starts a new view, and inside
    // a view it is the view record.
    if (chunkId != kChunkViewRecord) return false;
    BaseDocument* document = file->GetDocument();
    // A view whose camera could not be made has nowhere to put its record.
    return ReadViewListMember<BaseDraw>(
        file, m_list, [](BaseDraw& view) { return view.GetCamera() != nullptr; },
        [document](BaseDraw& view) {
            // The view holds its camera by a plain pointer, outside the list, so the camera is
            // given the file's document here. The check before reading has already made sure that
            // the camera exists.
            if (document != nullptr) view.GetCamera()->SetDocument(document);
        });
}

bool RootViewPanel::Read(HyperFile* file, int32_t chunkId, int32_t level)
{
    if (file == nullptr) return false;
    if (chunkId == kChunkRootList) return ReadListChunk(file, chunkId, level) || file->GetError() != 0;
    if (chunkId != kTypeViewPanel) return false;
    return ReadViewListMember<ViewPanel>(
        file, m_list, [](ViewPanel&) { return true; }, [](ViewPanel&) {});
}

} // namespace Tessarine::c4dfile
