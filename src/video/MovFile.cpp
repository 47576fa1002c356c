/*
 * Reads QuickTime and MPEG-4 movies far enough to find and load their video frames. Open walks the
 * top-level atoms on disk, loads the movie atom whole, and has AtomParser turn it into per-track
 * tables; after that the atom's bytes are no longer needed. The getters and ReadFrame answer from
 * the first video track's tables, and quicktime_set_video_position turns a frame number into a
 * file offset. m_position and the stream's own position move together, so code that seeks must
 * update both. A failed Open leaves the object closed and empty.
 */
#include "video/MovFile.h"

#include "core/system/FileStream.h"
#include "core/system/LogMessage.h"
#include "video/MovieFileFormats.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace Tessarine::TessarineVideo {

namespace {

const char* const MovFileLogSource = "MovFile";

// The largest movie atom read into memory; its tables scale with the length
// of the movie (a size and a few more bytes per frame).
constexpr uint64_t MaxMovieAtomSize = 256ull << 20;

// Packs the text in file order, so it compares equal to BigEndian32 of the same four bytes: "moov"
// is 0x6D6F6F76. Being constexpr, it can serve as a case label.
constexpr uint32_t FourCC(const char (&text)[5])
{
    return uint32_t(uint8_t(text[0])) << 24 | uint32_t(uint8_t(text[1])) << 16 | uint32_t(uint8_t(text[2])) << 8 |
           uint32_t(uint8_t(text[3]));
}

// Built from single bytes, so neither the machine's byte order nor the alignment of p matters. The
// casts come before the shifts to keep a high first byte out of a sign bit.
uint32_t BigEndian32(const uint8_t* p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

uint64_t BigEndian64(const uint8_t* p)
{
    return uint64_t(BigEndian32(p)) << 32 | BigEndian32(p + 4);
}

bool IsLetter(uint8_t c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// One atom: its type, where its contents begin and where it ends.
struct Atom {
    uint32_t type = 0;
    // Offsets count from wherever the caller's do: the start of the file in ReadTopLevel, the
    // start of the movie atom's contents in AtomParser.
    uint64_t start = 0;
    uint64_t contentStart = 0;
    uint64_t end = 0;
    uint64_t next = 0; // where the following atom's header is
};

// Decodes the atom header at start from the bytes there (available of them,
// at most 16 needed) within a container ending at limit. A "wide" header is
// passed over by the caller. False when no whole header is there.
bool DecodeAtomHeader(const uint8_t* bytes, uint64_t available, uint64_t start, uint64_t limit, Atom& atom)
{
    if (available < 8) return false;
    // The size covers the header itself.
    uint64_t size = BigEndian32(bytes);
    atom.type = BigEndian32(bytes + 4);
    atom.start = start;
    uint64_t headerSize = 8;
    // A size of 1 means that the real size follows the type as a 64-bit value, which makes the
    // header 16 bytes long.
    if (size == 1) {
        if (available < 16) return false;
        size = BigEndian64(bytes + 8);
        // A large size that is negative when signed, or smaller than a plain header, is taken as
        // 8. The atom then has no contents and the walk goes on eight bytes later.
        if ((size >> 63) != 0 || size < 8) size = 8;
        headerSize = 16;
    }
    // A child never reaches past its container.
    atom.end = start + std::min(size, limit - start);
    // Held at end, so an atom shorter than its header has empty contents and not a negative
    // length.
    atom.contentStart = std::min(start + headerSize, atom.end);
    // A size of 0 would leave next at start and the walk would never end; stepping one byte on
    // makes each step advance.
    atom.next = size == 0 ? start + 1 : atom.end;
    return true;
}

// Reads big-endian values from a bounded range; past its end it yields zeros.
class Cursor {
public:
    Cursor(const uint8_t* data, uint64_t position, uint64_t end) : m_data(data), m_position(position), m_end(end) {}

    uint64_t Position() const { return m_position; }
    // Tested before subtracting, as the unsigned difference would wrap for a position past the
    // end.
    uint64_t Remaining() const { return m_position < m_end ? m_end - m_position : 0; }

    void Skip(uint64_t count) { m_position += std::min(count, Remaining()); }
    // Copies what is left and fills the rest with zeros, so the typed readers need no checks of
    // their own. U32 with only the bytes 12 34 (hex) left returns 0x12340000, and the position
    // stops at the end.
    void Bytes(void* out, uint64_t count)
    {
        const uint64_t n = std::min(count, Remaining());
        std::memcpy(out, m_data + m_position, n);
        std::memset(static_cast<uint8_t*>(out) + n, 0, count - n);
        m_position += n;
    }
    uint8_t U8()
    {
        uint8_t v = 0;
        Bytes(&v, 1);
        return v;
    }
    uint16_t U16()
    {
        uint8_t b[2];
        Bytes(b, 2);
        return uint16_t(b[0] << 8 | b[1]);
    }
    uint32_t U32()
    {
        uint8_t b[4];
        Bytes(b, 4);
        return BigEndian32(b);
    }
    uint64_t U64()
    {
        uint8_t b[8];
        Bytes(b, 8);
        return BigEndian64(b);
    }
    // Signed 16.16: 0x00018000 is 1.5 and 0xFFFF0000 is -1.
    float Fixed16() { return float(int32_t(U32())) / 65536.0f; }
    // Unsigned, for values from 32768 up: a rate of 44100 is stored as 0xAC440000, which would
    // come out negative in Fixed16.
    float UFixed16() { return float(U32()) / 65536.0f; }
    // Signed 8.8: 0x0100 is 1 and 0xFF80 is -0.5.
    float Fixed8() { return float(int16_t(U16())) / 256.0f; }

private:
    const uint8_t* m_data;
    uint64_t m_position;
    uint64_t m_end;
};

} // namespace

// Reads the movie atom, held in memory, into the file's tables.
class MovFile::AtomParser {
public:
    // Keeps only the pointer, so data must stay allocated while ReadMovie runs; whatever is kept
    // is copied into the file's tables.
    AtomParser(MovFile& file, const uint8_t* data) : m_file(file), m_data(data) {}

    bool Failed() const { return m_failed; }

    // Children are handled in file order, and unknown ones are skipped. Missing atoms are no
    // failure here: their tables stay at their defaults, and Open judges the result.
    void ReadMovie(uint64_t begin, uint64_t end)
    {
        ForEachChild(begin, end, [&](const Atom& atom) {
            switch (atom.type) {
            case FourCC("mvhd"): ReadMovieHeader(Contents(atom)); break;
            case FourCC("trak"): ReadTrack(atom); break;
            case FourCC("ctab"): ReadColourTable(Contents(atom), m_file.m_colourTable); break;
            // A compressed movie header is not read: its children are
            // walked like those of the movie atom and skipped.
            case FourCC("cmov"): ReadMovie(atom.contentStart, atom.end); break;
            default: break;
            }
        });
    }

private:
    template <typename Handler>
    void ForEachChild(uint64_t begin, uint64_t end, Handler&& handler)
    {
        uint64_t position = begin;
        // m_failed is shared by all nesting levels, so one bad table deep inside a track ends each
        // enclosing walk as well.
        while (position < end && !m_failed) {
            Atom atom;
            // Fewer bytes than a header needs at the end of a container end the walk quietly,
            // without marking a failure.
            if (!DecodeAtomHeader(m_data + position, end - position, position, end, atom)) break;
            // A "wide" atom is an eight-byte placeholder, so the next header is looked for right
            // behind it, whatever its size field says.
            if (atom.type == FourCC("wide")) {
                position += 8;
                continue;
            }
            handler(atom);
            position = atom.next;
        }
    }

    // The cursor ends where the atom does, so a handler that reads too far gets zeros and not the
    // next atom's bytes.
    Cursor Contents(const Atom& atom) const { return Cursor(m_data, atom.contentStart, atom.end); }

    // A table of count entries of entrySize bytes must lie inside its atom.
    bool CheckCount(const Cursor& in, uint64_t count, uint64_t entrySize, const char* what)
    {
        // Must be called right after the count was read and before the table is resized, so that a
        // false count cannot ask for a huge allocation. With 100 bytes left and entries of 8
        // bytes, 12 entries pass and 13 fail.
        if (count <= in.Remaining() / entrySize) return true;
        TESS_LOG(2, MovFileLogSource, "count <= atom size") << what << " entry count " << count
                                                       << " runs past its atom";
        m_failed = true;
        return false;
    }

    static void ReadMatrix(Cursor& in, float (&matrix)[9])
    {
        for (int i = 0; i < 9; ++i) {
            // u, v and w are 2.30 values, the others 16.16.
            const int32_t raw = int32_t(in.U32());
            // Indices 2, 5 and 8 are the 2.30 ones: 0x40000000 is 1 there, while the other places
            // store 1 as 0x00010000.
            matrix[i] = (i % 3 == 2) ? float(raw) / float(1 << 30) : float(raw) / 65536.0f;
        }
    }

    // Fields are read strictly in file order, each one moving the cursor, so reordering these
    // lines would change their meaning. A header that is too short leaves its last fields at zero.
    void ReadMovieHeader(Cursor in)
    {
        MovieHeader& h = m_file.m_movieHeader;
        h.version = in.U8();
        in.Skip(3);
        // Version 1 stores times and durations in 64 bits, which also moves all later fields.
        const bool wide = h.version == 1;
        h.creationTime = wide ? in.U64() : in.U32();
        h.modificationTime = wide ? in.U64() : in.U32();
        h.timeScale = in.U32();
        h.duration = wide ? in.U64() : in.U32();
        h.preferredRate = in.Fixed16();
        h.preferredVolume = in.Fixed8();
        // Reserved bytes between the volume and the matrix.
        in.Skip(10);
        ReadMatrix(in, h.matrix);
        h.previewTime = in.U32();
        h.previewDuration = in.U32();
        h.posterTime = in.U32();
        h.selectionTime = in.U32();
        h.selectionDuration = in.U32();
        h.currentTime = in.U32();
        h.nextTrackId = in.U32();
    }

    void ReadColourTable(Cursor in, ColourTable& table)
    {
        table.seed = in.U32();
        table.flags = in.U16();
        // The file stores the last index and not the count, so 255 means 256 entries. The sum is
        // 64 bits wide because 65535 gives 65536, which no 16-bit value holds.
        const uint64_t count = uint64_t(in.U16()) + 1;
        if (!CheckCount(in, count, 8, "ctab")) return;
        table.entries.resize(count);
        for (ColourEntry& e : table.entries) {
            e.index = in.U16();
            e.red = in.U16();
            e.green = in.U16();
            e.blue = in.U16();
        }
    }

    void ReadTrack(const Atom& atom)
    {
        std::vector<Track>& tracks = m_file.m_tracks;
        // Past the limit, a further track is read into the last one.
        if (tracks.size() < MaxTracks)
            tracks.emplace_back();
        else
            tracks.back() = Track();
        // The reference holds while the children are read, since none of their handlers adds a
        // track.
        Track& track = tracks.back();
        ForEachChild(atom.contentStart, atom.end, [&](const Atom& child) {
            switch (child.type) {
            case FourCC("tkhd"): ReadTrackHeader(Contents(child), track.header); break;
            case FourCC("mdia"): ReadMedia(child, track); break;
            case FourCC("edts"):
                ForEachChild(child.contentStart, child.end, [&](const Atom& edit) {
                    if (edit.type == FourCC("elst")) ReadEditList(Contents(edit), track.edits);
                });
                break;
            default: break;
            }
        });
    }

    void ReadTrackHeader(Cursor in, TrackHeader& h)
    {
        h.version = in.U8();
        h.flags = uint32_t(in.U8()) << 16 | in.U16();
        const bool wide = h.version == 1;
        h.creationTime = wide ? in.U64() : in.U32();
        h.modificationTime = wide ? in.U64() : in.U32();
        h.trackId = in.U32();
        in.Skip(4);
        h.duration = wide ? in.U64() : in.U32();
        in.Skip(8);
        h.layer = int16_t(in.U16());
        h.alternateGroup = int16_t(in.U16());
        h.volume = in.Fixed8();
        in.Skip(2);
        ReadMatrix(in, h.matrix);
        h.width = in.Fixed16();
        h.height = in.Fixed16();
    }

    void ReadEditList(Cursor in, std::vector<EditEntry>& edits)
    {
        const uint8_t version = in.U8();
        in.Skip(3);
        const uint32_t count = in.U32();
        // An entry is duration, media time and rate: 8 + 8 + 4 bytes in version 1, 4 + 4 + 4
        // otherwise.
        if (!CheckCount(in, count, version == 1 ? 20 : 12, "elst")) return;
        edits.resize(count);
        for (EditEntry& e : edits) {
            e.duration = version == 1 ? in.U64() : in.U32();
            // Media time is signed, with -1 marking an empty edit. The short form goes through
            // int32_t so that 0xFFFFFFFF becomes -1 and not 4294967295.
            e.mediaTime = version == 1 ? int64_t(in.U64()) : int32_t(in.U32());
            e.rate = in.Fixed16();
        }
    }

    // Order in the file matters: ReadSampleDescriptions, reached through minf, looks at the
    // handler type and the media header flags gathered up to then.
    void ReadMedia(const Atom& atom, Track& track)
    {
        ForEachChild(atom.contentStart, atom.end, [&](const Atom& child) {
            switch (child.type) {
            case FourCC("mdhd"): ReadMediaHeader(Contents(child), track.mediaHeader); break;
            case FourCC("hdlr"): ReadHandler(Contents(child), track.mediaHandler); break;
            case FourCC("minf"): ReadMediaInformation(child, track); break;
            default: break;
            }
        });
    }

    void ReadMediaHeader(Cursor in, MediaHeader& h)
    {
        h.version = in.U8();
        in.Skip(3);
        const bool wide = h.version == 1;
        h.creationTime = wide ? in.U64() : in.U32();
        h.modificationTime = wide ? in.U64() : in.U32();
        h.timeScale = in.U32();
        h.duration = wide ? in.U64() : in.U32();
        h.language = in.U16();
        h.quality = in.U16();
    }

    void ReadHandler(Cursor in, Handler& h)
    {
        in.Skip(4);
        in.Bytes(h.componentType, 4);
        in.Bytes(h.componentSubtype, 4);
        // The component's manufacturer, flags and flag mask.
        in.Skip(12);
        std::string name(in.Remaining(), '\0');
        in.Bytes(name.data(), name.size());
        // A counted string in QuickTime files, a terminated one in MPEG-4.
        if (!name.empty() && uint8_t(name[0]) == name.size() - 1) name.erase(0, 1);
        // A leading byte 12 before twelve characters has been dropped by now, while "VideoHandler"
        // with a closing zero is cut at that zero. Without a zero the whole name stays.
        h.name = name.substr(0, name.find('\0'));
    }

    void ReadMediaInformation(const Atom& atom, Track& track)
    {
        ForEachChild(atom.contentStart, atom.end, [&](const Atom& child) {
            Cursor in = Contents(child);
            switch (child.type) {
            case FourCC("vmhd"):
                // This flag alone makes Open list the track as a video track; the handler type
                // does not count there.
                track.isVideo = true;
                in.Skip(4);
                track.graphicsMode = in.U16();
                for (uint16_t& c : track.opColour) c = in.U16();
                break;
            case FourCC("smhd"):
                track.isSound = true;
                in.Skip(4);
                track.balance = in.Fixed8();
                break;
            // Inside minf, hdlr describes how the data are reached, so it is kept apart from the
            // media's own handler.
            case FourCC("hdlr"): ReadHandler(in, track.dataHandler); break;
            case FourCC("dinf"):
                ForEachChild(child.contentStart, child.end, [&](const Atom& reference) {
                    if (reference.type == FourCC("dref")) ReadDataReferences(Contents(reference), track);
                });
                break;
            case FourCC("stbl"): ReadSampleTable(child, track); break;
            default: break;
            }
        });
    }

    void ReadDataReferences(Cursor in, Track& track)
    {
        in.Skip(4);
        const uint32_t count = in.U32();
        if (!CheckCount(in, count, 12, "dref")) return;
        track.dataReferences.resize(count);
        for (DataReference& reference : track.dataReferences) {
            const uint32_t size = in.U32();
            // The size includes its own four bytes, which have been read already, hence size - 4.
            // The least entry, 12 bytes, is size, type and flags.
            if (size < 12 || size - 4 > in.Remaining()) {
                TESS_LOG(2, MovFileLogSource, "size <= atom size") << "dref entry runs past its atom";
                m_failed = true;
                return;
            }
            in.Bytes(reference.type, 4);
            // The top byte is the entry's version; the flags are the lower 24 bits.
            reference.flags = in.U32() & 0xFFFFFF;
            // A 20-byte entry leaves 8 bytes of reference data; one of 12 leaves none.
            reference.reference.resize(size - 12);
            in.Bytes(reference.reference.data(), size - 12);
        }
    }

    // The returns inside leave only the handler of one child; it is m_failed, set by CheckCount,
    // that stops the walk.
    void ReadSampleTable(const Atom& atom, Track& track)
    {
        SampleTable& table = track.sampleTable;
        ForEachChild(atom.contentStart, atom.end, [&](const Atom& child) {
            Cursor in = Contents(child);
            in.Skip(4); // version and flags
            switch (child.type) {
            case FourCC("stsd"): ReadSampleDescriptions(in, track); break;
            // Durations are stored as runs: the pair 300 and 1001 means 300 samples lasting 1001
            // time units each.
            case FourCC("stts"): {
                const uint32_t count = in.U32();
                if (!CheckCount(in, count, 8, "stts")) return;
                table.timeToSample.resize(count);
                for (TimeToSample& e : table.timeToSample) {
                    e.sampleCount = in.U32();
                    e.sampleDuration = in.U32();
                }
                break;
            }
            case FourCC("stss"): {
                const uint32_t count = in.U32();
                if (!CheckCount(in, count, 4, "stss")) return;
                table.syncSamples.resize(count);
                for (uint32_t& e : table.syncSamples) e = in.U32();
                break;
            }
            case FourCC("stsc"): ReadSampleToChunk(in, table); break;
            case FourCC("stsz"): {
                // A size other than 0 holds for all samples and no table follows. Otherwise sizes
                // gets exactly sampleCount entries or the file fails, which GetFrameSize and
                // quicktime_set_video_position rely on when they index it.
                table.sampleSize = in.U32();
                table.sampleCount = in.U32();
                table.sizes.clear();
                if (table.sampleSize != 0) break;
                if (!CheckCount(in, table.sampleCount, 4, "stsz")) return;
                table.sizes.resize(table.sampleCount);
                for (uint32_t& e : table.sizes) e = in.U32();
                break;
            }
            // Both atoms fill the same 64-bit list, so later code need not know which one the file
            // had. The offsets count from the start of the file.
            case FourCC("stco"):
            case FourCC("co64"): {
                const bool wide = child.type == FourCC("co64");
                const uint32_t count = in.U32();
                if (!CheckCount(in, count, wide ? 8 : 4, wide ? "co64" : "stco")) return;
                table.chunkOffsets.resize(count);
                for (uint64_t& e : table.chunkOffsets) e = wide ? in.U64() : in.U32();
                break;
            }
            default: break;
            }
        });
    }

    // An entry holds from its first chunk up to the next entry's first chunk. The ascending order
    // enforced below keeps the subtraction of chunk numbers in quicktime_set_video_position from
    // wrapping.
    void ReadSampleToChunk(Cursor& in, SampleTable& table)
    {
        const uint32_t count = in.U32();
        if (!CheckCount(in, count, 12, "stsc")) return;
        table.sampleToChunk.resize(count);
        uint32_t previous = 0;
        for (SampleToChunk& e : table.sampleToChunk) {
            e.firstChunk = in.U32();
            e.samplesPerChunk = in.U32();
            e.descriptionId = in.U32();
            // Chunks are numbered from 1, each entry after the one before.
            if (e.firstChunk <= previous) {
                TESS_LOG(2, MovFileLogSource, "firstChunk > previous") << "stsc entries out of order";
                m_failed = true;
                return;
            }
            previous = e.firstChunk;
        }
    }

    void ReadSampleDescriptions(Cursor& in, Track& track)
    {
        const uint32_t count = in.U32();
        if (!CheckCount(in, count, 8, "stsd")) return;
        // Either the media header or the handler type is enough to choose the layout. If neither
        // names video or sound, only the common fields are read.
        const bool video = track.isVideo || std::memcmp(track.mediaHandler.componentSubtype, "vide", 4) == 0;
        const bool sound = track.isSound || std::memcmp(track.mediaHandler.componentSubtype, "soun", 4) == 0;
        track.sampleTable.descriptions.resize(count);
        for (SampleDescription& d : track.sampleTable.descriptions) {
            const uint64_t start = in.Position();
            const uint32_t size = in.U32();
            if (size < 8 || size - 4 > in.Remaining()) {
                TESS_LOG(2, MovFileLogSource, "size <= atom size") << "stsd entry runs past its atom";
                m_failed = true;
                return;
            }
            const uint64_t end = start + size;
            // A cursor of its own, ending with the entry, so that a short description cannot take
            // fields from the next one.
            Cursor entry(m_data, in.Position(), end);
            entry.Bytes(d.format, 4);
            // Six reserved bytes come before the data reference index.
            entry.Skip(6);
            d.dataReferenceIndex = entry.U16();
            if (video)
                ReadVideoDescription(entry, d, end);
            else if (sound)
                ReadSoundDescription(entry, d);
            // Moves on by the stated size, however much of the entry was read: one of 86 bytes has
            // 82 left after its size field.
            in.Skip(size - 4);
        }
    }

    // The fixed fields come first; whatever remains up to end is walked as extension atoms.
    void ReadVideoDescription(Cursor& in, SampleDescription& d, uint64_t end)
    {
        d.version = in.U16();
        d.revision = in.U16();
        in.Bytes(d.vendor, 4);
        d.temporalQuality = in.U32();
        d.spatialQuality = in.U32();
        d.width = in.U16();
        d.height = in.U16();
        d.horizontalResolution = in.UFixed16();
        d.verticalResolution = in.UFixed16();
        d.dataSize = in.U32();
        d.framesPerSample = in.U16();
        uint8_t name[32];
        in.Bytes(name, 32);
        // The name field is a length byte and 31 characters. A longer length is cut to 31, which
        // leaves room for the closing zero in a 32-byte name.
        const size_t length = std::min<size_t>(name[0], 31);
        std::memcpy(d.compressorName, name + 1, length);
        d.compressorName[length] = '\0';
        d.depth = in.U16();
        d.colourTableId = int16_t(in.U16());
        ForEachChild(in.Position(), end, [&](const Atom& child) {
            Cursor extension = Contents(child);
            switch (child.type) {
            case FourCC("ctab"): ReadColourTable(extension, d.colourTable); break;
            case FourCC("gama"): d.gamma = extension.UFixed16(); break;
            case FourCC("fiel"):
                d.fields = extension.U8();
                d.fieldDominance = extension.U8();
                break;
            default: break;
            }
        });
    }

    static void ReadSoundDescription(Cursor& in, SampleDescription& d)
    {
        d.version = in.U16();
        d.revision = in.U16();
        in.Bytes(d.vendor, 4);
        d.channels = in.U16();
        d.sampleSize = in.U16();
        d.compressionId = int16_t(in.U16());
        d.packetSize = in.U16();
        d.sampleRate = in.UFixed16();
        // 96000 and 88200 do not fit a 16.16 value and wrap.
        if (d.sampleRate + 65536.0f == 96000.0f) d.sampleRate = 96000.0f;
        // 88200 arrives as 22664, just as 96000 arrives as 30464. These whole numbers and their
        // sums are exact in a float, so comparing with == works.
        if (d.sampleRate + 65536.0f == 88200.0f) d.sampleRate = 88200.0f;
        // Only version 1 has these four extra values; for other versions they keep their defaults.
        if (d.version == 1) {
            d.samplesPerPacket = in.U32();
            d.bytesPerPacket = in.U32();
            d.bytesPerFrame = in.U32();
            d.bytesPerSample = in.U32();
        }
    }

    MovFile& m_file;
    const uint8_t* m_data;
    // Once set it is never cleared, and ReadTopLevel then rejects the whole file.
    bool m_failed = false;
};

MovFile::MovFile() = default;

MovFile::~MovFile()
{
    Close();
}

// The two track lists hold pointers into m_tracks, so they must be emptied whenever it is. Open
// calls this first and on each failure, which lets one object be opened again and again.
void MovFile::Close()
{
    m_file.reset();
    m_fileSize = m_position = m_mdatPosition = m_mdatSize = 0;
    m_movieHeader = MovieHeader();
    m_colourTable = ColourTable();
    m_videoTracks.clear();
    m_audioTracks.clear();
    m_tracks.clear();
}

bool MovFile::Open(const std::string& path, bool diskOnly)
{
    Close();
    m_file = std::make_unique<Core::FileStream>();
    if (!(diskOnly ? m_file->OpenDirect(path, true, false) : m_file->Open(path, true, false))) {
        TESS_LOG(2, MovFileLogSource, "false") << "unable to open " << path;
        Close();
        return false;
    }
    // Needed before ReadTopLevel, which uses the size as the limit for atoms at the top level.
    m_fileSize = m_file->GetSize();
    if (!ReadTopLevel()) {
        TESS_LOG(2, MovFileLogSource, "false") << "unable to read the movie " << path;
        Close();
        return false;
    }
    // Done only once all tracks are parsed: the lists store addresses of elements of m_tracks, and
    // a vector that grew later would leave them dangling. A track with both media headers goes
    // into both lists.
    for (Track& track : m_tracks) {
        if (track.isVideo) m_videoTracks.push_back({&track, 0, 1});
        if (track.isSound) {
            uint16_t channels = 0;
            // The channel count comes from the first description, and stays 0 for a track that has
            // none.
            if (!track.sampleTable.descriptions.empty()) channels = track.sampleTable.descriptions[0].channels;
            m_audioTracks.push_back({&track, channels, 0, 1});
        }
    }
    if (m_videoTracks.empty()) {
        TESS_LOG(2, MovFileLogSource, "total_vtracks > 0") << "no video track in " << path;
        Close();
        return false;
    }
    // The size is that of the first video track's header; the getters return 0 for a missing or
    // negative size, which is refused here too.
    const uint32_t width = GetWidth();
    const uint32_t height = GetHeight();
    if (width == 0 || height == 0 || width > MovieMaxDimension || height > MovieMaxDimension) {
        TESS_LOG(2, MovFileLogSource, "size") << "video track of " << path << " has an unusable size " << width << " x "
                                       << height;
        Close();
        return false;
    }
    return true;
}

// Returns false only when a movie atom is too large, cannot be loaded or fails to parse. A file
// without one still returns true, and Open then rejects it for having no video track.
bool MovFile::ReadTopLevel()
{
    const uint64_t savedPosition = m_position;
    uint64_t position = 0;
    bool ok = true;
    while (position < m_fileSize) {
        uint8_t header[16];
        // Sought anew for each atom, as reading a movie atom moves the stream.
        m_file->Seek(int64_t(position), Core::Stream::SeekSet);
        const uint64_t got = m_file->Read(header, std::min<uint64_t>(sizeof header, m_fileSize - position));
        Atom atom;
        if (!DecodeAtomHeader(header, got, position, m_fileSize, atom)) break;
        if (atom.type == FourCC("wide")) {
            position += 8;
            continue;
        }
        // A type that is not four letters ends the walk quietly; the atoms read before it are
        // kept.
        if (!IsLetter(header[4]) || !IsLetter(header[5]) || !IsLetter(header[6]) || !IsLetter(header[7])) break;
        if (atom.type == FourCC("moov")) {
            const uint64_t size = atom.end - atom.contentStart;
            if (size > MaxMovieAtomSize) {
                TESS_LOG(2, MovFileLogSource, "size <= MaxMovieAtomSize") << "movie atom of " << size << " bytes";
                ok = false;
                break;
            }
            // One byte more than needed, so that an empty movie atom still gets a real buffer.
            // Running out of memory is reported as failure and not thrown.
            uint8_t* data = new (std::nothrow) uint8_t[size + 1];
            if (!data) {
                ok = false;
                break;
            }
            m_file->Seek(int64_t(atom.contentStart), Core::Stream::SeekSet);
            bool read = m_file->Read(data, size) == size;
            // Positions inside the parser count from the movie atom's contents.
            AtomParser parser(*this, data);
            if (read) parser.ReadMovie(0, size);
            delete[] data;
            // Only the parser's flag is asked for after the buffer is gone; its data pointer must
            // not be used any more.
            if (!read || parser.Failed()) {
                ok = false;
                break;
            }
        } else if (atom.type == FourCC("mdat")) {
            // With several data atoms the last one stays. Frames are found through the chunk
            // offsets and not through this position.
            m_mdatPosition = atom.start;
            m_mdatSize = atom.end - atom.start;
        }
        position = atom.next;
    }
    m_position = savedPosition;
    m_file->Seek(int64_t(m_position), Core::Stream::SeekSet);
    return ok;
}

const MovFile::Track* MovFile::FirstVideoTrack() const
{
    return m_videoTracks.empty() ? nullptr : m_videoTracks[0].track;
}

uint32_t MovFile::GetWidth() const
{
    const Track* track = FirstVideoTrack();
    // Header sizes are signed 16.16 values. The test comes first because converting a negative
    // float to unsigned is undefined; fractions are dropped.
    return track && track->header.width > 0.0f ? uint32_t(track->header.width) : 0;
}

uint32_t MovFile::GetHeight() const
{
    const Track* track = FirstVideoTrack();
    return track && track->header.height > 0.0f ? uint32_t(track->header.height) : 0;
}

std::string MovFile::GetCodecName() const
{
    const Track* track = FirstVideoTrack();
    if (!track || track->sampleTable.descriptions.empty()) return std::string();
    const char* format = track->sampleTable.descriptions[0].format;
    // The four characters have no closing zero when all of them are used, hence the bounded
    // length.
    return std::string(format, strnlen(format, 4));
}

uint32_t MovFile::GetFrameCount() const
{
    const Track* track = FirstVideoTrack();
    return track ? track->sampleTable.sampleCount : 0;
}

// The average rate over all runs, in samples per second: 300 samples of 1001 units at a time scale
// of 30000 give 30000 / 1001, about 29.97. Returns 0 without a video track or when no samples or
// durations are listed.
double MovFile::GetFrameRate() const
{
    const Track* track = FirstVideoTrack();
    if (!track) return 0.0;
    double samples = 0.0, duration = 0.0;
    for (const TimeToSample& e : track->sampleTable.timeToSample) {
        samples += e.sampleCount;
        duration += double(e.sampleCount) * e.sampleDuration;
    }
    if (samples == 0.0 || duration == 0.0) return 0.0;
    return double(track->mediaHeader.timeScale) / (duration / samples);
}

// Returns 0 for a frame out of range as well as for an empty sample.
uint32_t MovFile::GetFrameSize(int64_t frame) const
{
    const Track* track = FirstVideoTrack();
    if (!track || frame < 0 || uint64_t(frame) >= track->sampleTable.sampleCount) return 0;
    const SampleTable& table = track->sampleTable;
    return table.sampleSize != 0 ? table.sampleSize : table.sizes[size_t(frame)];
}

// Finds the chunk holding the frame, takes the chunk's file offset and adds the sizes of the
// samples before the frame in that chunk. The stream, m_position and the track's current frame and
// chunk change only once all checks have passed, so a refused frame leaves them as they were.
bool MovFile::quicktime_set_video_position(int64_t frame, int track)
{
    if (track < 0 || size_t(track) >= m_videoTracks.size()) {
        TESS_LOG(1, MovFileLogSource, "") << "Error in quicktime_set_video_position: track " << track
                                   << " >= file->total_vtracks " << int(m_videoTracks.size()) << "\n";
        TESS_LOG(1, MovFileLogSource, "") << "Error setting video position setVideoPosition: track >= file->total_vtracks\n";
        return false;
    }
    VideoTrackMap& map = m_videoTracks[size_t(track)];
    const SampleTable& table = map.track->sampleTable;
    if (frame < 0 || uint64_t(frame) >= table.sampleCount) {
        TESS_LOG(2, MovFileLogSource, "frame < sample count") << "frame " << frame << " is not in the track of "
                                                         << table.sampleCount << " frames";
        return false;
    }
    const uint64_t n = uint64_t(frame);

    // The chunk holding sample n and the chunk's first sample.
    uint64_t chunk = 0, firstSample = 0;
    const std::vector<SampleToChunk>& stsc = table.sampleToChunk;
    if (!stsc.empty()) {
        // b is the first chunk of the current run, d its samples per chunk and c its first sample.
        // With runs of 3 samples from chunk 1 and 2 from chunk 3, sample 7 moves to the second run
        // at c = 6, then gets chunk 3 + (7 - 6) / 2 = 3 and first sample 6.
        uint64_t b = stsc[0].firstChunk, d = stsc[0].samplesPerChunk, c = 0;
        for (size_t i = 1; i < stsc.size(); ++i) {
            // Chunk count times samples per chunk, added to c, can pass 64 bits. Stopping once
            // start exceeds n means that c always fits when it is narrowed.
            const unsigned __int128 start = c + (unsigned __int128)(stsc[i].firstChunk - b) * d;
            if (start > n) break;
            c = uint64_t(start);
            b = stsc[i].firstChunk;
            d = stsc[i].samplesPerChunk;
        }
        // A run of 0 samples per chunk must not be divided by; chunk 1 stands in for it.
        chunk = d != 0 ? b + (n - c) / d : 1;
        firstSample = d != 0 ? c + (chunk - b) * d : c;
    }

    uint64_t chunkOffset = 16;
    if (!table.chunkOffsets.empty()) {
        // Chunks count from 1 and the table from 0, so chunk 3 reads entry 2. A chunk past the
        // table uses its last entry; 0 means there was no sample-to-chunk table.
        const uint64_t index = chunk == 0 ? 0 : std::min<uint64_t>(chunk - 1, table.chunkOffsets.size() - 1);
        chunkOffset = table.chunkOffsets[size_t(index)];
    }

    // With one size for every sample the samples before n in the chunk are
    // counted by that size; otherwise their sizes are added up.
    unsigned __int128 inChunk = 0;
    if (table.sampleSize != 0) {
        inChunk = (unsigned __int128)(n - firstSample) * table.sampleSize;
    } else {
        // Indexing holds because n is below sampleCount. Without a sample-to-chunk table
        // firstSample is 0 and all sizes before n are added.
        for (uint64_t s = firstSample; s < n; ++s) inChunk += table.sizes[size_t(s)];
    }
    // Added in 128 bits, so that a huge chunk offset cannot wrap to a small position and pass the
    // test below.
    const unsigned __int128 position = chunkOffset + inChunk;
    if (position >= m_fileSize) {
        TESS_LOG(2, MovFileLogSource, "position < file size") << "frame " << frame << " lies past the end of the file";
        return false;
    }
    m_position = uint64_t(position);
    m_file->Seek(int64_t(m_position), Core::Stream::SeekSet);
    map.currentFrame = frame;
    map.currentChunk = int64_t(chunk);
    return true;
}

// Sets no limit, so the buffer must hold GetFrameSize(frame) bytes.
bool MovFile::ReadFrame(int64_t frame, void* buffer)
{
    return ReadFrame(frame, buffer, UINT64_MAX);
}

bool MovFile::ReadFrame(int64_t frame, void* buffer, uint64_t capacity)
{
    // Uses track 0, the same first video track that GetFrameSize asks.
    if (!buffer || !quicktime_set_video_position(frame, 0)) return false;
    const uint64_t size = GetFrameSize(frame);
    if (size > capacity) {
        TESS_LOG(2, MovFileLogSource, "size <= capacity") << "frame " << frame << " of " << size
                                                    << " bytes does not fit a buffer of " << capacity;
        return false;
    }
    // Cannot wrap, because positioning succeeded only with m_position below m_fileSize.
    if (size > m_fileSize - m_position) {
        TESS_LOG(2, MovFileLogSource, "position + size <= file size") << "frame " << frame << " runs past the end of the file";
        return false;
    }
    const uint64_t got = m_file->Read(buffer, size);
    // Moves on by what was really read, so that m_position still matches the stream after a short
    // read.
    m_position += got;
    return got == size;
}

} // namespace Tessarine::TessarineVideo
