/*
 * Checks curve evaluation between, on and outside the keys, then key insertion and the data
 * format. A key is written as time, value, in tangent, out tangent, and the expected values follow
 * from the cubic Hermite formula on those four numbers. Evaluation first brings a time outside the
 * keys back into their range by the wrap mode of that side.
 */
#include "engine/core/AnimationCurve.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/scene/Fields.h"

namespace engine {
namespace {

using Wrap = AnimationCurve::WrapMode;

TEST(AnimationCurveTest, EmptyAndSingleKey) {
  EXPECT_EQ(AnimationCurve().Evaluate(0.3f), 0.0f);
  // With one key the range has no length to loop over, so the wrap modes must have no effect:
  // times before, on and after the key give its value.
  AnimationCurve one({{2.0f, 7.0f, 1.0f, 1.0f}}, Wrap::Loop, Wrap::PingPong);
  for (float t : {-5.0f, 2.0f, 9.0f}) EXPECT_EQ(one.Evaluate(t), 7.0f);
}

TEST(AnimationCurveTest, HermiteBetweenKeys) {
  struct Row {
    const char* what;
    AnimationCurve curve;
    float t;
    float expected;
  };
  // three keys: (0, 0) slope 2 out, (1, 1) slope 0, (3, -1) slope -1 in
  const AnimationCurve three({{0, 0, 0, 2}, {1, 1, 0, 0}, {3, -1, -1, 0}});
  // Ease in-out has flat ends, so it follows 3s² - 2s³: s = 0.25 gives 0.1875 - 0.03125 = 0.15625.
  // Scaled from 2 to 6 that is 2 + 4 * 0.15625 = 2.625.
  const Row rows[] = {
      {"linear is straight", AnimationCurve::Linear(0, 0, 1, 1), 0.3f, 0.3f},
      {"linear on a range", AnimationCurve::Linear(2, 10, 4, 20), 3.5f, 17.5f},
      {"ease in-out quarter", AnimationCurve::EaseInOut(0, 0, 1, 1), 0.25f, 0.15625f},
      {"ease in-out middle", AnimationCurve::EaseInOut(0, 0, 1, 1), 0.5f, 0.5f},
      {"ease in-out scaled", AnimationCurve::EaseInOut(0, 2, 2, 6), 0.5f, 2.625f},
      {"constant", AnimationCurve::Constant(0, 1, 4), 0.6f, 4.0f},
      // s = 0.5, dt = 1: 0.5 * 1 + 0.125 * 2 = 0.75
      {"out tangent of the first key", three, 0.5f, 0.75f},
      // s = 0.5, dt = 2: 0.5 * 1 + 0.5 * -1 + (-0.125) * 2 * -1 = 0.25
      {"in tangent of the last key", three, 2.0f, 0.25f},
      {"on a key", three, 1.0f, 1.0f},
  };
  for (const Row& r : rows) EXPECT_NEAR(r.curve.Evaluate(r.t), r.expected, 1e-5f) << r.what;
}

TEST(AnimationCurveTest, SlopeAtKeysFollowsTangents) {
  const AnimationCurve c({{0, 0, 0, 3}, {1, 1, -2, 0}});
  // The slopes are measured from inside the curve, next to the keys. The bend of the curve over
  // this step adds an error of up to about 0.004, which the tolerance of 0.01 has to cover.
  const float h = 1e-3f;
  EXPECT_NEAR((c.Evaluate(h) - c.Evaluate(0)) / h, 3.0f, 1e-2f);
  EXPECT_NEAR((c.Evaluate(1) - c.Evaluate(1 - h)) / h, -2.0f, 1e-2f);
}

TEST(AnimationCurveTest, WrapModes) {
  struct Row {
    Wrap pre, post;
    float t;
    float expected;
  };
  // a ramp from (1, 0) to (3, 2)
  const Row rows[] = {
      {Wrap::Clamp, Wrap::Clamp, 0.0f, 0.0f},        {Wrap::Clamp, Wrap::Clamp, 5.0f, 2.0f},
      {Wrap::Loop, Wrap::Loop, 3.5f, 0.5f},          {Wrap::Loop, Wrap::Loop, 7.25f, 0.25f},
      {Wrap::Loop, Wrap::Loop, 0.5f, 1.5f},          {Wrap::PingPong, Wrap::PingPong, 3.5f, 1.5f},
      {Wrap::PingPong, Wrap::PingPong, 5.5f, 0.5f},  {Wrap::PingPong, Wrap::PingPong, 0.5f, 0.5f},
      {Wrap::PingPong, Wrap::PingPong, -1.5f, 1.5f}, {Wrap::Clamp, Wrap::Loop, -3.0f, 0.0f},
      {Wrap::Loop, Wrap::Clamp, 9.0f, 2.0f},
  };
  // The range is 2 long. Loop takes 7.25 back by 6 to 1.25, giving 0.25; PingPong runs 5.5 through
  // one full trip of 4 to 1.5, giving 0.5. The last two rows mix modes to show that each side uses
  // its own.
  for (const Row& r : rows) {
    const AnimationCurve c({{1, 0, 1, 1}, {3, 2, 1, 1}}, r.pre, r.post);
    EXPECT_NEAR(c.Evaluate(r.t), r.expected, 1e-5f)
        << "pre " << static_cast<int>(r.pre) << " post " << static_cast<int>(r.post) << " t " << r.t;
  }
}

TEST(AnimationCurveTest, AddKeyKeepsTimeOrder) {
  AnimationCurve c;
  c.AddKey(2, 20);
  c.AddKey(0, 0);
  // The return value is the index the key ended up at, here between the two that were added out of
  // order.
  EXPECT_EQ(c.AddKey(1, 10), 1);
  ASSERT_EQ(c.Length(), 3u);
  EXPECT_EQ(c.Keys()[0].time, 0.0f);
  EXPECT_EQ(c.Keys()[2].time, 2.0f);
  EXPECT_EQ(c.StartTime(), 0.0f);
  EXPECT_EQ(c.EndTime(), 2.0f);
  EXPECT_NEAR(c.Evaluate(1.0f), 10.0f, 1e-6f);
}

TEST(AnimationCurveTest, ReadsFromData) {
  const Json j = Json::parse(R"({
    "keys": [{"time": 0, "value": 0, "inTangent": 0, "outTangent": 1},
             {"time": 1, "value": 1, "inTangent": 1, "outTangent": 0}],
    "preWrap": "Clamp", "postWrap": "Loop"})");
  std::vector<DataError> errors;
  // The context writes to the same list for the whole test, so the final count of 2 holds only if
  // the good reads added nothing.
  ReadContext ctx("curves.json", errors);
  AnimationCurve c;
  Codec<AnimationCurve>::Read(j, c, ctx);
  EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors[0].ToString());
  ASSERT_EQ(c.Length(), 2u);
  EXPECT_EQ(c.Keys()[0].outTangent, 1.0f);
  EXPECT_EQ(c.PostWrap(), Wrap::Loop);
  // 1.5 lies past the last key and loops back to 0.5 on a straight line.
  EXPECT_NEAR(c.Evaluate(1.5f), 0.5f, 1e-5f);

  // written out and read back it is the same curve
  AnimationCurve back;
  Codec<AnimationCurve>::Read(Codec<AnimationCurve>::Write(c), back, ctx);
  EXPECT_EQ(back, c);

  // Two mistakes in one document: both must be reported by a single read, the key first and the
  // wrap mode second.
  const Json bad = Json::parse(R"({"keys": [{"time": 0, "value": "x"}], "postWrap": "Bounce"})");
  Codec<AnimationCurve>::Read(bad, back, ctx);
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_NE(errors[0].path.find("keys"), std::string::npos) << errors[0].ToString();
  EXPECT_NE(errors[0].path.find("value"), std::string::npos) << errors[0].ToString();
  EXPECT_NE(errors[1].message.find("Bounce"), std::string::npos) << errors[1].ToString();
}

}  // namespace
}  // namespace engine
