/*
 * Reads WAV bytes into float samples and writes a clip back as WAV. ReadWavFormat checks the
 * chunks and fills a WavFormat, from which both loaders build their clip. LoadFile keeps the raw
 * bytes and leaves the conversion to the first Samples call, while FromWav converts at once.
 * ToWav16 goes through Samples, so it works for either kind.
 */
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

// Built byte by byte, low byte first, so the result depends neither on the machine's byte order
// nor on p being aligned.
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

// Decodes one sample at p, which must have bits / 8 readable bytes. Integers are divided by half
// their range, so 16-bit -32768 becomes -1 and 32767 just under 1.
float Sample(const uint8_t* p, int bits, bool isFloat) {
  if (isFloat) {
    float f;
    const uint32_t u = U32(p);
    std::memcpy(&f, &u, sizeof f);
    // Infinities and NaN become silence, so that one bad sample cannot spread through the mix.
    return std::isfinite(f) ? std::fmax(-1.0f, std::fmin(1.0f, f)) : 0.0f;
  }
  switch (bits) {
    case 8:
      // 8-bit samples are unsigned with silence at 128: 0 gives -1, 128 gives 0 and 255 about
      // 0.99.
      return (static_cast<float>(p[0]) - 128.0f) / 128.0f;
    case 16:
      return static_cast<float>(static_cast<int16_t>(U16(p))) / 32768.0f;
    case 24: {
      int32_t v = static_cast<int32_t>(p[0] | (p[1] << 8) | (p[2] << 16));
      // Extends the sign of the 24-bit value: 0xFFFFFF is 16777215, less 16777216 gives -1.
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

// What the header of a WAV file says about its samples.
struct WavFormat {
  int channels = 0;
  int rate = 0;
  int bits = 0;
  bool isFloat = false;
  size_t offset = 0;  // of the first sample
  size_t count = 0;   // samples (frames × channels)
};

// Checks a WAV file's bytes; false with an error in ctx when they are not a file this reads.
bool ReadWavFormat(std::span<const uint8_t> bytes, ReadContext& ctx, WavFormat& out) {
  const uint8_t* data = bytes.data();
  const size_t size = bytes.size();
  if (size < 12 || !Tag(data, "RIFF") || !Tag(data + 8, "WAVE")) {
    ctx.Error("not a WAV file (expected a RIFF/WAVE header)");
    return false;
  }
  bool haveFormat = false;
  uint16_t format = 0, channels = 0, bits = 0, blockAlign = 0;
  uint32_t rate = 0;
  const uint8_t* samples = nullptr;
  size_t sampleBytes = 0;
  // Walks the chunks after the 12-byte file header, each an 8-byte tag and length followed by its
  // body. Unknown chunks are skipped, and the format and data chunks may come in either order.
  for (size_t at = 12; at + 8 <= size;) {
    const uint8_t* chunk = data + at;
    const size_t length = U32(chunk + 4);
    // Cannot wrap below zero, since the loop condition leaves at least 8 bytes.
    const size_t available = size - at - 8;
    if (Tag(chunk, "fmt ")) {
      if (length < 16 || length > available) {
        ctx.Error("damaged WAV file: the format chunk is " + std::to_string(length) + " bytes");
        return false;
      }
      format = U16(chunk + 8);
      channels = U16(chunk + 10);
      rate = U32(chunk + 12);
      blockAlign = U16(chunk + 20);
      bits = U16(chunk + 22);
      // The code sits 24 bytes into the chunk's body, within the 40 bytes required here.
      if (format == kFormatExtensible && length >= 40) format = U16(chunk + 32);  // the sub-format's code
      haveFormat = true;
    } else if (Tag(chunk, "data")) {
      samples = chunk + 8;
      sampleBytes = std::min(length, available);  // a cut-off file keeps what it has
    }
    // Chunk bodies are padded to an even size: a length of 5 moves on by 8 + 5 + 1 = 14 bytes.
    at += 8 + length + (length & 1);
  }
  if (!haveFormat) {
    ctx.Error("damaged WAV file: no format chunk");
    return false;
  }
  if (format != kFormatPcm && format != kFormatFloat) {
    ctx.Error("unsupported WAV encoding " + std::to_string(format) +
              " (only uncompressed PCM or 32-bit float)");
    return false;
  }
  const bool isFloat = format == kFormatFloat;
  if ((isFloat && bits != 32) || (!isFloat && bits != 8 && bits != 16 && bits != 24 && bits != 32)) {
    ctx.Error("unsupported WAV sample size of " + std::to_string(bits) + " bits (8, 16, 24 or 32)");
    return false;
  }
  // 16-bit stereo must have 2 * 2 = 4 bytes per frame. Passing this also means blockAlign is not
  // zero, which the division below needs.
  if (channels == 0 || rate == 0 || blockAlign != channels * (bits / 8)) {
    ctx.Error("damaged WAV file: " + std::to_string(channels) + " channels at " + std::to_string(rate) +
              " Hz with " + std::to_string(blockAlign) + " bytes per frame");
    return false;
  }
  // An empty data chunk passes, as samples is then set, and gives a clip of no frames.
  if (!samples) {
    ctx.Error("damaged WAV file: no data chunk");
    return false;
  }
  out.channels = channels;
  out.rate = static_cast<int>(rate);
  out.bits = bits;
  out.isFloat = isFloat;
  out.offset = static_cast<size_t>(samples - data);
  // Divides first to drop an incomplete last frame: 10 bytes of 16-bit stereo are 2 whole frames,
  // so 4 samples.
  out.count = sampleBytes / blockAlign * channels;
  return true;
}

void Convert(const uint8_t* from, size_t count, int bits, bool isFloat, std::vector<float>& out) {
  const size_t step = static_cast<size_t>(bits / 8);
  out.resize(count);
  for (size_t i = 0; i < count; ++i) out[i] = Sample(from + i * step, bits, isFloat);
}

// A clip of the file's name, rate and channels, without samples yet.
std::shared_ptr<AudioClip> NewClip(const std::string& name, const WavFormat& format) {
  auto clip = std::make_shared<AudioClip>();
  clip->name = name;
  clip->sampleRate = format.rate;
  clip->channels = format.channels;
  return clip;
}

}  // namespace

const std::vector<float>& AudioClip::Samples() const {
  if (!encoded_) return samples;
  Encoded& e = *encoded_;
  // Callers arriving during the conversion wait for it, so none sees half-filled samples. The raw
  // bytes are freed afterwards, but count stays, which lets Frames answer without converting.
  std::call_once(e.converted, [&e] {
    Convert(e.bytes.data() + e.offset, e.count, e.bits, e.isFloat, e.samples);
    e.bytes = {};
  });
  return e.samples;
}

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
  WavFormat format;
  if (!ReadWavFormat(bytes, ctx, format)) return nullptr;
  auto clip = NewClip(name, format);
  // Held by a shared pointer, so copies of the clip share one conversion and its result.
  clip->encoded_ = std::make_shared<Encoded>();
  Encoded& e = *clip->encoded_;
  e.bytes = std::move(bytes);
  e.offset = format.offset;
  e.count = format.count;
  e.bits = format.bits;
  e.isFloat = format.isFloat;
  return clip;
}

std::shared_ptr<AudioClip> AudioClip::FromWav(const std::string& name, std::span<const uint8_t> bytes,
                                              ReadContext& ctx) {
  WavFormat format;
  if (!ReadWavFormat(bytes, ctx, format)) return nullptr;
  auto clip = NewClip(name, format);
  // The bytes are only borrowed from the caller, so they are converted before returning.
  Convert(bytes.data() + format.offset, format.count, format.bits, format.isFloat, clip->samples);
  return clip;
}

std::vector<uint8_t> AudioClip::ToWav16() const {
  const std::vector<float>& samples = Samples();
  const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
  std::vector<uint8_t> out;
  out.reserve(44 + dataBytes);
  PutTag(out, "RIFF");
  // Counts what follows this field: the 44-byte header less its first 8 bytes, plus the samples.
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
    // Clamped before scaling, so loud samples cannot overflow 16 bits: 1.5 is written as 32767 and
    // 0.5 as 16384.
    const float c = std::fmax(-1.0f, std::fmin(1.0f, s));
    Put16(out, static_cast<uint16_t>(static_cast<int16_t>(std::lround(c * 32767.0f))));
  }
  return out;
}

}  // namespace engine
