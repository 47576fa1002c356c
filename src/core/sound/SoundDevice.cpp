#include "core/sound/SoundDevice.h"

#include "core/sound/SoundWaveIn.h"
#include "core/system/FileStream.h"
#include "core/system/LogMessage.h"
#include "platform/audio/AudioCapture.h"
#include "platform/audio/AudioDecoder.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/NullAudioOutput.h"
#include "platform/audio/SdlAudioOutput.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

namespace Tessarine::Core {

namespace {
const char* const kSoundDeviceSource = "Sound\\SoundDevice";
}

SoundDevice::SoundDevice() : m_mixer(std::make_unique<Platform::AudioMixer>()) {}

SoundDevice::~SoundDevice()
{
    Close();
}

bool SoundDevice::Create(int32_t device, int32_t frequency, int32_t captureDevice)
{
    TESS_LOG(0, kSoundDeviceSource, "") << "SoundDevice.Create";
    Close();
    device = std::max(device, 0);
    std::unique_ptr<Platform::AudioOutput> wanted;
    std::string name;
    if (device > 0) {
        std::vector<std::string> names;
        if (Platform::SdlAudioOutput::ListDevices(names) && size_t(device) <= names.size()) {
            name = names[size_t(device) - 1];
            wanted = std::make_unique<Platform::SdlAudioOutput>(name);
        }
    } else {
        wanted = std::make_unique<Platform::NullAudioOutput>();
    }
    if (!OpenOutput(std::move(wanted), device, name, frequency)) return false;
    SetCaptureDevice(captureDevice);
    return true;
}

bool SoundDevice::Create(Platform::AudioOutput* output, int32_t frequency)
{
    TESS_LOG(0, kSoundDeviceSource, "") << "SoundDevice.Create";
    Close();
    std::unique_ptr<Platform::AudioOutput> wanted(output ? output : new Platform::SdlAudioOutput());
    return OpenOutput(std::move(wanted), output ? 0 : 1, std::string(), frequency);
}

bool SoundDevice::OpenOutput(std::unique_ptr<Platform::AudioOutput> wanted, int32_t id, const std::string& name,
                             int32_t frequency)
{
    if (!wanted || !wanted->Open(m_mixer.get(), frequency, 2)) {
        TESS_LOG(1, kSoundDeviceSource, "false") << "unable to init soundDevice: "
                                      << (wanted ? "Driver" : "Invalid device");
        wanted = std::make_unique<Platform::NullAudioOutput>();
        id = 0;
        if (!wanted->Open(m_mixer.get(), 44100, 2)) return false;
    }
    m_output = std::move(wanted);
    m_outputDeviceId = id;
    m_outputDeviceName = id > 0 && !name.empty() ? name : m_output->GetName();
    m_latency = m_output->GetLatency();
    TESS_LOG(0, kSoundDeviceSource, "") << "Using sound device: " << m_outputDeviceName;
    TESS_LOG(0, kSoundDeviceSource, "") << "SoundDevice.Latency: " << m_latency;
    m_output->Start();
    return true;
}

void SoundDevice::Close()
{
    m_capture.reset();
    m_captureDeviceId = 0;
    m_captureDeviceName.clear();
    if (m_output) {
        m_output->Close();
        m_output.reset();
    }
    m_outputDeviceId = 0;
    m_outputDeviceName.clear();
    m_latency = 0.0f;
}

bool SoundDevice::EnumerateDevices(std::vector<std::string>& names)
{
    TESS_LOG(0, kSoundDeviceSource, "") << "SoundDevice.EnumDevices";
    if (!Platform::SdlAudioOutput::ListDevices(names)) return false;
    for (const std::string& name : names) TESS_LOG(0, kSoundDeviceSource, "") << "SoundDevice.FoundDevice: " << name;
    return true;
}

bool SoundDevice::EnumerateCaptureDevices(std::vector<std::string>& names)
{
    return Platform::SdlAudioCapture::ListDevices(names);
}

bool SoundDevice::SetCaptureDevice(int32_t id)
{
    return OpenCapture(nullptr, id);
}

bool SoundDevice::OpenCapture(Platform::AudioCapture* capture, int32_t id)
{
    std::unique_ptr<Platform::AudioCapture> owned(capture);
    if (m_capture) return true;
    m_captureDeviceId = 0;
    m_captureDeviceName.clear();
    if (id <= 0) return true;
    if (!owned) {
        // A machine without capture devices has no input to open: nothing
        // to report.
        std::vector<std::string> names;
        if (!EnumerateCaptureDevices(names) || names.empty()) return false;
    }
    auto input = std::make_unique<SoundWaveIn>(owned.release());
    if (!input->Open(id - 1)) return false;
    m_captureDeviceId = input->GetDeviceIndex() + 1;
    m_captureDeviceName = input->GetName();
    m_capture = std::move(input);
    return true;
}

bool SoundDevice::IsCreated() const
{
    return m_output != nullptr;
}

bool SoundDevice::Start()
{
    return m_output ? m_output->Start() : true;
}

bool SoundDevice::Stop()
{
    return m_output ? m_output->Pause() : true;
}

bool SoundDevice::Pause()
{
    return m_output ? m_output->Pause() : true;
}

float SoundDevice::GetVolume()
{
    return m_output ? m_mixer->GetMasterVolume() : 0.0f;
}

void SoundDevice::SetVolume(float volume)
{
    if (m_output) m_mixer->SetMasterVolume(volume);
}

bool SoundDevice::HasChannel(const SoundHandle* sound) const
{
    return m_output && sound && sound->m_handle != 0;
}

bool SoundDevice::LoadSound(SoundHandle* sound, const std::string& path, bool loop)
{
    if (!sound) return false;
    if (sound->m_data) {
        TESS_LOG(1, kSoundDeviceSource, "false") << "Already loaded";
        return false;
    }
    FileStream file;
    if (!file.Open(path, true, false)) {
        TESS_LOG(1, kSoundDeviceSource, "false") << "unable to open soundStream: " << path;
        return false;
    }
    if (!g_soundDevice) {
        TESS_LOG(1, kSoundDeviceSource, "false") << "no sound device!";
        return false;
    }
    const uint64_t size = file.GetSize();
    if (size == 0 || size > uint64_t(std::numeric_limits<int32_t>::max())) {
        TESS_LOG(1, kSoundDeviceSource, "false") << "unable to open soundStream: " << path;
        return false;
    }
    uint8_t* data = new (std::nothrow) uint8_t[size];
    if (!data || file.Read(data, size) != size) {
        delete[] data;
        TESS_LOG(1, kSoundDeviceSource, "false") << "unable to open soundStream: " << path;
        return false;
    }
    sound->m_data = data;
    sound->m_dataSize = int32_t(size);
    sound->m_handle = 0;
    if (!m_output) return true;   // kept, but nothing plays

    Platform::DecodedAudio decoded;
    std::string reason;
    if (!Platform::AudioDecoder::Decode(data, size_t(size), decoded, &reason)) {
        TESS_LOG(1, kSoundDeviceSource, "false") << "unable to decode soundStream: " << path << " (" << reason << ")";
        return false;
    }
    sound->m_frequency = decoded.sampleRate;
    sound->m_channels = decoded.channels;
    sound->m_handle = m_mixer->CreateChannel(std::move(decoded.samples), decoded.channels, decoded.sampleRate, loop);
    return sound->m_handle != 0;
}

bool SoundDevice::UnloadSound(SoundHandle* sound)
{
    if (!sound) return false;
    if (sound->m_handle != 0) m_mixer->FreeChannel(sound->m_handle);
    sound->m_handle = 0;
    delete[] sound->m_data;
    sound->m_data = nullptr;
    sound->m_dataSize = 0;
    return true;
}

void SoundDevice::ControlSound(SoundHandle* sound, int32_t action, bool restart)
{
    if (!HasChannel(sound)) return;
    if (action == SOUND_PLAY) m_mixer->Play(sound->m_handle, restart);
    else if (action == SOUND_PAUSE) m_mixer->Pause(sound->m_handle);
    else if (action == SOUND_STOP) m_mixer->Stop(sound->m_handle);
}

int32_t SoundDevice::GetSoundState(SoundHandle* sound)
{
    if (!HasChannel(sound)) return STATE_STOPPED;
    switch (m_mixer->GetState(sound->m_handle)) {
    case Platform::AudioMixer::PLAYING: return STATE_PLAYING;
    case Platform::AudioMixer::PAUSED: return STATE_PAUSED;
    default: return STATE_STOPPED;
    }
}

void SoundDevice::SetSoundVolume(SoundHandle* sound, float volume)
{
    if (HasChannel(sound)) m_mixer->SetVolume(sound->m_handle, volume);
}

float SoundDevice::GetSoundVolume(SoundHandle* sound)
{
    return HasChannel(sound) ? m_mixer->GetVolume(sound->m_handle) : 0.0f;
}

float SoundDevice::GetSoundPosition(SoundHandle* sound)
{
    return HasChannel(sound) ? float(m_mixer->GetPosition(sound->m_handle)) : 0.0f;
}

void SoundDevice::SetSoundPosition(SoundHandle* sound, float seconds)
{
    if (HasChannel(sound)) m_mixer->SetPosition(sound->m_handle, seconds);
}

int32_t SoundDevice::DecodeSound(SoundHandle* sound, float** samples, int32_t* sizeBytes, int32_t* channels,
                                 int32_t* frequency)
{
    if (!m_output || !sound || !sound->m_data || !samples) return 0;
    Platform::DecodedAudio decoded;
    if (!Platform::AudioDecoder::Decode(sound->m_data, size_t(sound->m_dataSize), decoded)) {
        TESS_LOG(1, kSoundDeviceSource, "false") << "unable to decode soundStream";
        return 0;
    }
    const uint64_t size = uint64_t(decoded.samples.size()) * sizeof(float);
    if (size > uint64_t(std::numeric_limits<int32_t>::max())) {
        TESS_LOG(1, kSoundDeviceSource, "false") << "unable to decode soundStream";
        return 0;
    }
    float* out = new (std::nothrow) float[decoded.samples.size()];
    if (!out) return 0;
    std::memcpy(out, decoded.samples.data(), size_t(size));
    *samples = out;
    if (sizeBytes) *sizeBytes = int32_t(size);
    if (channels) *channels = decoded.channels;
    if (frequency) *frequency = decoded.sampleRate;
    return int32_t(decoded.frames);
}

} // namespace Tessarine::Core
