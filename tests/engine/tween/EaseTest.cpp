/*
 * Checks the easing functions against a table of reference values, and checks that an ease can be
 * read from and written to data by its name. The table holds three inner points for each kind,
 * while the end points and out-of-range progress are tested by rule. The data test reuses one
 * variable across several reads, so its last check depends on the reads before it.
 */
#include "engine/tween/Ease.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene/Fields.h"

namespace engine {
namespace {

struct EaseRow {
  Ease ease;
  // The ends are not stored because each kind must give exactly 0 at t = 0 and 1 at t = 1. As an
  // example of a row, OutQuad at 0.25 is 1 - 0.75 * 0.75 = 0.4375.
  float at[3];  // values at t = 0.25, 0.5, 0.75
};

// Values from the standard formulas, worked out independently in double precision.
const EaseRow kRows[] = {
    {Ease::Linear, {0.250000f, 0.500000f, 0.750000f}},
    {Ease::InSine, {0.076120f, 0.292893f, 0.617317f}},
    {Ease::OutSine, {0.382683f, 0.707107f, 0.923880f}},
    {Ease::InOutSine, {0.146447f, 0.500000f, 0.853553f}},
    {Ease::InQuad, {0.062500f, 0.250000f, 0.562500f}},
    {Ease::OutQuad, {0.437500f, 0.750000f, 0.937500f}},
    {Ease::InOutQuad, {0.125000f, 0.500000f, 0.875000f}},
    {Ease::InCubic, {0.015625f, 0.125000f, 0.421875f}},
    {Ease::OutCubic, {0.578125f, 0.875000f, 0.984375f}},
    {Ease::InOutCubic, {0.062500f, 0.500000f, 0.937500f}},
    {Ease::InQuart, {0.003906f, 0.062500f, 0.316406f}},
    {Ease::OutQuart, {0.683594f, 0.937500f, 0.996094f}},
    {Ease::InOutQuart, {0.031250f, 0.500000f, 0.968750f}},
    {Ease::InQuint, {0.000977f, 0.031250f, 0.237305f}},
    {Ease::OutQuint, {0.762695f, 0.968750f, 0.999023f}},
    {Ease::InOutQuint, {0.015625f, 0.500000f, 0.984375f}},
    {Ease::InExpo, {0.005524f, 0.031250f, 0.176777f}},
    {Ease::OutExpo, {0.823223f, 0.968750f, 0.994476f}},
    {Ease::InOutExpo, {0.015625f, 0.500000f, 0.984375f}},
    {Ease::InCirc, {0.031754f, 0.133975f, 0.338562f}},
    {Ease::OutCirc, {0.661438f, 0.866025f, 0.968246f}},
    {Ease::InOutCirc, {0.066987f, 0.500000f, 0.933013f}},
    {Ease::InBack, {-0.064137f, -0.087698f, 0.182590f}},
    {Ease::OutBack, {0.817410f, 1.087697f, 1.064137f}},
    {Ease::InOutBack, {-0.099682f, 0.500000f, 1.099682f}},
    {Ease::InElastic, {-0.005524f, -0.015625f, 0.088388f}},
    {Ease::OutElastic, {0.911612f, 1.015625f, 1.005524f}},
    {Ease::InOutElastic, {0.011969f, 0.500000f, 0.988031f}},
    {Ease::InBounce, {0.027344f, 0.234375f, 0.527344f}},
    {Ease::OutBounce, {0.472656f, 0.765625f, 0.972656f}},
    {Ease::InOutBounce, {0.117188f, 0.500000f, 0.882812f}},
};

TEST(EaseTest, MatchesFormulasAndEndpointsForEveryKind) {
  // A new ease kind needs a row here as well, or the sizes stop matching.
  ASSERT_EQ(std::size(kRows), static_cast<size_t>(kEaseCount));
  const float ts[3] = {0.25f, 0.5f, 0.75f};
  for (const EaseRow& row : kRows) {
    // The enum value is the index into the name table, so names and enumerators have to keep the
    // same order.
    const char* name = EnumNames<Ease>::names[static_cast<size_t>(row.ease)];
    SCOPED_TRACE(name);
    // The ends are compared exactly, even for the back and elastic kinds that leave 0..1 on the
    // way. The inner points get a tolerance because the table is rounded to six decimals.
    EXPECT_EQ(Evaluate(row.ease, 0.0f), 0.0f);
    EXPECT_EQ(Evaluate(row.ease, 1.0f), 1.0f);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(Evaluate(row.ease, ts[i]), row.at[i], 2e-6f) << "t = " << ts[i];
    // progress outside 0..1 is clamped
    EXPECT_EQ(Evaluate(row.ease, -0.5f), 0.0f);
    EXPECT_EQ(Evaluate(row.ease, 1.5f), 1.0f);
  }
}

TEST(EaseTest, ReadsFromDataByName) {
  std::vector<DataError> errors;
  ReadContext ctx("test.json", errors);
  Ease e = Ease::Linear;
  Codec<Ease>::Read(Json("OutQuad"), e, ctx);
  EXPECT_EQ(e, Ease::OutQuad);
  Codec<Ease>::Read(Json("InOutBounce"), e, ctx);
  EXPECT_EQ(e, Ease::InOutBounce);
  EXPECT_TRUE(errors.empty());
  EXPECT_EQ(Codec<Ease>::Write(Ease::OutElastic), Json("OutElastic"));

  // The name is misspelled on purpose. A failed read adds one error that quotes the bad name and
  // leaves the target as it was, here InOutBounce from the read above.
  Codec<Ease>::Read(Json("OutQaud"), e, ctx);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].message.find("OutQaud"), std::string::npos);
  EXPECT_EQ(e, Ease::InOutBounce);
}

}  // namespace
}  // namespace engine
