/*
 * Tests sound from file to output: WAV data is read through the asset store, and the mixer is
 * called directly so its output can be compared sample by sample. Clips are built in memory or
 * written by hand into a temporary directory. The mixer tests share one fixture that mixes at 8000
 * Hz, the default rate of the constant clips, so a clip frame equals an output frame unless a test
 * picks another rate. Mixing moves the voices on, so the order of the Mix calls matters.
 */
#include <gtest/gtest.h>

#include "engine/audio/AudioSystem.h"
#include "engine/audio/SoundPlayer.h"
#include "engine/testing/TestWorld.h"
#include "support/TempDir.h"

using namespace engine;

namespace {

std::shared_ptr<AudioClip> Constant(std::string name, float value, size_t frames, int rate = 8000) {
  auto clip = std::make_shared<AudioClip>();
  clip->name = std::move(name);
  clip->sampleRate = rate;
  clip->channels = 1;
  clip->samples.assign(frames, value);
  return clip;
}

std::string Bytes(const std::vector<uint8_t>& v) {
  // Built from the range, so zero bytes in the file data are kept.
  return std::string(v.begin(), v.end());
}

// A WAV file by hand: the header fields that vary between the cases, then raw sample bytes.
std::string Wav(uint16_t format, uint16_t channels, uint32_t rate, uint16_t bits, const std::string& data) {
  std::string out;
  // WAV numbers are little-endian: the low byte goes out first.
  const auto u16 = [&](uint16_t v) { out += static_cast<char>(v & 0xFF), out += static_cast<char>(v >> 8); };
  const auto u32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  out += "RIFF";
  // The size leaves out the first 8 bytes: 4 for "WAVE", 24 for the format chunk and 8 for the
  // data header make 36, then the samples.
  u32(static_cast<uint32_t>(36 + data.size()));
  out += "WAVEfmt ";
  u32(16);
  u16(format);
  u16(channels);
  u32(rate);
  u32(rate * channels * bits / 8);
  u16(static_cast<uint16_t>(channels * bits / 8));
  u16(bits);
  out += "data";
  u32(static_cast<uint32_t>(data.size()));
  return out + data;
}

TEST(AudioClipTest, WavFilesRoundTripThroughTheAssets) {
  test_support::TempDir dir;
  AudioClip stereo;
  stereo.name = "Hit";
  stereo.sampleRate = 22050;
  stereo.channels = 2;
  // Left and right alternate, so six values are three frames. They include both ends of the range,
  // 1 and -1.
  stereo.samples = {0.0f, 0.5f, -0.5f, 1.0f, -1.0f, 0.25f};
  dir.Write("sounds/Hit.wav", Bytes(stereo.ToWav16()));
  // 8-bit mono: 0x00 is -1, 0x80 is 0, 0xC0 is +0.5
  dir.Write("sounds/Blip.wav", Wav(1, 1, 11025, 8, std::string("\x00\x80\xC0", 3)));

  Assets assets(dir.path());
  std::vector<DataError> errors;
  auto hit = assets.Get<AudioClip>("Hit", &errors);
  auto blip = assets.Get<AudioClip>("Blip", &errors);
  ASSERT_TRUE(errors.empty()) << errors[0].ToString();
  ASSERT_NE(hit, nullptr);
  EXPECT_EQ(hit->sampleRate, 22050);
  EXPECT_EQ(hit->channels, 2);
  ASSERT_EQ(hit->Frames(), 3u);
  ASSERT_EQ(hit->Samples().size(), stereo.samples.size());
  // 16-bit steps are about 0.00003 wide, so values return nearly but not exactly. The 8-bit values
  // below are multiples of 1/128 and can be compared exactly.
  for (size_t i = 0; i < stereo.samples.size(); ++i)
    EXPECT_NEAR(hit->Samples()[i], stereo.samples[i], 1e-4f) << i;
  EXPECT_NEAR(hit->Length(), 3.0f / 22050, 1e-9f);
  ASSERT_NE(blip, nullptr);
  EXPECT_EQ(blip->sampleRate, 11025);
  EXPECT_EQ(blip->Frames(), 3u);
  EXPECT_EQ(blip->Samples(), (std::vector<float>{-1.0f, 0.0f, 0.5f}));
}

TEST(AudioClipTest, BadFilesFailWithAnErrorNamingTheFile) {
  struct Case {
    const char* name;
    std::string bytes;
    const char* message;
  };
  // The message is only a part of the expected text. Cutting the last file at 36 bytes keeps the
  // 12-byte RIFF header and the 24-byte format chunk and ends right before the data header.
  const std::vector<Case> cases{
      {"Text", "hello, not a sound", "not a WAV file"},
      {"Compressed", Wav(2, 1, 8000, 4, "ab"), "unsupported WAV encoding 2"},
      {"TwelveBit", Wav(1, 1, 8000, 12, "ab"), "12 bits"},
      {"NoData", Wav(1, 1, 8000, 16, "").substr(0, 36), "no data chunk"},
  };
  test_support::TempDir dir;
  for (const Case& c : cases) dir.Write(std::string("sounds/") + c.name + ".wav", c.bytes);
  Assets assets(dir.path());
  for (const Case& c : cases) {
    // A new list per case, so the count of one error belongs to this file alone.
    std::vector<DataError> errors;
    EXPECT_EQ(assets.Get<AudioClip>(c.name, &errors), nullptr) << c.name;
    ASSERT_EQ(errors.size(), 1u) << c.name;
    EXPECT_NE(errors[0].file.find(std::string("sounds/") + c.name + ".wav"), std::string::npos) << c.name;
    EXPECT_NE(errors[0].message.find(c.message), std::string::npos) << c.name << ": " << errors[0].message;
  }
  std::vector<DataError> errors;
  EXPECT_EQ(assets.Get<AudioClip>("Missing", &errors), nullptr);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].ToString().find("Missing.wav: $: file not found"), std::string::npos);
}

class MixerTest : public testing::Test {
 protected:
  void SetUp() override { audio().SetOutputActive(true); }
  AudioSystem& audio() { return AudioSystem::Of(tw.world()); }
  std::vector<float> Mix(size_t frames, int channels = 1) {
    // Filled with a value no mix can give, since output is clamped to 1: a sample the mixer failed
    // to write, or only added to, stands out.
    std::vector<float> out(frames * static_cast<size_t>(channels), 99.0f);
    audio().Mix(out.data(), frames, channels, 8000);
    return out;
  }
  TestWorld tw;
};

TEST_F(MixerTest, OverlappingOneShotsSumClampedUntilTheyEnd) {
  EXPECT_TRUE(audio().PlayOneShot(Constant("a", 0.3f, 4), 1.0f));
  EXPECT_TRUE(audio().PlayOneShot(Constant("b", 0.5f, 2), 1.0f));
  EXPECT_TRUE(audio().PlayOneShot(Constant("c", 0.8f, 1), 0.5f));
  const std::vector<float> out = Mix(6);
  const std::vector<float> expected{1.0f, 0.8f, 0.3f, 0.3f, 0.0f, 0.0f};  // 0.3 + 0.5 + 0.4 clamps to 1
  for (size_t i = 0; i < out.size(); ++i) EXPECT_NEAR(out[i], expected[i], 1e-6f) << i;
  // The voices are gone once their clips end, but the record of what was played stays.
  EXPECT_EQ(audio().ActiveVoices(), 0);
  ASSERT_EQ(audio().Played().size(), 3u);
  EXPECT_EQ(audio().Played()[2].clip, "c");
  EXPECT_EQ(audio().Played()[2].volume, 0.5f);

  // mono into stereo at twice the clip's rate: interpolated between frames, the same on both channels
  auto slow = Constant("slow", 0.2f, 2, 4000);
  slow->samples[1] = 0.6f;
  audio().PlayOneShot(slow);
  const std::vector<float> stereo = Mix(5, 2);
  // At half the output rate the clip moves 0.5 frames per step: positions 0, 0.5, 1 and 1.5 give
  // 0.2, 0.4, 0.6 and 0.6, as the last frame has no successor to blend with. Position 2 is past
  // the end.
  const std::vector<float> frames{0.2f, 0.4f, 0.6f, 0.6f, 0.0f};
  for (size_t i = 0; i < stereo.size(); ++i) EXPECT_NEAR(stereo[i], frames[i / 2], 1e-6f) << i;
}

TEST_F(MixerTest, TheMasterSwitchSilencesAndRecordsNothing) {
  // 100 frames are far more than the 9 mixed here, so the silence below cannot come from the clip
  // running out.
  audio().PlayOneShot(Constant("long", 0.5f, 100));
  EXPECT_NEAR(Mix(1)[0], 0.5f, 1e-6f);
  audio().SetEnabled(false);
  EXPECT_FALSE(audio().PlayOneShot(Constant("a", 0.5f, 10)));
  for (float s : Mix(4)) EXPECT_EQ(s, 0.0f) << "a running voice falls silent too";
  // The sound refused while switched off is not counted.
  EXPECT_EQ(audio().PlayedCount(), 1);
  audio().SetEnabled(true);
  for (float s : Mix(4)) EXPECT_EQ(s, 0.0f) << "voices stopped by the switch stay stopped";
}

TEST_F(MixerTest, SoundPlayerPlaysScaledUnlessMutedOrDisabled) {
  GameObject* go = tw->CreateObject("Speaker");
  auto* player = go->AddComponent<SoundPlayer>();
  player->volume = 0.5f;
  auto clip = Constant("Merge", 0.8f, 8);
  EXPECT_TRUE(player->PlayOneShot(clip, 0.5f));
  player->mute = true;
  EXPECT_FALSE(player->PlayOneShot(clip));
  // Unmuted before the player is disabled, so each refusal has a single cause.
  player->mute = false;
  player->SetEnabled(false);
  EXPECT_FALSE(player->PlayOneShot(clip));
  ASSERT_EQ(audio().Played().size(), 1u);
  EXPECT_EQ(audio().Played()[0].source, "Speaker");
  // The volumes of the player and of the call multiply: 0.5 * 0.5 = 0.25. A refused call that
  // still started a voice would make the sum louder.
  EXPECT_NEAR(Mix(1)[0], 0.8f * 0.25f, 1e-6f);
}

}  // namespace
