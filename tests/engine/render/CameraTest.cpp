/*
 * Checks a camera's conversions between world and screen, its rays and matrices, and the lookup of
 * the main camera. Screen points hold pixels in x and y, with y growing upwards, and the distance
 * along the camera's forward axis in z. Where a test sets no screen size, the test world's 720 x
 * 1280 applies, so 360, 640 is the centre.
 */
#include <gtest/gtest.h>

#include "engine/render/Camera.h"
#include "engine/testing/TestWorld.h"

using namespace engine;

namespace {

// The tolerance applies to each axis on its own, so a failure shows which axis is off.
void ExpectNear(const Vec3& a, const Vec3& b, float tol, const char* what) {
  EXPECT_NEAR(a.x, b.x, tol) << what;
  EXPECT_NEAR(a.y, b.y, tol) << what;
  EXPECT_NEAR(a.z, b.z, tol) << what;
}

// The camera belongs to the test world, so the pointer must not be used after tw is gone.
Camera* MakeCamera(TestWorld& tw, Vec3 position, Vec3 euler, bool ortho) {
  GameObject* go = tw->CreateObject("Camera");
  go->GetTransform().SetPosition(position);
  go->GetTransform().SetEulerAngles(euler);
  Camera* cam = go->AddComponent<Camera>();
  cam->SetOrthographic(ortho);
  // Both lens settings are given whatever the mode, so a test can switch mode later or override
  // just one.
  cam->SetFieldOfView(50.0f);
  cam->SetOrthographicSize(7.0f);
  return cam;
}

}  // namespace

TEST(CameraTest, ScreenAndWorldRoundTrips) {
  struct Case {
    const char* name;
    bool ortho;
    Vec3 position, euler;
  };
  const Case cases[] = {
      {"perspective", false, {1, 12, -9}, {35, 20, 0}},
      {"perspective rolled", false, {-3, 4, 2}, {-10, 200, 15}},
      {"orthographic", true, {0, 20, -5}, {60, -30, 0}},
  };
  // The centre, two opposite corners and a point close to the camera, at depths from 0.5 to 40.
  const Vec3 screens[] = {{360, 640, 10}, {0, 0, 5}, {720, 1280, 40}, {100, 1100, 0.5f}};
  for (const Case& c : cases) {
    TestWorld tw;
    Camera* cam = MakeCamera(tw, c.position, c.euler, c.ortho);
    for (const Vec3& s : screens) {
      const Vec3 world = cam->ScreenToWorldPoint(s);
      // Looser than the world check below: at pixel values above 1024 neighbouring floats already
      // lie about 0.0001 apart.
      ExpectNear(cam->WorldToScreenPoint(world), s, 1e-2f, c.name);
    }
    // For the rolled camera, turned by 200 degrees, this point lies behind the lens, so the round
    // trip must hold for negative depths too.
    const Vec3 p{2, 1, 15};
    ExpectNear(cam->ScreenToWorldPoint(cam->WorldToScreenPoint(p)), p, 1e-3f, c.name);
  }
}

TEST(CameraTest, KnownProjections) {
  TestWorld tw;
  tw->Input().screenSize = {1000, 1000};
  Camera* cam = MakeCamera(tw, {0, 0, 0}, {0, 0, 0}, false);
  cam->SetFieldOfView(90.0f);
  // at depth 1 a 90 degree view spans -1..1 on both axes of a square screen
  ExpectNear(cam->WorldToScreenPoint({1, 0, 1}), {1000, 500, 1}, 1e-2f, "right edge");
  // At depth 2 the same view spans -2..2, so y = -2 falls on pixel row 0.
  ExpectNear(cam->WorldToScreenPoint({0, -2, 2}), {500, 0, 2}, 1e-2f, "bottom edge");
  ExpectNear(cam->WorldToScreenPoint({0, 0, -4}), {500, 500, -4}, 1e-2f, "behind keeps a negative depth");

  // orthographic size 5 on a 720x1280 screen: 5 units up, 5 * 720 / 1280 across
  tw->Input().screenSize = {720, 1280};
  cam->SetOrthographic(true);
  cam->SetOrthographicSize(5.0f);
  // In orthographic mode depth does not scale x or y: depth 10 here and 3 below still land exactly
  // on the edges.
  ExpectNear(cam->WorldToScreenPoint({0, 5, 10}), {360, 1280, 10}, 1e-2f, "top centre");
  ExpectNear(cam->WorldToScreenPoint({-2.8125f, 0, 3}), {0, 640, 3}, 1e-2f, "left edge");
}

TEST(CameraTest, ScreenCentreRayGoesAlongForward) {
  for (bool ortho : {false, true}) {
    TestWorld tw;
    Camera* cam = MakeCamera(tw, {4, 9, -6}, {40, -25, 10}, ortho);
    const Ray ray = cam->ScreenPointToRay({360, 640});
    const Vec3 forward = cam->GetTransform().Forward();
    ExpectNear(ray.direction, forward, 1e-4f, ortho ? "ortho direction" : "perspective direction");
    ExpectNear(ray.origin, Vec3(4, 9, -6) + forward * cam->NearClipPlane(), 1e-4f,
               "origin on the near plane");
    // an off-centre ray passes through the point the screen position names
    const Ray side = cam->ScreenPointToRay({100, 1000});
    // Depth 30 is arbitrary, as points at other depths lie on the same ray. The direction is
    // measured from the ray's own origin, because orthographic rays run parallel and start at
    // different places.
    const Vec3 target = cam->ScreenToWorldPoint({100, 1000, 30});
    const Vec3 toTarget = glm::normalize(target - side.origin);
    ExpectNear(side.direction, toTarget, 1e-4f, "off-centre ray");
  }
}

TEST(CameraTest, MatricesAgreeWithScreenPoints) {
  for (bool ortho : {false, true}) {
    TestWorld tw;
    tw->Input().screenSize = {1080, 2340};
    Camera* cam = MakeCamera(tw, {1, 6, -8}, {25, 15, 0}, ortho);
    const Vec3 p{3, 2, 6};
    // Vectors are columns, so the view applies first and the projection second.
    const Vec4 clip = cam->Projection() * cam->View() * Vec4(p, 1.0f);
    const Vec3 ndc = Vec3(clip) / clip.w;
    const Vec3 s = cam->WorldToScreenPoint(p);
    // Maps -1..1 to 0..1 and then to pixels, so 0 becomes 540 on a screen 1080 wide.
    EXPECT_NEAR((ndc.x * 0.5f + 0.5f) * 1080.0f, s.x, 1e-2f);
    EXPECT_NEAR((ndc.y * 0.5f + 0.5f) * 2340.0f, s.y, 1e-2f);
    EXPECT_GT(ndc.z, -1.0f);
    EXPECT_LT(ndc.z, 1.0f);
    // near and far planes land on the ends of the depth range
    const Vec3 f = cam->GetTransform().Forward();
    const Vec3 pos = cam->GetTransform().Position();
    // Depth runs from -1 at the near plane to 1 at the far plane, the OpenGL convention.
    for (auto [d, want] : {std::pair{cam->NearClipPlane(), -1.0f}, std::pair{cam->FarClipPlane(), 1.0f}}) {
      const Vec4 c = cam->Projection() * cam->View() * Vec4(pos + f * d, 1.0f);
      EXPECT_NEAR(c.z / c.w, want, 1e-3f);
    }
  }
}

TEST(CameraTest, AspectFollowsTheScreen) {
  TestWorld tw;
  Camera* cam = MakeCamera(tw, {0, 0, 0}, {0, 0, 0}, true);
  cam->SetOrthographicSize(5.0f);
  EXPECT_FLOAT_EQ(cam->Aspect(), 720.0f / 1280.0f);
  const Vec3 edge = cam->ScreenToWorldPoint({720, 640, 1});
  tw->Input().screenSize = {1080, 2340};
  EXPECT_FLOAT_EQ(cam->Aspect(), 1080.0f / 2340.0f);
  // the same height shows less width on the taller screen
  const Vec3 tallEdge = cam->ScreenToWorldPoint({1080, 1170, 1});
  // The half-height of 5 is fixed and the half-width follows the aspect: 5 * 0.5625 = 2.8125 here,
  // about 2.31 on the taller screen.
  EXPECT_NEAR(edge.x, 5.0f * 720.0f / 1280.0f, 1e-4f);
  EXPECT_NEAR(tallEdge.x, 5.0f * 1080.0f / 2340.0f, 1e-4f);
}

TEST(CameraTest, MainIsTheFirstEnabledCameraTaggedMainCamera) {
  TestWorld tw;
  EXPECT_EQ(Camera::Main(tw.world()), nullptr);
  Camera* untagged = MakeCamera(tw, {}, {}, false);
  Camera* first = MakeCamera(tw, {}, {}, false);
  Camera* second = MakeCamera(tw, {}, {}, false);
  first->GetGameObject().SetTag("MainCamera");
  second->GetGameObject().SetTag("MainCamera");
  // The untagged camera is older but passed over; of the two tagged ones the earlier wins.
  EXPECT_EQ(Camera::Main(tw.world()), first);
  EXPECT_EQ(Camera::All(tw.world()).size(), 3u);

  // Disabling the component and deactivating its object both take a camera out of the lookup and
  // the list.
  first->SetEnabled(false);
  EXPECT_EQ(Camera::Main(tw.world()), second);
  second->GetGameObject().SetActive(false);
  EXPECT_EQ(Camera::Main(tw.world()), nullptr);
  EXPECT_EQ(Camera::All(tw.world()), std::vector<Camera*>{untagged});

  tw->Destroy(untagged->GetGameObject());
  // A frame runs between the destroy and the check, so the test does not promise that the list is
  // empty any sooner.
  tw.Frames(1);
  EXPECT_TRUE(Camera::All(tw.world()).empty());
}
