#include "engine/audio/AudioClip.h"

#include <cmath>
#include <cstring>
#include <fstream>

#include "engine/core/ReadWhole.h"

namespace engine {

namespace {

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatFloat = 3;
constexpr uint16_t kFormatExtensible = 0xFFFE;

uint16_t U16(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
uint32_t U32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
bool Tag(const uint8_t* p, const char* tag) {
  return std::memcmp(p, tag, 4) == 0;
}

float Sample(const uint8_t* p, int bits, bool isFloat) {
  if (isFloat) {
    float f;
    const uint32_t u = U32(p);
    std::memcpy(&f, &u, sizeof f);
    return std::isfinite(f) ? std::fmax(-1.0f, std::fmin(1.0f, f)) : 0.0f;
  }
  switch (bits) {
    case 8:
      return (static_cast<float>(p[0]) - 128.0f) / 128.0f;
    case 16:
      return static_cast<float>(static_cast<int16_t>(U16(p))) / 32768.0f;
    case 24: {
      int32_t v = static_cast<int32_t>(p[0] | (p[1] << 8) | (p[2] << 16));
      if (v & 0x800000) v -= 0x1000000;
      return static_cast<float>(v) / 8388608.0f;
    }
    default:
      return static_cast<float>(static_cast<int32_t>(U32(p))) / 2147483648.0f;
  }
}

void Put16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v & 0xFF));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>((v >> (8 * i)) & 0xFF));
}
void PutTag(std::vector<uint8_t>& out, const char* tag) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(tag[i]));
}

}  // namespace

std::shared_ptr<AudioClip> AudioClip::LoadFile(const std::string& name, const std::filesystem::path& file,
                                               ReadContext& ctx) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    ctx.Error("file not found");
    return nullptr;
  }
  std::vector<uint8_t> bytes;
  if (!ReadWhole(in, bytes)) {
    ctx.Error("cannot read the file");
    return nullptr;
  }
  return FromWav(name, bytes, ctx);
}

std::shared_ptr<AudioClip> AudioClip::FromWav(const std::string& name, std::span<const uint8_t> bytes,
                                              ReadContext& ctx) {
  const uint8_t* data = bytes.data();
  const size_t size = bytes.size();
  if (size < 12 || !Tag(data, "RIFF") || !Tag(data + 8, "WAVE")) {
    ctx.Error("not a WAV file (expected a RIFF/WAVE header)");
    return nullptr;
  }
  bool haveFormat = false;
  uint16_t format = 0, channels = 0, bits = 0, blockAlign = 0;
  uint32_t rate = 0;
  const uint8_t* samples = nullptr;
  size_t sampleBytes = 0;
  for (size_t at = 12; at + 8 <= size;) {
    const uint8_t* chunk = data + at;
    const size_t length = U32(chunk + 4);
    const size_t available = size - at - 8;
    if (Tag(chunk, "fmt ")) {
      if (length < 16 || length > available) {
        ctx.Error("damaged WAV file: the format chunk is " + std::to_string(length) + " bytes");
        return nullptr;
      }
      format = U16(chunk + 8);
      channels = U16(chunk + 10);
      rate = U32(chunk + 12);
      blockAlign = U16(chunk + 20);
      bits = U16(chunk + 22);
      if (format == kFormatExtensible && length >= 40) format = U16(chunk + 32);  // the sub-format's code
      haveFormat = true;
    } else if (Tag(chunk, "data")) {
      samples = chunk + 8;
      sampleBytes = std::min(length, available);  // a cut-off file keeps what it has
    }
    at += 8 + length + (length & 1);
  }
  if (!haveFormat) {
    ctx.Error("damaged WAV file: no format chunk");
    return nullptr;
  }
  if (format != kFormatPcm && format != kFormatFloat) {
    ctx.Error("unsupported WAV encoding " + std::to_string(format) +
              " (only uncompressed PCM or 32-bit float)");
    return nullptr;
  }
  const bool isFloat = format == kFormatFloat;
  if ((isFloat && bits != 32) || (!isFloat && bits != 8 && bits != 16 && bits != 24 && bits != 32)) {
    ctx.Error("unsupported WAV sample size of " + std::to_string(bits) + " bits (8, 16, 24 or 32)");
    return nullptr;
  }
  if (channels == 0 || rate == 0 || blockAlign != channels * (bits / 8)) {
    ctx.Error("damaged WAV file: " + std::to_string(channels) + " channels at " + std::to_string(rate) +
              " Hz with " + std::to_string(blockAlign) + " bytes per frame");
    return nullptr;
  }
  if (!samples) {
    ctx.Error("damaged WAV file: no data chunk");
    return nullptr;
  }
  auto clip = std::make_shared<AudioClip>();
  clip->name = name;
  clip->sampleRate = static_cast<int>(rate);
  clip->channels = channels;
  const size_t frames = sampleBytes / blockAlign;
  const size_t step = bits / 8;
  clip->samples.resize(frames * channels);
  for (size_t i = 0; i < clip->samples.size(); ++i)
    clip->samples[i] = Sample(samples + i * step, bits, isFloat);
  return clip;
}

std::vector<uint8_t> AudioClip::ToWav16() const {
  const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
  std::vector<uint8_t> out;
  out.reserve(44 + dataBytes);
  PutTag(out, "RIFF");
  Put32(out, 36 + dataBytes);
  PutTag(out, "WAVE");
  PutTag(out, "fmt ");
  Put32(out, 16);
  Put16(out, kFormatPcm);
  Put16(out, static_cast<uint16_t>(channels));
  Put32(out, static_cast<uint32_t>(sampleRate));
  Put32(out, static_cast<uint32_t>(sampleRate * channels * 2));
  Put16(out, static_cast<uint16_t>(channels * 2));
  Put16(out, 16);
  PutTag(out, "data");
  Put32(out, dataBytes);
  for (float s : samples) {
    const float c = std::fmax(-1.0f, std::fmin(1.0f, s));
    Put16(out, static_cast<uint16_t>(static_cast<int16_t>(std::lround(c * 32767.0f))));
  }
  return out;
}

}  // namespace engine
