// LightWave surfaces: the SURF chunk with its texture blocks, shader
// plug-ins and node data, the channel texture query and the texture
// projections.

#include "core/math/Matrix44.h"
#include "core/system/StringUtils.h"
#include "resource/lightwave/LwoCursor.h"
#include "resource/lightwave/LwoObject.h"

#include <algorithm>
#include <cmath>

namespace Tessarine::TessarineResource {

namespace {

// ProjectTriangleUV divides by these to turn radians into texture units: kTwoPi makes a full turn
// 1, kPi makes latitude's half turn 1.
constexpr float kTwoPi = 6.2831855f;
constexpr float kPi = 3.14159265f;

// Maps a channel ID to its index in LwoSurface::m_textures. Any other ID gives -1, which has to be
// tested before it is used as an index, as AddTextureToChannel does.
int32_t ChannelOf(uint32_t id)
{
    switch (id) {
    case MakeLwoId('C', 'O', 'L', 'R'):
        return kLwoColour;
    case MakeLwoId('L', 'U', 'M', 'I'):
        return kLwoLuminosity;
    case MakeLwoId('D', 'I', 'F', 'F'):
        return kLwoDiffuse;
    case MakeLwoId('S', 'P', 'E', 'C'):
        return kLwoSpecular;
    case MakeLwoId('G', 'L', 'O', 'S'):
        return kLwoGlossiness;
    case MakeLwoId('R', 'E', 'F', 'L'):
        return kLwoReflection;
    case MakeLwoId('T', 'R', 'A', 'N'):
        return kLwoTransparency;
    case MakeLwoId('R', 'I', 'N', 'D'):
        return kLwoRefraction;
    case MakeLwoId('T', 'R', 'N', 'L'):
        return kLwoTranslucency;
    case MakeLwoId('B', 'U', 'M', 'P'):
        return kLwoBump;
    case MakeLwoId('N', 'R', 'M', 'L'):
        return kLwoNormal;
    default:
        return -1;
    }
}

// Inserted after every texture whose ordinal is not greater.
void AddTextureToChannel(LwoSurface& surface, std::unique_ptr<LwoTexture> texture)
{
    // The function owns the texture, so one with an unknown channel ID is destroyed on this return
    // and the surface stays as it was.
    const int32_t channel = ChannelOf(texture->m_channel);
    if (channel < 0) return;
    auto& list = surface.m_textures[channel];
    // The search has to finish before the move below, because the comparison dereferences texture.
    // With ordinals "a" and "c" in the list, a second "a" lands between them, so equal ordinals
    // keep their reading order.
    auto at = std::upper_bound(list.begin(), list.end(), texture,
                               [](const auto& a, const auto& b) { return a->m_ordinal < b->m_ordinal; });
    list.insert(at, std::move(texture));
}

// m_end is an absolute offset in the cursor's data, not a length, so it can be passed straight to
// Seek or used as the limit of a nested walk.
struct SubChunk {
    uint32_t m_id;
    uint64_t m_end;
};

// The next sub-chunk (ID4, U2 size) before the end, or false.
bool NextSubChunk(LwoCursor& c, uint64_t end, SubChunk& sub)
{
    // Six bytes hold the ID and the size. With the end at 40, position 34 still yields a header,
    // while position 35 stops the walk and leaves the remaining bytes unread.
    if (c.m_position + 6 > end) return false;
    sub.m_id = c.ID4();
    const uint64_t size = c.U2();
    // A size that overruns the parent is cut to the parent's end, so a nested m_end cannot pass
    // the enclosing one. It is also not below the position just after the header, which keeps the
    // later subtraction m_end - m_position from wrapping around.
    sub.m_end = std::min(c.m_position + size, end);
    return true;
}

// Fills the mapping from the TMAP sub-chunks up to the end. Values with no sub-chunk keep what the
// mapping already held.
void ReadMapping(LwoCursor& c, uint64_t end, LwoTextureMapping& mapping)
{
    SubChunk sub;
    while (NextSubChunk(c, end, sub)) {
        // Size, centre, rotation and falloff share one layout: three floats followed by a
        // variable-length envelope index. The floats must be read first, since the cursor only
        // moves forward through them.
        auto triple = [&](float* values, uint32_t& envelope) {
            for (int k = 0; k < 3; ++k) values[k] = c.F4();
            envelope = c.VX();
        };
        switch (sub.m_id) {
        case MakeLwoId('S', 'I', 'Z', 'E'):
            triple(mapping.m_size, mapping.m_sizeEnvelope);
            break;
        case MakeLwoId('C', 'N', 'T', 'R'):
            triple(mapping.m_centre, mapping.m_centreEnvelope);
            break;
        case MakeLwoId('R', 'O', 'T', 'A'):
            triple(mapping.m_rotation, mapping.m_rotationEnvelope);
            break;
        case MakeLwoId('F', 'A', 'L', 'L'):
            triple(mapping.m_falloff, mapping.m_falloffEnvelope);
            break;
        case MakeLwoId('O', 'R', 'E', 'F'):
            mapping.m_referenceObject = c.S0();
            break;
        case MakeLwoId('C', 'S', 'Y', 'S'):
            mapping.m_coordinateSystem = c.U2();
            break;
        default:
            break;
        }
        // Moves to the recorded end whatever the case above consumed, which is how unknown IDs and
        // unread trailing bytes are passed over.
        c.Seek(sub.m_end);
    }
}

// Expects the cursor just behind the block's type ID, which the caller has read and passes as
// type. It reads the header first, then the attributes up to the end. The caller decides from
// m_enabled and m_channel whether and where the texture is stored.
std::unique_ptr<LwoTexture> ReadTexture(LwoCursor& c, uint64_t end, uint32_t type)
{
    auto texture = std::make_unique<LwoTexture>();
    texture->m_type = type;
    // The header sub-chunk: its size, the ordinal, then its own sub-chunks.
    const uint64_t headerStart = c.m_position - 4;
    // headerStart is the offset of the type ID, so 6 covers that ID and the size field. With the
    // ID at 100 and a size of 20, the header ends at 126.
    const uint64_t headerEnd = std::min(headerStart + 6 + c.U2(), end);
    texture->m_ordinal = c.S0();
    SubChunk sub;
    while (NextSubChunk(c, headerEnd, sub)) {
        switch (sub.m_id) {
        case MakeLwoId('C', 'H', 'A', 'N'):
            texture->m_channel = c.ID4();
            break;
        case MakeLwoId('E', 'N', 'A', 'B'):
            texture->m_enabled = c.U2();
            break;
        case MakeLwoId('N', 'E', 'G', 'A'):
            texture->m_negative = c.U2();
            break;
        case MakeLwoId('O', 'P', 'A', 'C'):
            texture->m_opacityType = c.U2();
            texture->m_opacity = c.F4();
            texture->m_opacityEnvelope = c.VX();
            break;
        case MakeLwoId('A', 'X', 'I', 'S'):
            // The header's axis has its own field. The AXIS sub-chunk in the block body sets
            // m_axis, the one ProjectTriangleUV uses.
            texture->m_headerAxis = c.U2();
            break;
        default:
            break;
        }
        c.Seek(sub.m_end);
    }
    // The attribute walk must start behind the header even if the header walk stopped early on a
    // remainder of fewer than six bytes.
    c.Seek(headerEnd);

    // A gradient sets neither flag, so beyond its header only the TMAP mapping is taken from it.
    const bool image = type == MakeLwoId('I', 'M', 'A', 'P');
    const bool procedural = type == MakeLwoId('P', 'R', 'O', 'C');
    while (NextSubChunk(c, end, sub)) {
        // Taken before any case reads, while the position is still at the start of the payload.
        const uint64_t size = sub.m_end - c.m_position;
        if (sub.m_id == MakeLwoId('T', 'M', 'A', 'P')) {
            ReadMapping(c, sub.m_end, texture->m_mapping);
        } else if (image) {
            switch (sub.m_id) {
            case MakeLwoId('P', 'R', 'O', 'J'):
                texture->m_projection = c.U2();
                break;
            case MakeLwoId('A', 'X', 'I', 'S'):
                texture->m_axis = c.U2();
                break;
            case MakeLwoId('I', 'M', 'A', 'G'):
                // Holds a clip index, which GetChannelTexture later looks up through
                // LwoObject::FindClip.
                texture->m_clip = int32_t(c.VX());
                break;
            case MakeLwoId('V', 'M', 'A', 'P'):
                texture->m_uvMap = c.S0();
                break;
            case MakeLwoId('W', 'R', 'A', 'P'):
                texture->m_wrap[0] = c.U2();
                texture->m_wrap[1] = c.U2();
                break;
            case MakeLwoId('W', 'R', 'P', 'W'):
                texture->m_wrapAmount[0] = c.F4();
                texture->m_wrapEnvelope[0] = c.VX();
                break;
            case MakeLwoId('W', 'R', 'P', 'H'):
                texture->m_wrapAmount[1] = c.F4();
                texture->m_wrapEnvelope[1] = c.VX();
                break;
            case MakeLwoId('A', 'A', 'S', 'T'):
                texture->m_antialiasingFlags = c.U2();
                texture->m_antialiasing = c.F4();
                break;
            case MakeLwoId('P', 'I', 'X', 'B'):
                texture->m_pixelBlending = c.U2();
                break;
            case MakeLwoId('S', 'T', 'C', 'K'):
                texture->m_sticky = c.F4();
                texture->m_stickyEnvelope = c.VX();
                break;
            case MakeLwoId('T', 'A', 'M', 'P'):
                texture->m_amplitude = c.F4();
                texture->m_amplitudeEnvelope = c.VX();
                break;
            default:
                break;
            }
        } else if (procedural) {
            switch (sub.m_id) {
            case MakeLwoId('A', 'X', 'I', 'S'):
                texture->m_axis = c.U2();
                break;
            case MakeLwoId('V', 'A', 'L', 'U'):
                texture->m_values[0] = c.F4();
                // The number of values depends on the payload: 4 bytes give one, 8 give two and 12
                // give three. Values that are absent keep their defaults.
                if (size > 7) texture->m_values[1] = c.F4();
                if (size > 11) texture->m_values[2] = c.F4();
                break;
            case MakeLwoId('F', 'U', 'N', 'C'):
                texture->m_function = c.S0();
                // S0 is not told where the sub-chunk ends, so the name may reach or pass m_end.
                // The test avoids a reversed range; what follows the name is copied as raw bytes.
                if (c.m_position < sub.m_end)
                    texture->m_functionData.assign(c.m_data + c.m_position, c.m_data + sub.m_end);
                break;
            default:
                break;
            }
        }
        c.Seek(sub.m_end);
    }
    return texture;
}

// Expects the cursor on the ordinal, behind the header's ID and size. The header's sub-chunks and
// those following it are walked as one run, so ENAB and FUNC are found by the same loop.
LwoPlugin ReadShaderPlugin(LwoCursor& c, uint64_t end)
{
    LwoPlugin plugin;
    plugin.m_ordinal = c.S0();
    SubChunk sub;
    while (NextSubChunk(c, end, sub)) {
        if (sub.m_id == MakeLwoId('E', 'N', 'A', 'B')) {
            plugin.m_flags = c.U2();
        } else if (sub.m_id == MakeLwoId('F', 'U', 'N', 'C')) {
            plugin.m_name = c.S0();
            // Copies the bytes between the name and the end of the sub-chunk as uninterpreted
            // plug-in data, if there are any.
            if (c.m_position < sub.m_end) plugin.m_data.assign(c.m_data + c.m_position, c.m_data + sub.m_end);
        }
        c.Seek(sub.m_end);
    }
    return plugin;
}

// What is collected for one node. m_texture stays null until an IPIX arrives, and becomes null
// again once Connect has handed the texture to the surface.
struct NodeRecord {
    std::unique_ptr<LwoTexture> m_texture;
    std::string m_version;
    std::string m_secondName;
    std::string m_name;
};

// Walks the node data of one surface. Nested containers are flattened into m_records, with later
// sub-chunks applying to the newest record. When a connection to the normal input is read, the
// matching textures move to the surface's normal channel.
struct NodeReader {
    LwoCursor& c;
    LwoObject& m_object;
    LwoSurface& m_surface;
    std::vector<NodeRecord> m_records;
    // The order matches kIds in Read. Strings survive from one NCON to the next, so an entry is
    // valid only while its m_seen flag is set.
    std::string m_connection[4]; // INME, IINM, IINN, IONM
    bool m_seen[4] = {false, false, false, false};
    int m_depth = 0;

    // Borrowed pointer to the newest record's texture, or null when there is no record, no IPIX
    // yet, or the texture has already moved to the surface. Callers test it before each use.
    LwoTexture* Texture() { return m_records.empty() ? nullptr : m_records.back().m_texture.get(); }

    // Turns a CLIP nested in the image sub-chunk into a clip of the object and points the current
    // texture at it. Without a current texture the clip is skipped.
    void ReadEmbeddedClip(uint64_t end)
    {
        SubChunk sub;
        while (NextSubChunk(c, end, sub)) {
            if (sub.m_id == MakeLwoId('C', 'L', 'I', 'P') && Texture()) {
                auto clip = std::make_unique<LwoClip>();
                // The number comes from the count before the push: with 3 clips stored this one
                // becomes 10003, and the next embedded clip 10004.
                clip->m_index = uint32_t(m_object.m_clips.size()) + 10000;
                ReadClipBody(*clip, sub.m_end);
                // Must precede the push, since moving clip away leaves the local pointer null.
                Texture()->m_clip = int32_t(clip->m_index);
                m_object.m_clips.push_back(std::move(clip));
            }
            c.Seek(sub.m_end);
        }
    }

    // Acts on the connection just read. All four parts must be present, though only IINM and IINN
    // are compared: the first names the input, the second the node whose texture feeds it.
    void Connect()
    {
        // The ! binds tighter than ==, so the second half is true, and the method returns, when
        // CompareNoCase gives a nonzero result. A result of zero lets it go on.
        if (!(m_seen[0] && m_seen[1] && m_seen[2] && m_seen[3]) || !Core::CompareNoCase(m_connection[1], "Normal") == 0)
            return;
        for (NodeRecord& record : m_records) {
            // Records must have been read before the connection that names them. A record whose
            // texture was already moved is passed over, so a repeated connection does not add it
            // twice.
            if (record.m_name != m_connection[2] || !record.m_texture) continue;
            // The channel has to be set before the call, because AddTextureToChannel picks the
            // list from it.
            record.m_texture->m_channel = MakeLwoId('N', 'R', 'M', 'L');
            AddTextureToChannel(m_surface, std::move(record.m_texture));
        }
    }

    void Read(uint64_t end)
    {
        if (++m_depth > 32) return; // nesting deeper than any file has
        SubChunk sub;
        while (NextSubChunk(c, end, sub)) {
            // Fetched again on each pass, because a VRSN here or in a nested Read grows m_records
            // and may move its elements in memory.
            NodeRecord* record = m_records.empty() ? nullptr : &m_records.back();
            switch (sub.m_id) {
            case MakeLwoId('N', 'N', 'D', 'S'):
            case MakeLwoId('N', 'T', 'A', 'G'):
            case MakeLwoId('N', 'D', 'T', 'A'):
                // These are pure containers. Their contents go into the same m_records, so a
                // record begun inside one remains current after it closes.
                Read(sub.m_end);
                break;
            case MakeLwoId('V', 'R', 'S', 'N'):
                // VRSN opens a new record. Names and textures that come before the first VRSN have
                // nowhere to go and are ignored.
                m_records.emplace_back();
                m_records.back().m_version = c.S0();
                break;
            case MakeLwoId('N', 'R', 'N', 'M'):
                if (record) record->m_secondName = c.S0();
                break;
            case MakeLwoId('N', 'N', 'M', 'E'):
                if (record) record->m_name = c.S0();
                break;
            case MakeLwoId('I', 'P', 'I', 'X'):
                if (record) {
                    // Replaces any texture the record already had. The type is set to IMAP because
                    // GetChannelTexture and ProjectTriangleUV test for it.
                    record->m_texture = std::make_unique<LwoTexture>();
                    record->m_texture->m_type = MakeLwoId('I', 'M', 'A', 'P');
                }
                break;
            case MakeLwoId('I', 'I', 'M', 'G'):
                ReadEmbeddedClip(sub.m_end);
                break;
            case MakeLwoId('I', 'M', 'A', 'P'):
                if (Texture()) Texture()->m_projection = c.U4();
                break;
            case MakeLwoId('P', 'R', 'O', 'J'):
                if (Texture()) Texture()->m_projection = c.U2();
                break;
            case MakeLwoId('I', 'A', 'X', 'S'):
                if (Texture()) Texture()->m_axis = c.U2();
                break;
            case MakeLwoId('I', 'U', 'V', 'I'):
                if (Texture()) Texture()->m_uvMap = c.S0();
                break;
            case MakeLwoId('N', 'C', 'O', 'N'): {
                // Clearing the flags keeps a part that is missing from this connection from being
                // satisfied by the string of an earlier one.
                for (int i = 0; i < 4; ++i) m_seen[i] = false;
                SubChunk part;
                while (NextSubChunk(c, sub.m_end, part)) {
                    static constexpr uint32_t kIds[4] = {MakeLwoId('I', 'N', 'M', 'E'), MakeLwoId('I', 'I', 'N', 'M'),
                                                         MakeLwoId('I', 'I', 'N', 'N'), MakeLwoId('I', 'O', 'N', 'M')};
                    for (int i = 0; i < 4; ++i)
                        if (part.m_id == kIds[i]) {
                            m_connection[i] = c.S0();
                            m_seen[i] = true;
                        }
                    c.Seek(part.m_end);
                }
                // Runs after the whole NCON has been walked, so its parts may come in any order.
                Connect();
                break;
            }
            default:
                break;
            }
            c.Seek(sub.m_end);
        }
        --m_depth;
    }
};

void ReadParameter(LwoCursor& c, LwoParameter& parameter)
{
    parameter.m_value = c.F4();
    parameter.m_envelope = c.VX();
}

} // namespace

// The starting point for ReadSurface: a surface holding just the defaults of LwoSurface.
std::unique_ptr<LwoSurface> CreateDefaultSurface() { return std::make_unique<LwoSurface>(); }

// Reads one surface from the given byte range, size being counted from start. The two names come
// first, then sub-chunks in any order; absent ones leave the defaults in place. It moves the
// cursor obtained from GetLwoCursor and does not restore its position, so a caller that needs the
// old place must save it.
std::unique_ptr<LwoSurface> ReadSurface(LwoObject& object, uint64_t start, uint64_t size)
{
    LwoCursor& c = GetLwoCursor();
    c.Seek(start);
    // Cutting the range to the data size bounds all the nested walks as well, since each sub-chunk
    // end is limited by its parent's.
    const uint64_t end = std::min(start + size, c.m_size);
    std::unique_ptr<LwoSurface> surface = CreateDefaultSurface();
    surface->m_name = c.S0();
    surface->m_source = c.S0();
    SubChunk sub;
    while (NextSubChunk(c, end, sub)) {
        const uint64_t subSize = sub.m_end - c.m_position;
        LwoSurface& s = *surface;
        switch (sub.m_id) {
        case MakeLwoId('C', 'O', 'L', 'R'):
            for (float& value : s.m_colour) value = c.F4();
            s.m_colourEnvelope = c.VX();
            break;
        case MakeLwoId('L', 'U', 'M', 'I'):
            ReadParameter(c, s.m_luminosity);
            break;
        case MakeLwoId('D', 'I', 'F', 'F'):
            ReadParameter(c, s.m_diffuse);
            break;
        case MakeLwoId('S', 'P', 'E', 'C'):
            ReadParameter(c, s.m_specularity);
            break;
        case MakeLwoId('G', 'L', 'O', 'S'):
            ReadParameter(c, s.m_glossiness);
            break;
        case MakeLwoId('R', 'E', 'F', 'L'):
            ReadParameter(c, s.m_reflection);
            break;
        case MakeLwoId('T', 'R', 'A', 'N'):
            ReadParameter(c, s.m_transparency);
            break;
        case MakeLwoId('R', 'I', 'N', 'D'):
            ReadParameter(c, s.m_refraction);
            break;
        case MakeLwoId('T', 'R', 'N', 'L'):
            ReadParameter(c, s.m_translucency);
            break;
        case MakeLwoId('B', 'U', 'M', 'P'):
            ReadParameter(c, s.m_bump);
            break;
        case MakeLwoId('C', 'L', 'R', 'H'):
            ReadParameter(c, s.m_colourHighlights);
            break;
        case MakeLwoId('C', 'L', 'R', 'F'):
            ReadParameter(c, s.m_colourFilter);
            break;
        case MakeLwoId('A', 'D', 'T', 'R'):
            ReadParameter(c, s.m_additive);
            break;
        case MakeLwoId('S', 'H', 'R', 'P'):
            ReadParameter(c, s.m_sharpness);
            break;
        case MakeLwoId('G', 'V', 'A', 'L'):
            ReadParameter(c, s.m_glow);
            break;
        case MakeLwoId('R', 'F', 'O', 'P'):
            s.m_reflectionOptions = c.U2();
            break;
        case MakeLwoId('T', 'R', 'O', 'P'):
            s.m_transparencyOptions = c.U2();
            break;
        case MakeLwoId('S', 'I', 'D', 'E'):
            s.m_sidedness = c.U2();
            break;
        case MakeLwoId('R', 'I', 'M', 'G'):
            s.m_reflectionImage = c.VX();
            break;
        case MakeLwoId('T', 'I', 'M', 'G'):
            s.m_transparencyImage = c.VX();
            break;
        case MakeLwoId('R', 'S', 'A', 'N'):
            s.m_reflectionSeam = c.F4();
            break;
        case MakeLwoId('S', 'M', 'A', 'N'):
            s.m_smoothingAngle = c.F4();
            break;
        case MakeLwoId('A', 'V', 'A', 'L'):
            // Also written by ALPH, so if both occur the later one decides the value.
            s.m_alphaValue = c.F4();
            break;
        case MakeLwoId('A', 'L', 'P', 'H'):
            s.m_alphaMode = c.U2();
            s.m_alphaValue = c.F4();
            break;
        case MakeLwoId('L', 'I', 'N', 'E'):
            // The presence of the sub-chunk is enough to turn lines on, even with an empty
            // payload.
            s.m_line = true;
            // The fields are optional from the back: 2 bytes hold the flags, 6 add the size, and 8
            // leave room for the shortest envelope index.
            if (subSize > 1) s.m_lineFlags = c.U2();
            if (subSize > 5) s.m_lineSize = c.F4();
            if (subSize > 7) s.m_lineEnvelope = c.VX();
            break;
        case MakeLwoId('V', 'C', 'O', 'L'):
            s.m_colourMapIntensity = c.F4();
            s.m_colourMapEnvelope = c.VX();
            s.m_colourMapType = c.ID4();
            s.m_colourMap = c.S0();
            break;
        case MakeLwoId('N', 'O', 'R', 'M'):
            s.m_normalMap = c.S0();
            break;
        case MakeLwoId('N', 'O', 'D', 'S'): {
            // The reader lives for this one sub-chunk. Textures that no connection claimed are
            // destroyed with it and do not reach the surface.
            NodeReader nodes{c, object, s, {}, {}};
            nodes.Read(sub.m_end);
            break;
        }
        case MakeLwoId('B', 'L', 'O', 'K'): {
            // The type ID opens the block's header sub-chunk and selects the reader. Blocks of
            // other types are passed over by the Seek after the switch.
            const uint32_t type = c.ID4();
            if (type == MakeLwoId('I', 'M', 'A', 'P') || type == MakeLwoId('P', 'R', 'O', 'C')
                || type == MakeLwoId('G', 'R', 'A', 'D')) {
                std::unique_ptr<LwoTexture> texture = ReadTexture(c, sub.m_end, type);
                // A disabled texture is dropped here, so the channel lists hold just the enabled
                // ones.
                if (texture->m_enabled) AddTextureToChannel(s, std::move(texture));
            } else if (type == MakeLwoId('S', 'H', 'D', 'R')) {
                // The net effect is two bytes forward. With the type ID at 200 the cursor stands
                // at 204, goes back to 200, then on to 206, where the ordinal begins.
                c.Seek(c.m_position - 4);
                c.Skip(6); // the header sub-chunk's ID and size
                LwoPlugin plugin = ReadShaderPlugin(c, sub.m_end);
                // Same ordering as for textures: shaders sort by ordinal, and equal ordinals stay
                // in reading order. The flags are not tested, so a shader is stored whatever its
                // ENAB value.
                auto at = std::upper_bound(
                        s.m_shaders.begin(), s.m_shaders.end(), plugin,
                        [](const LwoPlugin& a, const LwoPlugin& b) { return a.m_ordinal < b.m_ordinal; });
                s.m_shaders.insert(at, std::move(plugin));
            }
            break;
        }
        default:
            break;
        }
        c.Seek(sub.m_end);
    }
    return surface;
}

// Picks one texture to stand for a channel. The result is borrowed from the surface and must not
// outlive it or its place in the list. A null surface, a channel outside 0 to 4 or an empty list
// gives null.
const LwoTexture* GetChannelTexture(const LwoObject& object, const LwoSurface* surface, int32_t channel)
{
    // The caller's channel numbers differ from the indices of m_textures; this table translates
    // them. Channel 1, for instance, means bump.
    static constexpr int32_t kChannels[5] = {kLwoColour, kLwoBump, kLwoDiffuse, kLwoLuminosity, kLwoTransparency};
    if (!surface || channel < 0 || channel > 4) return nullptr;
    const auto& list = surface->m_textures[kChannels[channel]];
    if (list.empty()) return nullptr;
    // The lists are sorted by ordinal, so this finds the lowest image texture whose clip exists in
    // the object.
    for (const auto& texture : list)
        if (texture->m_type == MakeLwoId('I', 'M', 'A', 'P') && object.FindClip(texture->m_clip)) return texture.get();
    // With no usable image the last texture is returned, which may be procedural, a gradient or an
    // image without a clip. Callers have to check m_type.
    return list.back().get();
}

// Gives the direction from the origin as two angles in radians, with y as the pole axis. Longitude
// is 0 along +z and lies from -pi/2 up to, but not including, 3*pi/2; latitude lies between -pi/2
// and pi/2.
void SphericalAngles(float x, float y, float z, float& longitude, float& latitude)
{
    // The atan of a quotient cannot tell opposite directions apart, so the sign of z selects the
    // half. For x = 1, z = 1 the result is -pi/4; for x = -1, z = -1 it is 3*pi/4. A z of zero is
    // handled apart to avoid the division.
    if (z < 0.0f) longitude = kPi - std::atan(x / z);
    else if (z > 0.0f) longitude = -std::atan(x / z);
    else if (x > 0.0f) longitude = -kPi / 2;
    else if (x < 0.0f) longitude = kPi / 2;
    else longitude = 0.0f;
    // Distance from the pole axis. At zero the point lies on that axis, and the sign of y alone
    // selects a pole, or 0 at the origin.
    const float root = std::sqrt(x * x + z * z);
    if (root != 0.0f) latitude = std::atan(y / root);
    else latitude = y > 0.0f ? kPi / 2 : y < 0.0f ? -kPi / 2 : 0.0f;
}

// Computes texture coordinates for a whole triangle rather than per point, because the seam
// corrections and the cubic face choice need all three corners.
void ProjectTriangleUV(const LwoTexture& texture, const float p0[3], const float p1[3], const float p2[3], float uv0[2],
                       float uv1[2], float uv2[2])
{
    // On this return the output arrays are left untouched, so the caller should give them values
    // beforehand.
    if (texture.m_type != MakeLwoId('I', 'M', 'A', 'P') || texture.m_projection > 4) return;
    const float* points[3] = {p0, p1, p2};
    float* uvs[3] = {uv0, uv1, uv2};
    const float* centre = texture.m_mapping.m_centre;
    // The projections that scale by size divide by its components, so those must be nonzero for
    // finite coordinates.
    const float* s = texture.m_mapping.m_size;
    float d[3][3];
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 3; ++k) d[i][k] = points[i][k] - centre[k];
    const uint32_t axis = texture.m_axis;

    switch (texture.m_projection) {
    case 0:
        // Planar: the two coordinates across the axis are scaled by the size and centred on 0.5.
        // Along Z with size 2, an offset of x = 1, y = -1 gives u = 1, w = 1 and a stored V of 0.
        // An axis other than 0 or 1 is treated as Z.
        for (int i = 0; i < 3; ++i) {
            const float* v = d[i];
            float u, w;
            if (axis == 0) {
                u = v[2] / s[2] + 0.5f;
                w = 0.5f - v[1] / s[1];
            } else if (axis == 1) {
                u = v[0] / s[0] + 0.5f;
                w = 0.5f - v[2] / s[2];
            } else {
                u = v[0] / s[0] + 0.5f;
                w = 0.5f - v[1] / s[1];
            }
            uvs[i][0] = u;
            uvs[i][1] = 1.0f - w;
        }
        break;
    case 1: {
        // Cylindrical: U is the angle around the axis in turns, from -0.5 to 0.5, and V is the
        // scaled position along it. The raw turns are kept in u until the seam has been dealt
        // with.
        float u[3];
        for (int i = 0; i < 3; ++i) {
            const float* v = d[i];
            float a;
            if (axis == 0) {
                a = std::atan2(v[2], -v[1]);
                uvs[i][1] = 0.5f - v[0] / s[0];
            } else if (axis == 1) {
                a = std::atan2(-v[0], v[2]);
                uvs[i][1] = 0.5f - v[1] / s[1];
            } else {
                a = std::atan2(-v[0], -v[1]);
                uvs[i][1] = 0.5f - v[2] / s[2];
            }
            u[i] = a / kTwoPi;
        }
        // Looks for a triangle lying wholly in the half where the angle jumps from 0.5 to -0.5. A
        // value of exactly 0 does not rule that out, but at least one must be nonzero.
        bool seam = false, allFar = true;
        for (float value : u) {
            allFar = allFar && (value == 0.0f || std::fabs(value) > 0.25f);
            seam = seam || value != 0.0f;
        }
        for (int i = 0; i < 3; ++i) {
            // Lifts the negative side by a turn: 0.45, -0.45, -0.4 becomes 0.45, 0.55, 0.6. With
            // 0.1, -0.1, -0.05 nothing changes, as the triangle merely crosses zero. The wrap
            // amount is applied afterwards because the test above counts in turns.
            if (allFar && seam && u[i] < 0.0f) u[i] += 1.0f;
            uvs[i][0] = u[i] * texture.m_wrapAmount[0];
        }
        break;
    }
    case 2: {
        float u[3], v[3];
        for (int i = 0; i < 3; ++i) {
            const float* p = d[i];
            float longitude, latitude;
            // The second argument is the pole, so the components are permuted to put the chosen
            // axis there.
            if (axis == 0) SphericalAngles(p[2], p[0], -p[1], longitude, latitude);
            else if (axis == 1) SphericalAngles(-p[0], p[1], p[2], longitude, latitude);
            else SphericalAngles(-p[0], p[2], -p[1], longitude, latitude);
            u[i] = 1.0f - longitude / kTwoPi;
            v[i] = 0.5f - latitude / kPi;
            // A wrap amount other than 1 first drops the whole part, then scales what remains.
            if (texture.m_wrapAmount[0] != 1.0f) u[i] = (u[i] - std::trunc(u[i])) * texture.m_wrapAmount[0];
            if (texture.m_wrapAmount[1] != 1.0f) v[i] = (v[i] - std::trunc(v[i])) * texture.m_wrapAmount[1];
        }
        // The three differences add up to twice the spread, so the test fires when the corners are
        // more than 0.5 apart. For 1.2, 0.3, 0.35 the sum is 1.8, and dropping whole parts gives
        // 0.2, 0.3, 0.35.
        auto unwrap = [](float* t) {
            if (std::fabs(t[2] - t[0]) + std::fabs(t[0] - t[1]) + std::fabs(t[2] - t[1]) > 1.0f)
                for (int i = 0; i < 3; ++i) t[i] -= std::trunc(t[i]);
        };
        unwrap(u);
        unwrap(v);
        for (int i = 0; i < 3; ++i) {
            uvs[i][0] = u[i];
            // V is stored negated: at latitude 0 with a wrap amount of 1, v is 0.5 and -0.5 is
            // written.
            uvs[i][1] = -v[i];
        }
        break;
    }
    case 3: {
        // Cubic: the face normal, from the cross product of two edges, selects one plane for all
        // three corners, so a triangle is not split between faces.
        const float a[3] = {p1[0] - p0[0], p1[1] - p0[1], p1[2] - p0[2]};
        const float b[3] = {p2[0] - p0[0], p2[1] - p0[1], p2[2] - p0[2]};
        float n[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
        float length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        // A degenerate triangle has a zero normal. Dividing by 1 keeps it zero, and the choice
        // below then falls to the last branch.
        if (length == 0.0f) length = 1.0f;
        for (float& component : n) component /= length;
        // Pitch about X, heading about Y, bank about Z, for a row vector.
        const float* hpb = texture.m_mapping.m_rotation;
        Core::Matrix44 rotation;
        rotation.SetRotationXYZ(hpb[1], hpb[0], hpb[2]);
        float r[3];
        // The rotation affects just the choice of plane; the offsets in d are used unrotated.
        for (int k = 0; k < 3; ++k) r[k] = n[0] * rotation.m[0][k] + n[1] * rotation.m[1][k] + n[2] * rotation.m[2][k];
        const float ax = std::fabs(r[0]), ay = std::fabs(r[1]), az = std::fabs(r[2]);
        for (int i = 0; i < 3; ++i) {
            const float* v = d[i];
            // Both comparisons are strict, so ties go to the last branch. For r = (0.7, 0.7, 0.1)
            // the XY plane is used, although z is the smallest component.
            if (ax > ay && ax > az) {
                uvs[i][0] = v[2] / s[2] + 0.5f;
                uvs[i][1] = v[1] / s[1] + 0.5f;
            } else if (ax < ay && ay > az) {
                uvs[i][0] = v[2] / s[2] + 0.5f;
                uvs[i][1] = 0.5f - v[0] / s[0];
            } else {
                uvs[i][0] = v[0] / s[0] + 0.5f;
                uvs[i][1] = v[1] / s[1] + 0.5f;
            }
        }
        break;
    }
    case 4:
        // Takes x and y from the original points, not from d, so the mapping's centre and size
        // have no effect here.
        for (int i = 0; i < 3; ++i) {
            uvs[i][0] = points[i][0];
            uvs[i][1] = points[i][1];
        }
        break;
    default:
        break;
    }
}

} // namespace Tessarine::TessarineResource
