/*
 * Records a scripted session of 80 frames to a file, replays it in a second world with the same
 * seed and expects exactly equal positions, then feeds malformed recordings to the reader and
 * checks its messages. DragMover turns pointer input, random noise and frame time into movement,
 * so a value lost or rounded in the file shows up as a different position. Both runs set the input
 * first and step the world afterwards.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "engine/input/InputRecorder.h"
#include "engine/input/InputReplay.h"
#include "engine/testing/TestWorld.h"
#include "support/TempDir.h"

using namespace engine;

namespace {

// Moves its object by the pointer's drag (plus a little seeded noise) and counts presses.
class DragMover : public Behaviour {
 public:
  int presses = 0;
  // On the frame of a press last_ is set before the held branch reads it, so a drag starts with
  // zero pointer movement instead of a jump from where the previous drag ended.
  void Update() override {
    const InputState& in = GetWorld().Input();
    if (in.pointerDown) {
      ++presses;
      last_ = in.pointerPosition;
    }
    if (in.pointerHeld) {
      const Vec2 d = (in.pointerPosition - last_) * 0.01f;
      // Noise is drawn only while the pointer is held, so one held frame too many or too few would
      // shift every later draw and show in the positions.
      const float noise = GetWorld().GetRandom().Range(-0.01f, 0.01f);
      GetTransform().Translate({d.x + noise, d.y, GetWorld().GetTime().deltaTime});
      last_ = in.pointerPosition;
    }
  }

 private:
  Vec2 last_{0.0f};
};

struct Session {
  std::vector<Vec3> positions;  // after every frame
  std::vector<float> frameTimes;
  int presses = 0;
};

DragMover* MakeScene(TestWorld& tw) {
  return tw->CreateObject("Mover")->AddComponent<DragMover>();
}

// A scripted session: two drags with odd frame times, a screen rotation and some typing.
void Script(int frame, InputState& in, float& dt) {
  // Frames 3, 10, 17 and so on get the odd time, so a replay that assumed a fixed step would fail.
  dt = frame % 7 == 3 ? 0.0213f : 1.0f / 60.0f;
  // Set on this one frame only; later frames rely on the value staying in the input state.
  if (frame == 40) in.screenSize = {1080, 2340};
  // The quote and the non-ASCII bytes have to survive being written to the file and read back.
  if (frame == 12) in.textInput = "a\"b\xC3\xA9";
  // Held during frames 5 to 29 and 50 to 69, which makes the two presses the test expects.
  const bool held = (frame >= 5 && frame < 30) || (frame >= 50 && frame < 70);
  const Vec2 p{100.0f + 7.3f * static_cast<float>(frame), 300.0f + 2.1f * static_cast<float>(frame % 11)};
  in.SetPointer(p, held);
}

}  // namespace

TEST(InputRecordingTest, ReplayReproducesTheSession) {
  test_support::TempDir dir;
  const auto file = dir.path() / "session.input";
  Session recorded;
  {
    TestWorld tw(WorldConfig{{}, 42});
    DragMover* mover = MakeScene(tw);
    InputRecorder rec;
    std::string error;
    ASSERT_TRUE(rec.Open(file, {"Level_3", 42}, &error)) << error;
    for (int f = 0; f < 80; ++f) {
      float dt;
      Script(f, tw->Input(), dt);
      // Recorded before the step, so the file holds the input this frame is about to use.
      rec.Record(dt, tw->Input());
      tw->Step(dt);
      recorded.positions.push_back(mover->GetTransform().Position());
      recorded.frameTimes.push_back(dt);
    }
    recorded.presses = mover->presses;
    EXPECT_EQ(rec.FrameCount(), 80);
    EXPECT_TRUE(rec.Close());
  }
  ASSERT_EQ(recorded.presses, 2);

  InputReplay replay;
  std::string error;
  ASSERT_TRUE(replay.Open(file, &error)) << error;
  EXPECT_EQ(replay.Header().scene, "Level_3");
  ASSERT_EQ(replay.Header().seed, 42u);
  ASSERT_EQ(replay.FrameCount(), 80);

  // The seed comes from the file's header; with another one the noise, and so the positions, would
  // differ.
  TestWorld tw(WorldConfig{{}, replay.Header().seed});
  DragMover* mover = MakeScene(tw);
  std::string typed;
  float dt = 0;
  int frame = 0;
  while (replay.Next(tw.world(), dt)) {
    typed += tw->Input().textInput;
    // Compared exactly, not within a tolerance: a rounded frame time would make the positions
    // drift.
    ASSERT_EQ(dt, recorded.frameTimes[frame]) << "frame " << frame;
    tw->Step(dt);
    ASSERT_EQ(mover->GetTransform().Position(), recorded.positions[frame]) << "frame " << frame;
    ++frame;
  }
  EXPECT_EQ(frame, 80);
  EXPECT_EQ(mover->presses, recorded.presses);
  EXPECT_EQ(typed, "a\"b\xC3\xA9");
  EXPECT_EQ(tw->Input().screenSize, Vec2(1080, 2340)) << "the screen size carries over from frame 40";
}

TEST(InputRecordingTest, BadRecordingsNameFileAndLine) {
  const std::string header = R"({"format":"mergecrowd-input","version":1,"scene":"S","seed":1})";
  struct Case {
    std::string content;
    std::string expected;
  };
  const Case cases[] = {
      {"", "rec.input:0: empty file"},
      {"0.016 1 2 h\n", "rec.input:1: the first line must be the JSON header"},
      {R"({"format":"other","version":1})"
       "\n",
       "rec.input:1: not an input recording"},
      {R"({"format":0,"version":1})"
       "\n",
       "rec.input:1: not an input recording"},
      {header + "\n0.016 1 2 h\n0.016 1 x h\n", "rec.input:3: expected the pointer position"},
      {header + "\n# comment\n0.016 1 2 hz\n", "rec.input:3: unknown pointer flag 'z'"},
      {header + "\n0.016 1 2 - s 720\n", "rec.input:2: expected the screen size"},
      {header + "\n0.016 1 2 - q 1\n", "rec.input:2: unknown entry \"q\""},
      {header + "\n-1 1 2 -\n", "rec.input:2: expected the frame time"},
      {header + "\ninf 1 2 -\n", "rec.input:2: expected the frame time"},
      {header + "\n0.016 nan 2 -\n", "rec.input:2: expected the pointer position"},
      {header + "\n0.016 1 -inf -\n", "rec.input:2: expected the pointer position"},
      {header + "\n0.016 1 2 - s 0 1280\n", "rec.input:2: the screen size after 's' must be at least"},
      {header + "\n0.016 1 2 - s 720 -5\n", "rec.input:2: the screen size after 's' must be at least"},
      {header + "\n0.016 1 2 - r 0 inf 0\n", "rec.input:2: expected three rotation rates"},
      {R"({"format":"mergecrowd-input","version":1,"scene":"Level\u00001"})"
       "\n",
       "rec.input:1: \"scene\" cannot hold a NUL"},
  };
  for (const Case& c : cases) {
    std::istringstream in(c.content);
    InputReplay replay;
    std::string error;
    EXPECT_FALSE(replay.Read(in, "rec.input", &error)) << c.content;
    // Matches the start of the message only, so the reader may add detail after it.
    EXPECT_EQ(error.rfind(c.expected, 0), 0u) << "got: " << error;
    // A failed read keeps no frames, even when a valid line came before the bad one.
    EXPECT_EQ(replay.FrameCount(), 0);
  }
  InputReplay replay;
  std::string error;
  EXPECT_FALSE(replay.Open("/nonexistent/dir/x.input", &error));
  EXPECT_NE(error.find("/nonexistent/dir/x.input"), std::string::npos);
  // a folder opens as a stream but cannot be read: refused by name, not thrown
  const auto folder = std::filesystem::temp_directory_path();
  EXPECT_FALSE(replay.Open(folder, &error));
  EXPECT_EQ(error, folder.string() + ": is a folder, not an input recording");
}
