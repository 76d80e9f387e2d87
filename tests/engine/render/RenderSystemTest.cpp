/*
 * Fills a test world with renderers, lights, particles, lines and cameras, runs a frame and
 * inspects what the render system gathered. LastFrame gives the batches, instance matrices and
 * overlay views, while Null().Last() gives the counts of what was drawn. Changes to components
 * show up in these once tw.Frames(1) has run again, so a frame is run between a change and its
 * check. Meshes and materials are mostly identified by address.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Primitives.h"
#include "engine/render/RenderSystem.h"
#include "engine/testing/TestWorld.h"

using namespace engine;

namespace {

// Makes a new object on each call, and the tests tell batches apart by the material's address, so
// units meant to have one look are given the same pointer.
std::shared_ptr<const Material> MakeMaterial(std::string name, Color color, bool transparent = false) {
  auto m = std::make_shared<Material>();
  m->name = std::move(name);
  m->color = color;
  m->transparent = transparent;
  return m;
}

class RenderSystemTest : public testing::Test {
 protected:
  // Returns the renderer so that a test can go on to change its materials, layer, scale or lod
  // flag. Units of one shape share the primitive's mesh, which lets them fall into one batch.
  MeshRenderer* Unit(const Vec3& position, const std::shared_ptr<const Material>& material,
                     PrimitiveShape shape = PrimitiveShape::Capsule) {
    GameObject* go = tw->CreateObject("unit");
    go->GetTransform().SetPosition(position);
    auto* r = go->AddComponent<MeshRenderer>();
    r->SetMesh(Primitives::Get(shape));
    r->SetMaterial(material);
    return r;
  }
  RenderSystem& rs() { return RenderSystem::Of(tw.world()); }
  TestWorld tw;
  std::shared_ptr<const Material> blue = MakeMaterial("Blue", {0, 0, 1, 1});
  std::shared_ptr<const Material> red = MakeMaterial("Red", {1, 0, 0, 1});
};

TEST_F(RenderSystemTest, AThousandUnitsOfOneLookAreOneInstancedDrawCall) {
  std::set<std::pair<int, int>> placed;
  for (int i = 0; i < 1000; ++i) {
    // Lays the units out 40 to a row on whole coordinates: unit 85 stands at x 5, z 2.
    Unit({static_cast<float>(i % 40), 0, static_cast<float>(i / 40)}, blue);
    placed.insert({i % 40, i / 40});
  }
  tw.Frames(1);
  const RenderStats& s = rs().Null().Last();
  EXPECT_EQ(s.drawCalls, 1);
  EXPECT_EQ(s.instances, 1000);
  const RenderFrame& f = rs().LastFrame();
  ASSERT_EQ(f.meshBatches.size(), 1u);
  EXPECT_EQ(f.meshBatches[0].mesh, Primitives::Get(PrimitiveShape::Capsule).get());
  EXPECT_EQ(f.meshBatches[0].material, blue.get());
  ASSERT_EQ(f.instances.size(), 1000u);
  std::set<std::pair<int, int>> drawn;
  // Column 3 of a glm matrix is the translation. The positions are whole numbers, so the cast to
  // int loses nothing. A unit drawn twice in place of another would shrink the set and fail the
  // comparison.
  for (const Mat4& m : f.instances) drawn.insert({static_cast<int>(m[3].x), static_cast<int>(m[3].z)});
  EXPECT_EQ(drawn, placed) << "every unit's world matrix is in the batch";
}

TEST_F(RenderSystemTest, ReplacedMaterialsRegroupTheNextFrame) {
  MeshRenderer* a = Unit({0, 0, 0}, blue);
  Unit({1, 0, 0}, blue);
  MeshRenderer* c = Unit({2, 0, 0}, blue);
  Unit({3, 0, 0}, blue, PrimitiveShape::Box);
  tw.Frames(1);
  EXPECT_EQ(rs().Null().Last().drawCalls, 2);  // capsules, box

  // One call replaces a single slot and the other the whole list; both must move their unit into
  // the red batch.
  a->SetMaterial(0, red);
  c->SetMaterials({AssetRef<Material>{"Red", red}});
  tw.Frames(1);
  const RenderFrame& f = rs().LastFrame();
  ASSERT_EQ(f.meshBatches.size(), 3u);
  int redCapsules = 0, blueCapsules = 0;
  for (const MeshBatch& b : f.meshBatches)
    if (b.mesh == Primitives::Get(PrimitiveShape::Capsule).get())
      (b.material == red.get() ? redCapsules : blueCapsules) += static_cast<int>(b.instanceCount);
  EXPECT_EQ(redCapsules, 2);
  EXPECT_EQ(blueCapsules, 1);

  a->SetEnabled(false);
  c->GetGameObject().SetActive(false);
  tw.Frames(1);
  // What remains is one blue capsule and the blue box, which share a material but not a mesh and
  // so need two draws.
  EXPECT_EQ(rs().Null().Last().drawCalls, 2) << "disabled and inactive renderers leave the frame";
  EXPECT_EQ(rs().Null().Last().instances, 2);
}

TEST_F(RenderSystemTest, OnlyWhatTheMainCameraSeesIsDrawnAndTransparentComesLast) {
  // The camera stays at the origin looking along +z, so z is the distance in front of it.
  GameObject* cam = tw->CreateObject("cam");
  cam->SetTag("MainCamera");
  auto* camera = cam->AddComponent<Camera>();
  camera->SetCullingMask(~(1u << 5));
  Unit({0, 0, 10}, blue);                               // in front
  Unit({0, 0, -10}, blue);                              // behind the camera
  Unit({200, 0, 10}, blue);                             // far off to the side
  Unit({0, 0, 20}, blue)->GetGameObject().SetLayer(5);  // a layer the camera leaves out
  Unit({0, 0, 0.5f}, blue);                             // crosses the near plane: still drawn
  Unit({0, 1, 30}, MakeMaterial("Glass", {1, 1, 1, 0.5f}, true));
  Unit({0, 1, 15}, MakeMaterial("Smoke", {1, 1, 1, 0.5f}, true));
  tw.Frames(1);
  const RenderFrame& f = rs().LastFrame();
  EXPECT_TRUE(f.hasCamera);
  ASSERT_EQ(f.meshBatches.size(), 3u);
  // Also the index of the first transparent batch: the opaque one holds the units at z 10 and 0.5,
  // and the two transparent ones follow.
  EXPECT_EQ(f.opaqueBatchCount, 1u);
  EXPECT_EQ(f.meshBatches[0].instanceCount, 2u);
  EXPECT_EQ(f.meshBatches[1].material->name, "Glass") << "transparent draws go far to near";
  EXPECT_EQ(f.meshBatches[2].material->name, "Smoke");
}

TEST_F(RenderSystemTest, BeyondTheCamerasLodDistanceRoundShapesDrawTheirFarVersionAndFartherTheirCoarseOne) {
  GameObject* cam = tw->CreateObject("cam");
  cam->SetTag("MainCamera");
  auto* camera = cam->AddComponent<Camera>();
  const Mesh* capsule = Primitives::Get(PrimitiveShape::Capsule).get();
  const Mesh* box = Primitives::Get(PrimitiveShape::Box).get();
  const Mesh* coarse = capsule->coarse.get();
  // a capsule's bounds are 1 x 2 x 1: it switches at 2.45 times the camera's lodDistance, and to its
  // coarse version at three times that
  Unit({0, 0, 10}, blue);                       // near
  Unit({0, 0, 30}, red);                        // far
  Unit({0, 0, 30}, blue, PrimitiveShape::Box);  // far, but a box has no far version
  Unit({0, 0, 10}, red)->GetGameObject().GetTransform().SetLocalScale(Vec3(0.1f));  // near, but small
  using Drawn = std::map<const Mesh*, uint32_t>;
  // Runs a frame first so that the latest camera and scale settings take effect, then sums
  // instances per mesh, since red and blue units of the same mesh are in separate batches.
  const auto meshesDrawn = [&] {
    tw.Frames(1);
    Drawn drawn;
    for (const MeshBatch& b : rs().LastFrame().meshBatches) drawn[b.mesh] += b.instanceCount;
    return drawn;
  };
  EXPECT_EQ(meshesDrawn(), (Drawn{{capsule, 3}, {box, 1}})) << "off by default";
  // Distance 10 switches a full-size capsule at 24.5 and again at 73.5, so the one at z 30 is far.
  // At a tenth of the size the switches are at 2.45 and 7.35, so the small one at z 10 is coarse.
  camera->SetLodDistance(10);  // the small one is beyond 7.35 m
  EXPECT_EQ(meshesDrawn(), (Drawn{{capsule, 1}, {capsule->far.get(), 1}, {coarse, 1}, {box, 1}}));
  // The full-size switch now lies at 36.7, beyond z 30, and the small capsule at z 10 falls
  // between its switches at 3.67 and 11.
  camera->SetLodDistance(15);  // the small one within 11 m
  EXPECT_EQ(meshesDrawn(), (Drawn{{capsule, 2}, {capsule->far.get(), 1}, {box, 1}}));
  camera->SetLodDistance(50);
  EXPECT_EQ(meshesDrawn(), (Drawn{{capsule, 3}, {box, 1}}));
  // the render system's scale (a renderer that pays by the triangle) multiplies the camera's distance
  rs().SetLodScale(0.3f);
  // 50 times 0.3 is 15, hence the same result as with a camera distance of 15.
  EXPECT_EQ(meshesDrawn(), (Drawn{{capsule, 2}, {capsule->far.get(), 1}, {box, 1}}));
  rs().SetLodScale(0.0f);  // not a scale: none
  EXPECT_EQ(meshesDrawn(), (Drawn{{capsule, 3}, {box, 1}}));
  // a renderer that opts out keeps its full version at any distance (a flat disc's outline shows)
  camera->SetLodDistance(10);
  Unit({0, 0, 30}, blue)->lod = false;
  // The two full capsules are the near one and the one that opted out.
  EXPECT_EQ(meshesDrawn(), (Drawn{{capsule, 2}, {capsule->far.get(), 1}, {coarse, 1}, {box, 1}}));
}

TEST_F(RenderSystemTest, LightParticlesLinesAndCollectorsReachTheRenderer) {
  GameObject* sun = tw->CreateObject("sun");
  sun->GetTransform().SetEulerAngles({90, 0, 0});  // +z turned to point down
  auto* light = sun->AddComponent<Light>();
  light->intensity = 0.5f;
  light->ambient = {0.1f, 0.2f, 0.3f, 1};

  GameObject* fx = tw->CreateObject("fx");
  // Kept inactive until the fields are set, so the system starts on activation with no steady
  // emission and one burst of 5.
  fx->SetActive(false);
  auto* ps = fx->AddComponent<ParticleSystem>();
  ps->emissionRate = 0;
  ps->burstCount = 5;
  fx->SetActive(true);

  GameObject* aim = tw->CreateObject("aim");
  aim->GetTransform().SetPosition({0, 2, 0});
  auto* line = aim->AddComponent<LineRenderer>();
  line->useWorldSpace = false;
  line->SetPositionCount(2);
  line->SetPosition(1, {0, 0, 4});

  // A collector is called while the frame is gathered and may append to it; the returned id is
  // what removes it again.
  const int id = rs().AddCollector([](World&, RenderFrame& f) {
    UiDraw d;
    d.text = "Level 1";
    d.kind = UiDraw::Kind::Text;
    f.ui.push_back(d);
  });
  tw.Frames(1);
  const RenderFrame& f = rs().LastFrame();
  EXPECT_TRUE(f.light.fromScene);
  EXPECT_NEAR(f.light.direction.y, -1.0f, 1e-4f);
  EXPECT_EQ(f.light.intensity, 0.5f);
  EXPECT_EQ(f.ambient, (Color{0.1f, 0.2f, 0.3f, 1}));
  const RenderStats& s = rs().Null().Last();
  EXPECT_EQ(s.particles, 5);
  EXPECT_EQ(s.lines, 1);
  EXPECT_EQ(s.uiDraws, 1);
  EXPECT_EQ(s.drawCalls, 2);
  ASSERT_EQ(f.linePoints.size(), 2u);
  // The local point (0, 0, 4) is moved by the object's position (0, 2, 0).
  EXPECT_EQ(f.linePoints[1], Vec3(0, 2, 4)) << "local points are drawn in world space";

  rs().RemoveCollector(id);
  line->SetPositionCount(1);
  tw.Frames(1);
  EXPECT_EQ(rs().Null().Last().uiDraws, 0);
  EXPECT_EQ(rs().Null().Last().lines, 0) << "a single point is no line";
}

}  // namespace

// A unit shown in a slot of the interface: the overlay camera draws only its layer, inside its viewport,
// after the interface, and the main view leaves that layer out.
TEST_F(RenderSystemTest, AnOverlayCameraGetsItsOwnBatchesAndViewport) {
  // Sets the pixel size that the viewport's fractions are multiplied by.
  tw->Input().screenSize = {720, 1280};
  GameObject* mainGo = tw->CreateObject("main");
  mainGo->SetTag("MainCamera");
  mainGo->AddComponent<Camera>()->SetCullingMask(~(1u << 5));
  Unit({0, 0, 10}, blue);
  GameObject* overlayGo = tw->CreateObject("slot camera");
  overlayGo->GetTransform().SetPosition({100, 0, -5});
  auto* overlay = overlayGo->AddComponent<Camera>();
  overlay->SetOverlay(true);
  overlay->SetCullingMask(1u << 5);
  overlay->SetViewport({0.25f, 0.5f, 0.5f, 0.25f});
  MeshRenderer* shown = Unit({100, 0, 0}, red);
  shown->GetGameObject().SetLayer(5);
  tw.Frames(1);

  const RenderFrame& f = rs().LastFrame();
  ASSERT_EQ(f.meshBatches.size(), 1u);
  EXPECT_EQ(f.meshBatches[0].material, blue.get()) << "the main view leaves the slot's layer out";
  ASSERT_EQ(f.overlays.size(), 1u);
  const OverlayView& o = f.overlays[0];
  // The corner is 0.25 of 720 and 0.5 of 1280; the size is 0.5 of 720 and 0.25 of 1280.
  EXPECT_EQ(o.viewportMin, Vec2(180, 640));
  EXPECT_EQ(o.viewportSize, Vec2(360, 320));
  ASSERT_EQ(o.batchCount, 1u);
  EXPECT_EQ(o.opaqueCount, 1u);
  // Overlay batches have their own list, starting at firstBatch for this view, but index the same
  // instances array as the main view.
  const MeshBatch& b = f.overlayBatches[o.firstBatch];
  EXPECT_EQ(b.material, red.get());
  EXPECT_EQ(f.instances[b.firstInstance][3].x, 100.0f);
  // the camera's screen points live in its viewport: its forward axis meets the viewport's centre
  const Vec3 centre = overlay->WorldToScreenPoint({100, 0, 0});
  // Half the viewport's size from its corner: 180 + 180 across and 640 + 160 along y.
  EXPECT_NEAR(centre.x, 360.0f, 1e-3f);
  EXPECT_NEAR(centre.y, 800.0f, 1e-3f);
  EXPECT_FLOAT_EQ(overlay->Aspect(), 360.0f / 320.0f);

  overlayGo->SetActive(false);
  tw.Frames(1);
  EXPECT_TRUE(rs().LastFrame().overlays.empty()) << "a closed screen's camera costs nothing";
}
