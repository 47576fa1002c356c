#pragma once
// A ".mov" or ".mp4" movie in a codec the engine does not decode itself,
// driven like a QuickTime movie: it is positioned by time (frame n at
// n / static frame rate seconds) and the picture shown at that time is drawn
// into a 32-bit image buffer whose bytes are alpha, red, green, blue. A new
// picture raises the new-image flag until the caller has copied it.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Tessarine::TessarineVideo {

class AvMovieDecoder;

class QuicktimeMovie {
public:
    QuicktimeMovie();
    ~QuicktimeMovie();
    QuicktimeMovie(const QuicktimeMovie&) = delete;
    QuicktimeMovie& operator=(const QuicktimeMovie&) = delete;

    // Opens the movie and draws its first picture (the new-image flag is set).
    // inMemory reads the whole file first (files inside a project archive).
    // diskOnly: from the disk alone (no search folders, no project archive).
    bool Open(const std::string& path, bool inMemory, bool diskOnly = false);

    // Frames per second: the samples over the media's duration; 0 when it
    // cannot be found (a record is written).
    double MediaGetStaticFrameRate();

    // The playback rate relative to the movie's own (1.0 at construction).
    void SetPlayRate(float rate);
    float GetPlayRate() const { return m_playRate; }
    void Pause(bool paused);
    // Moves to frame n (its time, truncated to the movie's clock) and draws
    // the picture shown there. False when that picture cannot be decoded:
    // the buffer keeps the picture drawn before. Without a frame rate nothing
    // moves and the result is true.
    bool SeekToFrame(int64_t frame);

    // The image buffer (width x height pixels), or null with a record.
    uint8_t* GetImageData();
    bool HasNewImage() const { return m_newImage; }
    void ClearNewImage() { m_newImage = false; }

    int32_t GetFrameCount() const { return m_frameCount; }
    int32_t GetWidth() const { return m_width; }
    int32_t GetHeight() const { return m_height; }
    double GetStaticFrameRate() const { return m_staticFrameRate; }
    int64_t GetTimeScale() const { return m_timeScale; }
    // The movie's time in ticks of its time scale.
    int64_t GetMovieTime() const { return m_movieTime; }

private:
    bool DrawFrame(int32_t frame);

    std::unique_ptr<AvMovieDecoder> m_decoder;
    std::vector<uint8_t> m_imageData;
    int32_t m_frameCount = 0;
    int32_t m_width = 0;
    int32_t m_height = 0;
    float m_playRate = 1.0f;
    double m_staticFrameRate = 0.0;
    int64_t m_timeScale = 0;
    int64_t m_movieTime = 0;
    int32_t m_drawnFrame = -1;
    bool m_paused = false;
    bool m_newImage = false;
};

} // namespace Tessarine::TessarineVideo
