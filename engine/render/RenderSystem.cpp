/*
 * Gathers what a world's registered components want drawn into one reused RenderFrame and hands it
 * to the renderer. Components join and leave lists here, each storing its own slot so that leaving
 * needs no search. Collect clears the frame, picks a view and a light, then appends mesh batches,
 * particles, lines, what the collectors add and finally the overlay cameras. Mesh collection runs
 * for the main view and again for each overlay camera, reusing the same scratch lists and
 * appending its matrices to one shared instance array.
 */
#include "engine/render/RenderSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Prefetch.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/GameObject.h"

namespace engine {

namespace {

// The largest size_t, so the bounds checks on a slot fail for a component that is in no list.
constexpr size_t kNoSlot = static_cast<size_t>(-1);
// How many renderers ahead collection asks for a renderer, then for its object and material list,
// then for its pose, its parent's and its grandparent's (a part's first renderer reaches ancestors that
// no renderer before it read).
constexpr size_t kReadAheadRenderer = 12;
// The distances shrink because each step follows pointers the step before asked for: renderer 20
// is requested at index 8, its object at 13, its pose at 14, its parent's at 17 and its
// grandparent's at 19.
constexpr size_t kReadAheadObject = 7;
constexpr size_t kReadAheadPose = 6;
constexpr size_t kReadAheadParent = 3;
constexpr size_t kReadAheadGrandparent = 1;

void PrefetchRenderer(const MeshRenderer& r) {
  engine::Prefetch(&r);  // the object it belongs to
  engine::Prefetch(&r.mesh);
  engine::Prefetch(&r.materials);
  engine::Prefetch(&r.lod);
}

// What reading the world pose touches: the local pose (a stale pose is worked out again from it) and
// the world pose.
void PrefetchPose(const Transform& t) {
  // Both loops reuse this array, so neither call may report more than three addresses.
  const void* at[3];
  for (int i = 0, n = t.LocalPoseAddresses(at); i < n; ++i) engine::Prefetch(at[i]);
  for (int i = 0, n = t.WorldPoseAddresses(at); i < n; ++i) engine::Prefetch(at[i]);
}

void PrefetchObjectAndMaterials(const MeshRenderer& r) {
  r.GetGameObject().PrefetchTransformAndLayer();
  if (!r.materials.empty()) {
    // the first slot's reference (where its asset pointer is)
    const auto* slot = reinterpret_cast<const char*>(r.materials.data());
    engine::Prefetch(slot);
    // The slot's last byte is asked for too, since the reference may straddle two cache lines.
    engine::Prefetch(slot + sizeof(AssetRef<Material>) - 1);
  }
}

bool LayerVisible(uint32_t mask, int layer) {
  // A layer outside 0 to 31 counts as visible, and is tested first because shifting by such an
  // amount is undefined. With mask 5, layer 2 shows and layer 1 does not.
  return layer < 0 || layer > 31 || (mask >> layer) & 1u;
}

// The six planes (a, b, c, d: inside where a x + b y + c z + d >= 0) of a clip matrix's view box.
std::array<Vec4, 6> FrustumPlanes(const Mat4& clip) {
  // The matrix is stored by columns, so a row takes component i of each.
  const auto row = [&](int i) { return Vec4(clip[0][i], clip[1][i], clip[2][i], clip[3][i]); };
  const Vec4 r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
  // Inside means -w <= x <= w, so r3 + r0 stands for w + x >= 0 and r3 - r0 for w - x >= 0; y and
  // z follow suit. The planes stay unnormalised, as only the sign of the result is used.
  return {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
}

bool Outside(const std::array<Vec4, 6>& planes, const Bounds& b) {
  const Vec3 c = b.Center(), e = b.Extents();
  for (const Vec4& p : planes) {
    const Vec3 n(p);
    // Tests the box corner farthest along the plane's normal: if even that is behind, the whole
    // box is. For the plane x + 1 >= 0, a box centred at x -3 with extent 1 gives -1 and is
    // outside; with extent 2.5 it gives 0.5 and stays. A box near a frustum edge can pass while
    // out of view, which costs only a draw.
    if (glm::dot(n, c) + p.w + glm::dot(glm::abs(n), e) < 0) return true;
  }
  return false;
}

const Material* OrDefault(const AssetRef<Material>& ref) {
  // CollectMeshes reads the material's transparent flag without a null check, so an empty
  // reference is replaced here.
  return ref ? ref.Get() : Material::Default().get();
}

}  // namespace

RenderSystem& RenderSystem::Of(World& world) {
  if (auto* s = world.GetSystem<RenderSystem>()) return *s;
  // the camera list is a system too: make it now, not from inside the frame's Render hooks, where
  // adding a system would change the list the world is walking through
  Camera::All(world);
  return world.AddSystem<RenderSystem>();
}

RenderSystem::RenderSystem() = default;

RenderSystem::~RenderSystem() {
  // A component that outlives the system must not keep a pointer to it, so those still listed are
  // detached.
  for (auto* c : meshes_) c->system_ = nullptr, c->slot_ = kNoSlot;
  for (auto* c : particles_) c->system_ = nullptr, c->slot_ = kNoSlot;
  for (auto* c : lines_) c->system_ = nullptr, c->slot_ = kNoSlot;
  for (auto* c : lights_) c->system_ = nullptr, c->slot_ = kNoSlot;
}

void RenderSystem::SetRenderer(std::shared_ptr<IRenderer> renderer) {
  renderer_ = std::move(renderer);
}

int RenderSystem::AddCollector(Collector collector) {
  // Ids are counted up rather than taken from the position, so removing one collector leaves the
  // other ids valid.
  const int id = nextCollector_++;
  collectors_.emplace_back(id, std::move(collector));
  return id;
}

void RenderSystem::RemoveCollector(int id) {
  std::erase_if(collectors_, [id](const auto& c) { return c.first == id; });
}

// ---- membership --------------------------------------------------------------------------------

template <class T>
void RenderSystem::Join(std::vector<T*>& list, T& c) {
  // Joining twice changes nothing: the stored slot is believed only if the list really holds this
  // component there.
  if (c.system_ == this && c.slot_ < list.size() && list[c.slot_] == &c) return;
  c.system_ = this;
  c.slot_ = list.size();
  list.push_back(&c);
}

template <class T>
void RenderSystem::Leave(std::vector<T*>& list, T& c) {
  const size_t i = c.slot_;
  if (i < list.size() && list[i] == &c) {
    // The last entry fills the gap, so the order changes: removing B from A, B, C, D leaves A, D,
    // C with D in slot 1. If c is itself the last, it gets its own slot back for a moment, which
    // is why the reset comes afterwards.
    list[i] = list.back();
    list[i]->slot_ = i;
    list.pop_back();
  }
  c.system_ = nullptr;
  c.slot_ = kNoSlot;
}

void RenderSystem::Add(MeshRenderer& r) {
  Join(meshes_, r);
}
void RenderSystem::Remove(MeshRenderer& r) {
  Leave(meshes_, r);
}
void RenderSystem::Add(ParticleSystem& p) {
  Join(particles_, p);
}
void RenderSystem::Remove(ParticleSystem& p) {
  Leave(particles_, p);
}
void RenderSystem::Add(LineRenderer& l) {
  Join(lines_, l);
}
void RenderSystem::Remove(LineRenderer& l) {
  Leave(lines_, l);
}
void RenderSystem::Add(Light& l) {
  Join(lights_, l);
}
void RenderSystem::Remove(Light& l) {
  // lights keep the order they were enabled in: the first one lights the frame
  if (l.slot_ < lights_.size() && lights_[l.slot_] == &l) {
    lights_.erase(lights_.begin() + static_cast<std::ptrdiff_t>(l.slot_));
    // The lights behind the gap moved down by one. This loop starts from l.slot_, so that may be
    // reset only after it.
    for (size_t i = l.slot_; i < lights_.size(); ++i) lights_[i]->slot_ = i;
  }
  l.system_ = nullptr;
  l.slot_ = kNoSlot;
}

// ---- the frame ---------------------------------------------------------------------------------

void RenderSystem::Render(World& world) {
  // While disabled nothing is collected either, so the collectors are not called.
  if (!enabled_) return;
  Renderer().Draw(Collect(world));
}

// The result refers to the member frame, whose contents the next call replaces.
const RenderFrame& RenderSystem::Collect(World& world) {
  frame_.Clear();
  frame_.frameNumber = world.GetTime().frameCount;
  frame_.screenSize = world.Input().screenSize;

  CameraView view;
  bool has = false;
  if (cameraSource_) {
    // A camera source takes the place of the main camera: if it returns false, Camera::Main is not
    // tried and only the fixed view can step in.
    has = cameraSource_(world, view);
  } else if (const Camera* main = Camera::Main(world)) {
    main->FillView(view);
    has = true;
  }
  if (!has && hasFixedView_) {
    view = fixedView_;
    has = true;
  }
  frame_.hasCamera = has;
  std::array<Vec4, 6> planes{};
  if (has) {
    frame_.camera = view;
    // Planes of projection times view are in world space, like the bounds tested against them.
    planes = FrustumPlanes(view.projection * view.view);
  }
  const uint32_t mask = has ? view.cullingMask : 0xFFFFFFFFu;

  // Without a light, the defaults restored by Clear stay, with fromScene false.
  if (!lights_.empty()) {
    const Light& l = *lights_.front();
    frame_.light.fromScene = true;
    frame_.light.direction = math::SafeNormalize(l.Direction());
    frame_.light.color = l.color;
    frame_.light.intensity = l.intensity;
    frame_.light.shadows = l.shadows;
    frame_.ambient = l.ambient;
  }

  CollectMeshes(has ? &planes : nullptr, mask, view.position, has ? view.lodDistance * lodScale_ : 0.0f,
                frame_.meshBatches, frame_.opaqueBatchCount);
  CollectParticles(mask);
  CollectLines(mask);
  // Collectors run in the order they were added and find meshes, particles and lines already in
  // the frame.
  for (size_t i = 0; i < collectors_.size(); ++i) collectors_[i].second(world, frame_);
  CollectOverlays(world);
  return frame_;
}

void RenderSystem::CollectOverlays(World& world) {
  overlayCameras_.clear();
  for (const Camera* c : Camera::All(world))
    if (c->Overlay()) overlayCameras_.push_back(c);
  if (overlayCameras_.empty()) return;
  // The sort is stable, so cameras of equal depth keep the order Camera::All gave them.
  std::stable_sort(overlayCameras_.begin(), overlayCameras_.end(),
                   [](const Camera* a, const Camera* b) { return a->Depth() < b->Depth(); });
  for (const Camera* c : overlayCameras_) {
    OverlayView o;
    c->FillView(o.camera);
    const Vec4 r = c->PixelRect();
    o.viewportMin = {r.x, r.y};
    o.viewportSize = {r.z, r.w};
    o.firstBatch = static_cast<uint32_t>(frame_.overlayBatches.size());
    const std::array<Vec4, 6> planes = FrustumPlanes(o.camera.projection * o.camera.view);
    // A lodDistance of 0 keeps overlay objects on their full meshes.
    CollectMeshes(&planes, o.camera.cullingMask, o.camera.position, 0.0f, frame_.overlayBatches,
                  o.opaqueCount);
    o.batchCount = static_cast<uint32_t>(frame_.overlayBatches.size()) - o.firstBatch;
    // A camera that sees nothing adds no view, so the renderer gets no rectangle for it.
    if (o.batchCount > 0) frame_.overlays.push_back(o);
  }
}

void RenderSystem::CollectMeshes(const std::array<Vec4, 6>* planes, uint32_t mask, const Vec3& eye,
                                 float lodDistance, std::vector<MeshBatch>& out, uint32_t& opaque) {
  // The list may already hold other cameras' batches; opaque is counted from this start, not from
  // the list's.
  const size_t first = out.size();
  opaque = 0;
  order_.Clear();
  itemWorlds_.clear();
  // Distances are compared squared, which saves a root per object; -1 switches the far versions
  // off.
  const float lodSquared = lodDistance > 0 ? lodDistance * lodDistance : -1.0f;
  const size_t count = meshes_.size();
  for (size_t ri = 0; ri < count; ++ri) {
    // a crowd's renderers, their objects, poses and material lists lie scattered over the heap: each
    // is asked for some renderers ahead, in the order the reads below need them
    if (ri + kReadAheadRenderer < count) PrefetchRenderer(*meshes_[ri + kReadAheadRenderer]);
    if (ri + kReadAheadObject < count) PrefetchObjectAndMaterials(*meshes_[ri + kReadAheadObject]);
    if (ri + kReadAheadPose < count) PrefetchPose(meshes_[ri + kReadAheadPose]->GetTransform());
    if (ri + kReadAheadParent < count)
      if (const Transform* p = meshes_[ri + kReadAheadParent]->GetTransform().Parent()) PrefetchPose(*p);
    if (ri + kReadAheadGrandparent < count)
      if (const Transform* p = meshes_[ri + kReadAheadGrandparent]->GetTransform().Parent())
        if (const Transform* g = p->Parent()) PrefetchPose(*g);
    const MeshRenderer& r = *meshes_[ri];
    const Mesh* mesh = r.mesh.Get();
    if (!mesh || mesh->indices.empty() || !LayerVisible(mask, r.GetGameObject().Layer())) continue;
    // the world pose once: a read walks the chain of ancestors (a unit's part has several)
    const Mat4& world = r.GetTransform().LocalToWorld();
    const Bounds bounds = mesh->bounds.Transformed(world);
    if (planes && Outside(*planes, bounds)) continue;
    const Vec3 d = bounds.Center() - eye;
    const float distanceSquared = glm::dot(d, d);
    // the switch distance grows with the object's size: what decides is how big it looks
    const Vec3 size = bounds.Size();
    // An object of 1 x 2 x 1 has a squared diagonal of 6, so with a lodDistance of 10 it switches
    // beyond a squared distance of 600, about 24.5 units. The submesh counts must match because
    // material slots are submesh indices.
    if (lodSquared > 0 && r.lod && distanceSquared > lodSquared * glm::dot(size, size) && mesh->far &&
        !mesh->far->indices.empty() && mesh->far->submeshes.size() == mesh->submeshes.size()) {
      mesh = mesh->far.get();
      // a few pixels on screen: the coarse version (a capsule's limb loses the rounding of its ends)
      constexpr float coarse = Camera::kCoarseFactor * Camera::kCoarseFactor;
      // Here mesh is already the far version, so the coarse one is found only if the far mesh
      // links to it.
      if (mesh->coarse && distanceSquared > coarse * lodSquared * glm::dot(size, size) &&
          !mesh->coarse->indices.empty() && mesh->coarse->submeshes.size() == mesh->submeshes.size())
        mesh = mesh->coarse.get();
    }
    // An empty material list still draws the first submesh, with the default material. Surplus
    // materials are ignored, and submeshes past the list are not drawn: three submeshes with two
    // materials give two items.
    const size_t slots = std::min(std::max<size_t>(r.materials.size(), 1), mesh->submeshes.size());
    for (size_t s = 0; s < slots; ++s) {
      const Material* material =
          s < r.materials.size() ? OrDefault(r.materials[s]) : Material::Default().get();
      // Opaque items carry distance 0, so equal ones look alike to the sort wherever they stand;
      // transparent ones carry the squared distance, which ranks them as the distance would.
      order_.Add({mesh, material, static_cast<uint32_t>(s), material->transparent ? distanceSquared : 0.0f,
                  material->transparent, r.castShadows, r.receiveShadows});
      // Must grow in step with order_: a sorted index is used for both.
      itemWorlds_.push_back(world);
    }
  }
  // Compares what one instanced draw has to share. Distance is left out, so transparent neighbours
  // can merge, but only neighbours do: the sequence A, B, A makes three batches.
  const auto sameBatch = [](const DrawOrder::Item& a, const DrawOrder::Item& b) {
    return a.mesh == b.mesh && a.submesh == b.submesh && a.material == b.material &&
           a.castShadows == b.castShadows && a.receiveShadows == b.receiveShadows &&
           a.transparent == b.transparent;
  };
  const std::vector<uint32_t>& sorted = order_.Sort();
  for (size_t i = 0; i < sorted.size(); ++i) {
    const DrawOrder::Item& it = order_[sorted[i]];
    if (i == 0 || !sameBatch(order_[sorted[i - 1]], it)) {
      MeshBatch b;
      b.mesh = it.mesh;
      b.submesh = it.submesh;
      b.material = it.material;
      b.castShadows = it.castShadows;
      b.receiveShadows = it.receiveShadows;
      b.firstInstance = static_cast<uint32_t>(frame_.instances.size());
      out.push_back(b);
      // The count reaches up to the latest opaque batch, which relies on the sort putting opaque
      // items first.
      if (!it.transparent) opaque = static_cast<uint32_t>(out.size() - first);
    }
    // Matrices are appended in sorted order, which keeps each batch's instances contiguous from
    // firstInstance.
    frame_.instances.push_back(itemWorlds_[sorted[i]]);
    ++out.back().instanceCount;
  }
}

void RenderSystem::CollectParticles(uint32_t mask) {
  for (const ParticleSystem* ps : particles_) {
    if (ps->alive_ == 0 || !LayerVisible(mask, ps->GetGameObject().Layer())) continue;
    ParticleBatch batch;
    batch.material = OrDefault(ps->material);
    batch.first = static_cast<uint32_t>(frame_.particles.size());
    // The count comes from alive_ but the data from Particles(), so the two must agree or later
    // ranges would shift.
    batch.count = static_cast<uint32_t>(ps->alive_);
    const Mat4& toWorld = ps->GetTransform().LocalToWorld();
    for (const Particle& p : ps->Particles()) {
      // The w of 1 makes the object's translation apply to local positions.
      const Vec3 pos = ps->worldSpace ? p.position : Vec3(toWorld * Vec4(p.position, 1.0f));
      frame_.particles.push_back({pos, ps->SizeOf(p), ps->ColorOf(p)});
    }
    frame_.particleBatches.push_back(batch);
  }
}

void RenderSystem::CollectLines(uint32_t mask) {
  for (const LineRenderer* l : lines_) {
    if (l->positions.size() < 2 || !LayerVisible(mask, l->GetGameObject().Layer())) continue;
    LineDraw draw;
    draw.material = OrDefault(l->material);
    draw.color = l->color;
    // The object's scale moves local points but leaves the width as set.
    draw.width = l->width;
    draw.loop = l->loop;
    // Read before this line's points are appended: lines of 3 and 4 points start at 0 and 3.
    draw.firstPoint = static_cast<uint32_t>(frame_.linePoints.size());
    draw.pointCount = static_cast<uint32_t>(l->positions.size());
    const Mat4& toWorld = l->GetTransform().LocalToWorld();
    for (const Vec3& p : l->positions)
      frame_.linePoints.push_back(l->useWorldSpace ? p : Vec3(toWorld * Vec4(p, 1.0f)));
    frame_.lines.push_back(draw);
  }
}

}  // namespace engine
