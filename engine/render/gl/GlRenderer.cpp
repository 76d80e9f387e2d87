/*
 * Draws a RenderFrame with OpenGL 3.3 core. Create builds the programs, buffers, vertex arrays and
 * shadow map once; Draw then uploads the instances, renders the shadow map, draws meshes,
 * particles and lines through the main camera, and ends with the interface, the overlay views
 * between its two parts. Mesh buffers are built on first use and freed after a long time unused.
 * Later passes rely on what earlier ones leave behind: the looks filled in Draw, the light matrix
 * of the shadow pass, and the instance streams that LeaveOutHidden may swap.
 */
#include "engine/render/gl/GlRenderer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <limits>

#include "engine/core/Log.h"
#include "engine/render/CoveredBox.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/VertexWeld.h"
#include "engine/render/gl/GlShaders.h"

namespace engine::gl {

namespace {

constexpr GLuint kInstanceAttribute = 3;  // 3..6: the columns of the world matrix
constexpr size_t kInstanceStride = sizeof(Mat4);
constexpr GLuint kLookAttribute = 7;  // 7: colour, 8: emission of the instance's material
// Eight floats, though the emission attribute reads three: the last one is padding, and both
// attributes start on a multiple of four floats.
constexpr size_t kLookStride = 8 * sizeof(float);
constexpr size_t kParticleFloats = 8;  // centre, size, colour
// Casters this far behind the shadowed area (towards the light) still cast into it.
constexpr float kCasterReach = 60.0f;
// Uploaded meshes not drawn for this many frames are freed (checked this often).
constexpr int64_t kMeshKeepFrames = 600;

// With a buffer bound, GL reads these pointer arguments as byte offsets into it, hence the cast.
const void* Offset(size_t bytes) {
  return reinterpret_cast<const void*>(bytes);
}

Vec3 Rgb(const Color& c) {
  return {c.r, c.g, c.b};
}

// The way the light travels, straight down when the frame's direction is unusable.
Vec3 LightDirection(const DirectionalLightView& light) {
  const Vec3 d = math::SafeNormalize(light.direction);
  return d == Vec3(0.0f) ? Vec3(0, -1, 0) : d;
}

// Divides by w to undo the perspective, so h.w must not be zero. The shadow pass uses it with an
// inverted view-projection, to take corners of the clip cube back into the world.
Vec3 Project(const Mat4& m, const Vec3& p) {
  const Vec4 h = m * Vec4(p, 1.0f);
  return Vec3(h) / h.w;
}

}  // namespace

std::unique_ptr<GlRenderer> GlRenderer::Create(ProcLoader loader, const RendererOptions& options,
                                               std::string* error) {
  std::unique_ptr<GlRenderer> r(new GlRenderer());
  // A failed Init destroys the half-built renderer here, so the destructor has to cope with ids
  // that are still zero.
  if (!r->Init(loader, options, error)) return nullptr;
  return r;
}

// Sets up what does not depend on a frame. The order matters: the function table must be loaded
// before any GL call, and the streaming buffers need ids before the vertex arrays can record them.
// A program that does not build ends the setup, whereas a failing indexed interface program or an
// incomplete shadow framebuffer only switches that option off.
bool GlRenderer::Init(ProcLoader loader, const RendererOptions& options, std::string* error) {
  options_ = options;
  // Zero, negative and NaN scales mean full size; 0.1 becomes 0.25 and 2 becomes 1.
  options_.renderScale = options_.renderScale > 0.0f ? std::clamp(options_.renderScale, 0.25f, 1.0f) : 1.0f;
  if (!api_.Load(loader, error)) return false;
  for (int v = 0; v < kMeshVariants; ++v) {
    // The bits of v choose the features: 5 is binary 101, so shadowed and glowing but untextured.
    // MeshVariant has to number the variants the same way.
    const bool shadowed = (v & 1) != 0, textured = (v & 2) != 0, glow = (v & 4) != 0;
    // GLSL wants #version before everything else, so the switches go between that line and the
    // shared shader text.
    const std::string head = std::string("#version 330 core\n#define SHADOWS ") + (shadowed ? "1" : "0") +
                             "\n#define TEXTURED " + (textured ? "1" : "0") + "\n#define GLOW " +
                             (glow ? "1" : "0") + "\n";
    const std::string vs = head + shaders::kMeshVertex, fs = head + shaders::kMeshFragment;
    const std::string name = std::string("mesh") + (shadowed ? " shadowed" : "") +
                             (textured ? " textured" : "") + (glow ? " glowing" : "");
    Program& p = meshPrograms_[static_cast<size_t>(v)];
    if (!p.Build(api_, name.c_str(), vs.c_str(), fs.c_str(), error)) return false;
    p.Use();
    // Sampler uniforms are kept by the program, so setting them once is enough. DrawMeshes binds
    // the sprite to unit 0 and the shadow map to unit 1.
    api_.Uniform1i(p.Uniform("uTexture"), 0);
    api_.Uniform1i(p.Uniform("uShadowMap"), 1);
  }
  if (!depthProgram_.Build(api_, "depth", shaders::kDepthVertex, shaders::kDepthFragment, error) ||
      !particleProgram_.Build(api_, "particle", shaders::kParticleVertex, shaders::kParticleFragment,
                              error) ||
      !flatProgram_.Build(api_, "flat", shaders::kFlatVertex, shaders::kFlatFragment, error) ||
      !uiSoloProgram_.Build(api_, "ui solo", shaders::kUiVertex, shaders::kUiSoloFragment, error))
    return false;
  // The indexed program reports into a string of its own, because its failure is not fatal and
  // must not end up in the caller's error. The branching program is then built into the same
  // uiProgram_.
  std::string indexedError;
  if (!options_.indexedUiTextures ||
      !uiProgram_.Build(api_, "ui indexed", shaders::kUiVertex, shaders::kUiIndexedFragment, &indexedError)) {
    if (options_.indexedUiTextures)
      Log::Info("renderer: the interface chooses its textures by branches (" + indexedError + ")");
    options_.indexedUiTextures = false;
    if (!uiProgram_.Build(api_, "ui", shaders::kUiVertex, shaders::kUiFragment, error)) return false;
  }
  textures_ = std::make_unique<TextureCache>(api_, options_.assetsDir);

  // Only the ids are made here. Stream gives the buffers their storage and takes a capacity of 0
  // as a reason to allocate.
  api_.GenBuffers(1, &instanceBuffer_.id);
  api_.GenBuffers(1, &lookBuffer_.id);
  api_.GenBuffers(1, &shownInstanceBuffer_.id);
  api_.GenBuffers(1, &shownLookBuffer_.id);
  api_.GenBuffers(1, &particleBuffer_.id);
  api_.GenBuffers(1, &lineBuffer_.id);
  api_.GenBuffers(1, &uiBuffer_.id);

  // particles: a unit square (triangle strip) and the per-particle attributes
  const float corners[8] = {-0.5f, -0.5f, 0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f};
  api_.GenVertexArrays(1, &particleVao_);
  api_.BindVertexArray(particleVao_);
  api_.GenBuffers(1, &quadBuffer_);
  api_.BindBuffer(GL_ARRAY_BUFFER, quadBuffer_);
  api_.BufferData(GL_ARRAY_BUFFER, sizeof(corners), corners, GL_STATIC_DRAW);
  api_.EnableVertexAttribArray(0);
  api_.VertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), Offset(0));
  api_.BindBuffer(GL_ARRAY_BUFFER, particleBuffer_.id);
  // Attribute 1 reads floats 0 to 3 (centre and size), attribute 2 floats 4 to 7 (colour). Divisor
  // 1 advances them once per particle, while the square's corners in attribute 0 advance per
  // vertex.
  for (GLuint a = 1; a <= 2; ++a) {
    api_.EnableVertexAttribArray(a);
    api_.VertexAttribPointer(a, 4, GL_FLOAT, GL_FALSE, kParticleFloats * sizeof(float),
                             Offset((a - 1) * 4 * sizeof(float)));
    api_.VertexAttribDivisor(a, 1);
  }

  api_.GenVertexArrays(1, &lineVao_);
  api_.BindVertexArray(lineVao_);
  api_.BindBuffer(GL_ARRAY_BUFFER, lineBuffer_.id);
  api_.EnableVertexAttribArray(0);
  api_.VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vec3), Offset(0));

  api_.GenVertexArrays(1, &uiVao_);
  api_.BindVertexArray(uiVao_);
  api_.BindBuffer(GL_ARRAY_BUFFER, uiBuffer_.id);
  api_.EnableVertexAttribArray(0);
  // The four attributes take UiVertex to begin with nine floats in groups of 2, 2, 4 and 1, so a
  // change to that struct must be matched here.
  api_.VertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex), Offset(0));
  api_.EnableVertexAttribArray(1);
  api_.VertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex), Offset(2 * sizeof(float)));
  api_.EnableVertexAttribArray(2);
  api_.VertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(UiVertex), Offset(4 * sizeof(float)));
  api_.EnableVertexAttribArray(3);
  api_.VertexAttribPointer(3, 1, GL_FLOAT, GL_FALSE, sizeof(UiVertex), Offset(8 * sizeof(float)));
  api_.BindVertexArray(0);

  // the shadow map (a 1x1 stand-in when shadows are off keeps the sampler bound to a depth texture)
  shadowSize_ = std::max(options_.shadowMapSize, 1);
  api_.GenTextures(1, &shadowMap_);
  api_.BindTexture(GL_TEXTURE_2D, shadowMap_);
  api_.TexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, shadowSize_, shadowSize_, 0, GL_DEPTH_COMPONENT,
                  GL_UNSIGNED_INT, nullptr);
  api_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  api_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  api_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_BORDER);
  api_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_BORDER);
  // With the comparison set below, a lookup outside the map meets depth 1 and passes for any
  // reference up to 1, so what lies beyond the map counts as lit.
  const float border[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  api_.TexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, border);
  // The sampler now returns the outcome of comparing a given depth with the stored one, not the
  // depth itself. Linear filtering can then blend the outcomes of neighbouring texels into softer
  // edges.
  api_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  api_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  api_.GenFramebuffers(1, &shadowFramebuffer_);
  api_.BindFramebuffer(GL_FRAMEBUFFER, shadowFramebuffer_);
  api_.FramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowMap_, 0);
  // Only depth is attached, so there is no colour buffer to draw to or read from; without these
  // two calls the framebuffer can count as incomplete.
  api_.DrawBuffer(GL_NONE);
  api_.ReadBuffer(GL_NONE);
  if (api_.CheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    Log::Warning("renderer: the shadow map framebuffer is incomplete; drawing without shadows");
    // A size of 0 makes RenderShadowMap return false at once. The texture is kept, so the shadow
    // sampler still has a depth texture to be bound to.
    options_.shadowMapSize = 0;
  }
  api_.BindFramebuffer(GL_FRAMEBUFFER, 0);

  particleProgram_.Use();
  api_.Uniform1i(particleProgram_.Uniform("uTexture"), 0);
  uiSoloProgram_.Use();
  api_.Uniform1i(uiSoloProgram_.Uniform("uTexture"), 0);
  uiProgram_.Use();
  // Gives slot i of the sampler array texture unit i, since a sampler uniform holds a unit number
  // and not a texture's id.
  for (int i = 0; i < kUiTextureSlots; ++i)
    api_.Uniform1i(uiProgram_.Uniform(("uTextures[" + std::to_string(i) + "]").c_str()), i);
  api_.UseProgram(0);

  // An error raised by a GL call stays pending until it is read, so this one check covers the
  // calls above.
  if (const GLenum e = api_.GetError(); e != GL_NO_ERROR) {
    if (error) *error = "OpenGL error " + std::to_string(e) + " while setting up the renderer";
    return false;
  }
  return true;
}

GlRenderer::~GlRenderer() {
  if (!api_.DeleteBuffers) return;  // never loaded
  for (auto& [id, m] : meshes_) {
    api_.DeleteVertexArrays(1, &m.vao);
    api_.DeleteBuffers(1, &m.vertices);
    api_.DeleteBuffers(1, &m.indices);
  }
  for (Buffer* b : {&instanceBuffer_, &lookBuffer_, &shownInstanceBuffer_, &shownLookBuffer_,
                    &particleBuffer_, &lineBuffer_, &uiBuffer_})
    if (b->id) api_.DeleteBuffers(1, &b->id);
  if (quadBuffer_) api_.DeleteBuffers(1, &quadBuffer_);
  for (GLuint* vao : {&particleVao_, &lineVao_, &uiVao_})
    if (*vao) api_.DeleteVertexArrays(1, vao);
  if (shadowFramebuffer_) api_.DeleteFramebuffers(1, &shadowFramebuffer_);
  if (sceneFramebuffer_) api_.DeleteFramebuffers(1, &sceneFramebuffer_);
  for (GLuint* t : {&sceneColor_, &sceneDepth_})
    if (*t) api_.DeleteTextures(1, t);
  if (shadowMap_) api_.DeleteTextures(1, &shadowMap_);
  // Released by hand while api_ is certain to be alive, as the cache was built on it.
  textures_.reset();
}

// Uploads bytes to the start of the buffer, which stays bound to GL_ARRAY_BUFFER. When it must
// grow, the capacity at least doubles: from 4096, a request for 5000 bytes gives 8192 and one for
// 10000 gives 10000. An upload of 0 bytes into a new buffer still allocates 4096, so that
// attributes can point into it.
void GlRenderer::Stream(Buffer& buffer, const void* data, size_t bytes) {
  api_.BindBuffer(GL_ARRAY_BUFFER, buffer.id);
  const bool grow = bytes > buffer.capacity || buffer.capacity == 0;
  if (grow) buffer.capacity = std::max({bytes, buffer.capacity * 2, size_t{4096}});
  // a fresh store each frame: a graphics card need not wait for last frame's draws (a software
  // rasteriser has read the data when the draw call returns; a fresh store only costs it new pages)
  if (grow || options_.freshStreams)
    api_.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(buffer.capacity), nullptr, GL_STREAM_DRAW);
  if (bytes) api_.BufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), data);
}

// ---- meshes ------------------------------------------------------------------------------------

GlRenderer::GpuMesh* GlRenderer::MeshFor(const Mesh& mesh, VertexStreams streams, int64_t frame) {
  if (mesh.id == 0) {
    // Warns for the first unfinished mesh and then stays silent, or the message would return with
    // every frame.
    if (!reportedUnfinishedMesh_)
      Log::Warning("renderer: mesh \"" + mesh.name + "\" was never finished (Mesh::Finish); not drawn");
    reportedUnfinishedMesh_ = true;
    return nullptr;
  }
  // Each mesh id has three keys, one per vertex layout: mesh 5 uses 15, 16 and 17, and mesh 6
  // starts at 18. A fourth value in VertexStreams needs a larger factor here, or different meshes
  // would share keys.
  const uint64_t key = mesh.id * 3 + static_cast<uint64_t>(streams);
  auto it = meshes_.find(key);
  if (it == meshes_.end()) {
    GpuMesh g;
    const WeldedVertices v = WeldVertices(mesh, streams);
    const GLsizei stride = static_cast<GLsizei>(WeldedVertices::FloatsPerVertex(streams) * sizeof(float));
    api_.GenVertexArrays(1, &g.vao);
    api_.BindVertexArray(g.vao);
    api_.GenBuffers(1, &g.vertices);
    api_.BindBuffer(GL_ARRAY_BUFFER, g.vertices);
    api_.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.floats.size() * sizeof(float)),
                    v.floats.data(), GL_STATIC_DRAW);
    api_.EnableVertexAttribArray(0);
    api_.VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, Offset(0));
    // A layout without normals or uvs leaves their attributes disabled, so a program drawn with it
    // must not depend on them.
    if (streams != VertexStreams::Position) {
      api_.EnableVertexAttribArray(1);
      api_.VertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, Offset(3 * sizeof(float)));
    }
    if (streams == VertexStreams::PositionNormalUv) {
      api_.EnableVertexAttribArray(2);
      api_.VertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, Offset(6 * sizeof(float)));
    }
    api_.GenBuffers(1, &g.indices);
    // The element buffer binding is part of the bound vertex array, which is why DrawBatch gets
    // the indices by binding the array alone.
    api_.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.indices);
    api_.BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.indices.size() * sizeof(uint32_t)),
                    v.indices.data(), GL_STATIC_DRAW);
    // Enabling the instance attributes and setting their divisors is needed once per vertex array.
    // The buffer and offsets given here are replaced by BindInstances for each batch.
    api_.BindBuffer(GL_ARRAY_BUFFER, instanceBuffer_.id);
    for (GLuint c = 0; c < 4; ++c) {
      api_.EnableVertexAttribArray(kInstanceAttribute + c);
      api_.VertexAttribPointer(kInstanceAttribute + c, 4, GL_FLOAT, GL_FALSE, kInstanceStride,
                               Offset(c * sizeof(Vec4)));
      api_.VertexAttribDivisor(kInstanceAttribute + c, 1);
    }
    api_.BindBuffer(GL_ARRAY_BUFFER, lookBuffer_.id);
    for (GLuint c = 0; c < 2; ++c) {
      api_.EnableVertexAttribArray(kLookAttribute + c);
      api_.VertexAttribPointer(kLookAttribute + c, c == 0 ? 4 : 3, GL_FLOAT, GL_FALSE, kLookStride,
                               Offset(c * 4 * sizeof(float)));
      api_.VertexAttribDivisor(kLookAttribute + c, 1);
    }
    // Unbound so that a later element buffer binding cannot alter this array.
    api_.BindVertexArray(0);
    it = meshes_.emplace(key, g).first;
  }
  // Every request counts as use, so a mesh that appears only in the shadow pass is kept as well.
  it->second.lastUsed = frame;
  return &it->second;
}

// Draws one submesh for a run of instances; program, blending and culling are the caller's
// business. The index range comes from b.mesh, so the GpuMesh must be the upload of that same
// mesh, and b.submesh must be in range. While warming, one instance is enough to make the driver
// prepare its state.
void GlRenderer::DrawBatch(const GpuMesh& mesh, const MeshBatch& b) {
  const Submesh& sm = b.mesh->submeshes[b.submesh];
  api_.BindVertexArray(mesh.vao);
  BindInstances(b.firstInstance);
  api_.DrawElementsInstanced(GL_TRIANGLES, static_cast<GLsizei>(sm.indexCount), GL_UNSIGNED_INT,
                             Offset(sm.firstIndex * sizeof(uint32_t)),
                             warming_ ? 1 : static_cast<GLsizei>(b.instanceCount));
}

// OpenGL 3.3 draws have no first-instance argument, so a batch further on is reached by moving the
// attribute offsets: firstInstance 10 starts the matrices at byte 640 and the looks at byte 320.
// The streams are pointers because LeaveOutHidden may put buffers with the visible instances in
// their place.
void GlRenderer::BindInstances(uint32_t firstInstance) {
  // the mesh's vertex array is bound; point its matrix columns and looks at this batch's range
  api_.BindBuffer(GL_ARRAY_BUFFER, instanceStream_->id);
  for (GLuint c = 0; c < 4; ++c)
    api_.VertexAttribPointer(kInstanceAttribute + c, 4, GL_FLOAT, GL_FALSE, kInstanceStride,
                             Offset(firstInstance * kInstanceStride + c * sizeof(Vec4)));
  api_.BindBuffer(GL_ARRAY_BUFFER, lookStream_->id);
  for (GLuint c = 0; c < 2; ++c)
    api_.VertexAttribPointer(kLookAttribute + c, c == 0 ? 4 : 3, GL_FLOAT, GL_FALSE, kLookStride,
                             Offset(firstInstance * kLookStride + c * 4 * sizeof(float)));
}

// Sweeps at most once in 600 frames and frees what has been idle for more than 600, so an unused
// mesh can stay for up to about 1200. With sweeps at frames 600 and 1200, a mesh last used at 100
// survives the first (idle 500) and goes in the second (idle 1100).
void GlRenderer::SweepMeshes(int64_t frame) {
  if (frame - lastMeshSweep_ < kMeshKeepFrames) return;
  lastMeshSweep_ = frame;
  for (auto it = meshes_.begin(); it != meshes_.end();) {
    if (frame - it->second.lastUsed > kMeshKeepFrames) {
      api_.DeleteVertexArrays(1, &it->second.vao);
      api_.DeleteBuffers(1, &it->second.vertices);
      api_.DeleteBuffers(1, &it->second.indices);
      // erase hands back the next entry; stepping on from the erased iterator would be undefined.
      it = meshes_.erase(it);
    } else {
      ++it;
    }
  }
}

// ---- the frame ---------------------------------------------------------------------------------

void GlRenderer::GatherSprites(const RenderFrame& frame) {
  // Names are appended as they come, so a sprite that ten draws use is listed ten times.
  spriteNames_.clear();
  for (const UiDraw& d : frame.ui)
    if (d.kind == UiDraw::Kind::Quad && !d.sprite.empty()) spriteNames_.push_back(d.sprite);
  for (const auto* batches : {&frame.meshBatches, &frame.overlayBatches})
    for (const MeshBatch& b : *batches)
      if (b.material && !b.material->texture.empty()) spriteNames_.push_back(b.material->texture);
  for (const ParticleBatch& b : frame.particleBatches)
    if (b.material && !b.material->texture.empty()) spriteNames_.push_back(b.material->texture);
}

// Runs the passes in a fixed order. Uploads and the shadow map come first, then the camera's scene
// and its transfer to the window if it was drawn smaller, then the interface with the overlays in
// between. Without a camera the window is cleared to black and just the interface and overlays are
// drawn.
void GlRenderer::Draw(const RenderFrame& frame) {
  stats_ = {};
  // Warm has gathered the names and started loading them by itself before it calls Draw.
  if (!warming_) {
    GatherSprites(frame);
    textures_->Prefetch(spriteNames_);
  }
  // Rounded to whole pixels and at least one: 799.6 becomes 800 and 0 becomes 1.
  const int width = std::max(1, static_cast<int>(std::lround(frame.screenSize.x)));
  const int height = std::max(1, static_cast<int>(std::lround(frame.screenSize.y)));

  bool shadows = false;
  // Overlay batches index the same instance array, so the upload is needed without a main camera
  // too.
  if (frame.hasCamera || !frame.overlays.empty()) {
    Stream(instanceBuffer_, frame.instances.data(), frame.instances.size() * kInstanceStride);
    // each instance carries its material's colour and glow, so that batches of one shape in plain
    // colours become one draw
    looks_.resize(frame.instances.size() * (kLookStride / sizeof(float)));
    const auto fillLooks = [&](const std::vector<MeshBatch>& batches) {
      for (const MeshBatch& b : batches) {
        // A batch that runs past the instance array gets no looks, because writing them would go
        // beyond the end of looks_.
        if (b.firstInstance + b.instanceCount > frame.instances.size()) continue;
        const Material& m = b.material ? *b.material : *Material::Default();
        const float look[8] = {m.color.r,    m.color.g,    m.color.b,    m.color.a,
                               m.emission.r, m.emission.g, m.emission.b, 0.0f};
        for (uint32_t k = 0; k < b.instanceCount; ++k)
          std::memcpy(&looks_[(b.firstInstance + k) * 8], look, sizeof look);
      }
    };
    fillLooks(frame.meshBatches);
    fillLooks(frame.overlayBatches);
    Stream(lookBuffer_, looks_.data(), looks_.size() * sizeof(float));
  }
  // Has to come before the window or scene picture is bound, as it switches to its own framebuffer
  // and viewport. It also sets lightViewProjection_, which DrawMeshes passes to the shaders.
  if (frame.hasCamera) shadows = RenderShadowMap(frame);

  if (beforeWindowDraw_) beforeWindowDraw_();
  // the camera's pass goes into the smaller scene picture when the render scale asks for one
  const bool scaled = frame.hasCamera && BindScenePicture(width, height);
  if (!frame.hasCamera) {
    api_.BindFramebuffer(GL_FRAMEBUFFER, 0);
    api_.Viewport(0, 0, width, height);
  }
  // Clearing obeys the scissor rectangle and the write masks, so state left by an earlier pass
  // could keep parts of the old picture standing.
  api_.Disable(GL_SCISSOR_TEST);
  api_.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  api_.DepthMask(GL_TRUE);
  const Color clear = frame.hasCamera ? frame.camera.clear : Color::Black();
  api_.ClearColor(clear.r, clear.g, clear.b, 1.0f);
  api_.ClearDepth(1.0);
  api_.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

  if (frame.hasCamera) {
    HideUnderOpaqueUi(frame, width, height);
    // LeaveOutHidden keeps the number and order of the batches, so the frame's own batch count and
    // opaque count still fit the array it returns.
    DrawMeshes(frame, frame.camera, LeaveOutHidden(frame), frame.meshBatches.size(), frame.opaqueBatchCount,
               shadows);
    // LeaveOutHidden may have pointed the streams at the reduced buffers. Overlay batches and the
    // next shadow pass index the full ones, so they are put back here.
    instanceStream_ = &instanceBuffer_;
    lookStream_ = &lookBuffer_;
    DrawParticles(frame);
    DrawLines(frame);
  }
  if (scaled) CompositeScenePicture(width, height);
  // Splits the interface around the overlays: with 10 draws and overlaysAfterUi at 4, the first 4
  // lie below the overlays and the other 6 above. The minimum keeps a larger value from pointing
  // past the list.
  const size_t split = std::min(frame.overlaysAfterUi, frame.ui.size());
  DrawUi(frame, width, height, 0, split);
  DrawOverlays(frame, width, height);
  DrawUi(frame, width, height, split, frame.ui.size());

  api_.BindVertexArray(0);
  api_.UseProgram(0);
  stats_.drawCalls = stats_.shadowDrawCalls + stats_.meshDrawCalls + stats_.particleDrawCalls +
                     stats_.lineDrawCalls + stats_.uiDrawCalls;
  textures_->EndFrame(frame.frameNumber);
  SweepMeshes(frame.frameNumber);
}

// Draws a frame ahead of time so that programs, meshes and sprites are ready when they are first
// needed. The first of two draws holds just the untextured mesh batches and can run while the
// sprites load; the second is the full frame after they have arrived. Mesh draws are cut to one
// instance, and the counts are cleared at the end because this is no shown frame.
void GlRenderer::Warm(const RenderFrame& frame) {
  warming_ = true;
  // the sprites are decoded on other threads while the untextured shapes build their programs' variants
  GatherSprites(frame);
  textures_->StartPrefetch(spriteNames_);
  if (frame.hasCamera) {
    RenderFrame plain;
    plain.frameNumber = frame.frameNumber;
    plain.screenSize = frame.screenSize;
    plain.hasCamera = true;
    plain.camera = frame.camera;
    plain.light = frame.light;
    plain.ambient = frame.ambient;
    plain.instances = frame.instances;
    for (size_t i = 0; i < frame.meshBatches.size(); ++i) {
      const MeshBatch& b = frame.meshBatches[i];
      if (b.material && !b.material->texture.empty()) continue;
      plain.meshBatches.push_back(b);
      // Opaque batches come first, so the count is the list's length after the last one kept: of
      // three opaque batches where the second is textured, two remain and the count is 2.
      if (i < frame.opaqueBatchCount)
        plain.opaqueBatchCount = static_cast<uint32_t>(plain.meshBatches.size());
    }
    Draw(plain);
  }
  textures_->FinishPrefetch();
  Draw(frame);
  warming_ = false;
  stats_ = {};
}

// Draws the depth of the opaque casters as seen from the light and returns whether the map can be
// used for this frame. The light looks through an orthographic box around a sphere that encloses
// the near part of the camera's frustum. After a false return the map and the light matrix keep
// their earlier contents, and DrawMeshes is told to go without shadows.
bool GlRenderer::RenderShadowMap(const RenderFrame& frame) {
  if (options_.shadowMapSize <= 0 || !frame.light.shadows) return false;
  bool anyCaster = false;
  for (uint32_t i = 0; i < frame.opaqueBatchCount && !anyCaster; ++i)
    anyCaster = frame.meshBatches[i].castShadows && frame.meshBatches[i].instanceCount > 0;
  if (!anyCaster) return false;

  // the part of the view that gets shadows: the camera's frustum up to shadowDistance, in a sphere so
  // that the map keeps its size as the camera turns
  const CameraView& cam = frame.camera;
  const Mat4 toWorld = glm::inverse(cam.projection * cam.view);
  // Takes the third row of the view matrix as forward, without a minus sign, which fits a
  // left-handed view. glm indexes by column first, so the row is gathered across three columns.
  const Vec3 forward = glm::normalize(Vec3(cam.view[0][2], cam.view[1][2], cam.view[2][2]));
  std::array<Vec3, 8> corners;
  int k = 0;
  for (float y : {-1.0f, 1.0f})
    for (float x : {-1.0f, 1.0f}) {
      const Vec3 n = Project(toWorld, {x, y, -1.0f});
      const Vec3 f = Project(toWorld, {x, y, 1.0f});
      const float dn = glm::dot(n - cam.position, forward), df = glm::dot(f - cam.position, forward);
      // t is the point on the edge from near to far corner that lies at shadowDistance along
      // forward: near 1, far 201 and distance 51 give 0.25. A distance beyond the far plane clamps
      // to 1, one before the near plane to 0.
      const float t = df > dn ? math::Clamp01((options_.shadowDistance - dn) / (df - dn)) : 1.0f;
      corners[k++] = n;
      corners[k++] = n + (f - n) * t;
    }
  Vec3 center(0.0f);
  for (const Vec3& c : corners) center += c;
  center /= 8.0f;
  float radius = 0.0f;
  for (const Vec3& c : corners) radius = std::max(radius, glm::length(c - center));
  // Rounding up to a whole number helps to keep the radius, and with it the texel size, the same
  // when float noise varies between frames.
  radius = std::ceil(std::max(radius, 1.0f));

  const Vec3 dir = LightDirection(frame.light);
  // For a light close to vertical the y axis is almost parallel to dir and the cross product below
  // would shrink towards zero, so z takes its place.
  const Vec3 up = std::fabs(dir.y) > 0.99f ? Vec3(0, 0, 1) : Vec3(0, 1, 0);
  const Vec3 right = glm::normalize(glm::cross(up, dir));
  const Vec3 lightUp = glm::cross(dir, right);
  Mat4 lightView(1.0f);
  // Writes right, lightUp and dir as the rows of a pure rotation. No translation is needed, since
  // the projection's bounds are laid around the centre in light space.
  for (int i = 0; i < 3; ++i) {
    lightView[i][0] = right[i];
    lightView[i][1] = lightUp[i];
    lightView[i][2] = dir[i];
  }
  Vec3 c = Vec3(lightView * Vec4(center, 1.0f));
  // move in whole texels so that edges do not crawl while the camera moves
  const float texel = 2.0f * radius / static_cast<float>(shadowSize_);
  c.x = std::floor(c.x / texel) * texel;
  c.y = std::floor(c.y / texel) * texel;
  // The box is lengthened on the light's side alone, because what lies behind the sphere as seen
  // from the light cannot shade it.
  const Mat4 projection = glm::orthoLH_NO(c.x - radius, c.x + radius, c.y - radius, c.y + radius,
                                          c.z - radius - kCasterReach, c.z + radius);
  lightViewProjection_ = projection * lightView;
  shadowTexelWorld_ = texel;

  api_.BindFramebuffer(GL_FRAMEBUFFER, shadowFramebuffer_);
  api_.Viewport(0, 0, shadowSize_, shadowSize_);
  // The depth clear respects this mask, so writes must be on before it.
  api_.DepthMask(GL_TRUE);
  api_.ClearDepth(1.0);
  api_.Clear(GL_DEPTH_BUFFER_BIT);
  api_.Enable(GL_DEPTH_TEST);
  api_.DepthFunc(GL_LEQUAL);
  api_.Disable(GL_BLEND);
  // open shapes cast from both sides; solids only from their sides that face the light, which halves
  // what the map rasterises
  api_.Disable(GL_CULL_FACE);
  api_.CullFace(GL_BACK);
  api_.FrontFace(GL_CCW);
  bool culling = false;
  // Pushes the stored depth a little away from the light, more on slanted surfaces, so that a lit
  // face does not shade itself through rounding.
  api_.Enable(GL_POLYGON_OFFSET_FILL);
  api_.PolygonOffset(1.5f, 2.0f);
  depthProgram_.Use();
  api_.UniformMatrix4fv(depthProgram_.Uniform("uLightViewProjection"), 1, GL_FALSE,
                        glm::value_ptr(lightViewProjection_));
  // depth needs no material: batches of one submesh whose instances follow each other (the frame sorts
  // them by mesh and submesh before the material) go into one draw. Casters draw their caster, coarse
  // or far version when they have one (the map's texels are coarser than the difference), so a shape
  // near and far is still one draw.
  const auto casterMesh = [](const MeshBatch& b) {
    // the far version of a shape leads to the same caster or coarse one as the shape
    const size_t submeshes = b.mesh->submeshes.size();
    // A substitute is taken only when it has as many submeshes, because the batch's submesh index
    // is used on it unchanged.
    if (b.mesh->caster && b.mesh->caster->submeshes.size() == submeshes) return b.mesh->caster.get();
    if (b.mesh->coarse && b.mesh->coarse->submeshes.size() == submeshes) return b.mesh->coarse.get();
    return b.mesh->far && b.mesh->far->submeshes.size() == submeshes ? b.mesh->far.get() : b.mesh;
  };
  const auto casts = [&](const MeshBatch& b) {
    return b.castShadows && b.mesh && b.instanceCount > 0 && b.submesh < b.mesh->submeshes.size();
  };
  for (uint32_t i = 0; i < frame.opaqueBatchCount; ++i) {
    // This test must come before casterMesh, which follows b.mesh without checking it for null.
    if (!casts(frame.meshBatches[i])) continue;
    MeshBatch b = frame.meshBatches[i];
    b.mesh = casterMesh(b);
    // Joins following batches while their instance ranges touch: instances 0 to 9 and 10 to 24
    // become one draw of 25. A gap ends the run, since one draw covers one unbroken range. Raising
    // i here makes the outer loop pass over the joined batches.
    while (i + 1 < frame.opaqueBatchCount) {
      const MeshBatch& n = frame.meshBatches[i + 1];
      if (!casts(n) || casterMesh(n) != b.mesh || n.submesh != b.submesh ||
          n.firstInstance != b.firstInstance + b.instanceCount)
        break;
      b.instanceCount += n.instanceCount;
      ++i;
    }
    GpuMesh* g = MeshFor(*b.mesh, VertexStreams::Position, frame.frameNumber);
    if (!g) continue;
    // Culling is switched only when this mesh's closed flag differs from the current state, so a
    // row of like meshes costs no state calls.
    if (b.mesh->closed != culling) {
      culling = b.mesh->closed;
      if (culling)
        api_.Enable(GL_CULL_FACE);
      else
        api_.Disable(GL_CULL_FACE);
    }
    DrawBatch(*g, b);
    ++stats_.shadowDrawCalls;
  }
  api_.Disable(GL_POLYGON_OFFSET_FILL);
  api_.Disable(GL_CULL_FACE);
  api_.CullFace(GL_BACK);
  return true;
}

// Returns the batches to draw, less the instances whose boxes BoxCovered finds under hiddenRects_.
// The rest are copied with their looks in the old order, and each batch is pointed at its new
// range, so batches that touched still touch and can be joined. If no instance was covered, the
// copies are not uploaded and the frame's own batches are returned. The result is valid until
// shownBatches_ changes.
const MeshBatch* GlRenderer::LeaveOutHidden(const RenderFrame& frame) {
  if (hiddenRects_.empty() || warming_) return frame.meshBatches.data();
  const Mat4 viewProjection = frame.camera.projection * frame.camera.view;
  shownBatches_.assign(frame.meshBatches.begin(), frame.meshBatches.end());
  shownInstances_.clear();
  shownLooks_.clear();
  bool left = false;
  for (MeshBatch& b : shownBatches_) {
    const uint32_t first = b.firstInstance, count = b.instanceCount;
    // With batches over instances 0 to 4 and 5 to 7 and instance 2 covered, the new ranges are 0
    // to 3 and 4 to 6.
    b.firstInstance = static_cast<uint32_t>(shownInstances_.size());
    // A batch without a mesh or with a range past the instances keeps this 0 and is skipped by
    // DrawMeshes. It stays in the list so that the opaque count remains right.
    b.instanceCount = 0;
    if (!b.mesh || first + count > frame.instances.size()) continue;
    for (uint32_t i = first; i < first + count; ++i) {
      if (BoxCovered(viewProjection * frame.instances[i], b.mesh->bounds, hiddenViewport_, hiddenRects_)) {
        left = true;
        continue;
      }
      shownInstances_.push_back(frame.instances[i]);
      const float* look = &looks_[i * (kLookStride / sizeof(float))];
      shownLooks_.insert(shownLooks_.end(), look, look + kLookStride / sizeof(float));
      ++b.instanceCount;
    }
  }
  if (!left) return frame.meshBatches.data();
  Stream(shownInstanceBuffer_, shownInstances_.data(), shownInstances_.size() * kInstanceStride);
  Stream(shownLookBuffer_, shownLooks_.data(), shownLooks_.size() * sizeof(float));
  instanceStream_ = &shownInstanceBuffer_;
  lookStream_ = &shownLookBuffer_;
  return shownBatches_.data();
}

// Draws each overlay into its own rectangle of the window with cleared depth, so that its objects
// appear whatever the scene left there. The scissor is needed because a clear ignores the viewport
// and would otherwise wipe the depth of the whole window. Shadows are off, as the map is fitted to
// the main camera's view.
void GlRenderer::DrawOverlays(const RenderFrame& frame, int width, int height) {
  if (frame.overlays.empty()) return;
  api_.Enable(GL_SCISSOR_TEST);
  for (const OverlayView& o : frame.overlays) {
    const int x = static_cast<int>(std::lround(o.viewportMin.x)),
              y = static_cast<int>(std::lround(o.viewportMin.y));
    const int w = std::max(1, static_cast<int>(std::lround(o.viewportSize.x)));
    const int h = std::max(1, static_cast<int>(std::lround(o.viewportSize.y)));
    api_.Viewport(x, y, w, h);
    api_.Scissor(x, y, w, h);
    api_.DepthMask(GL_TRUE);
    api_.Clear(GL_DEPTH_BUFFER_BIT);
    // opaqueCount is relative to firstBatch, since DrawMeshes compares it with an index that
    // starts at 0 there.
    DrawMeshes(frame, o.camera, frame.overlayBatches.data() + o.firstBatch, o.batchCount, o.opaqueCount,
               false);
  }
  api_.Disable(GL_SCISSOR_TEST);
  api_.Viewport(0, 0, width, height);
}

// Draws count batches, the first opaqueCount of them opaque and the rest blended, and joins
// neighbours that differ only in colour and glow. Program and blending are switched when the next
// draw needs it. The instance and look streams must already hold the data that the batches index.
void GlRenderer::DrawMeshes(const RenderFrame& frame, const CameraView& camera, const MeshBatch* batches,
                            size_t count, uint32_t opaqueCount, bool shadows) {
  if (count == 0) return;
  const Mat4 viewProjection = camera.projection * camera.view;
  const DirectionalLightView& light = frame.light;
  const Vec3 toLight = -LightDirection(light);
  const Vec3 lightColor = Rgb(light.color) * light.intensity;

  // each variant gets the pass's uniforms when it is first used in it
  std::array<bool, kMeshVariants> ready{};
  int current = -1;
  GLint uLit = -1, uTransparent = -1;
  const auto use = [&](int variant) {
    if (variant == current) return;
    current = variant;
    const Program& p = meshPrograms_[static_cast<size_t>(variant)];
    p.Use();
    // Uniform locations can differ from program to program, so these two are looked up after each
    // switch. The values below are sent once per variant and pass, because a program keeps its
    // uniforms while another is in use.
    uLit = p.Uniform("uLit");
    uTransparent = p.Uniform("uTransparent");
    if (ready[static_cast<size_t>(variant)]) return;
    ready[static_cast<size_t>(variant)] = true;
    api_.UniformMatrix4fv(p.Uniform("uViewProjection"), 1, GL_FALSE, glm::value_ptr(viewProjection));
    api_.UniformMatrix4fv(p.Uniform("uLightViewProjection"), 1, GL_FALSE,
                          glm::value_ptr(lightViewProjection_));
    // Scaled by the texel's size in the world, so a coarser map gets a larger offset: a texel of
    // 0.04 gives 0.06.
    api_.Uniform1f(p.Uniform("uNormalOffset"), shadowTexelWorld_ * 1.5f);
    api_.Uniform1f(p.Uniform("uShadowTexel"), 1.0f / static_cast<float>(shadowSize_));
    api_.Uniform3f(p.Uniform("uToLight"), toLight.x, toLight.y, toLight.z);
    api_.Uniform3f(p.Uniform("uLightColor"), lightColor.x, lightColor.y, lightColor.z);
    api_.Uniform3f(p.Uniform("uAmbient"), frame.ambient.r, frame.ambient.g, frame.ambient.b);
  };
  api_.ActiveTexture(GL_TEXTURE1);
  api_.BindTexture(GL_TEXTURE_2D, shadowMap_);
  // Unit 0 is left active, because the sprite bindings below go to whichever unit is active.
  api_.ActiveTexture(GL_TEXTURE0);

  api_.Enable(GL_DEPTH_TEST);
  api_.DepthFunc(GL_LEQUAL);
  api_.Enable(GL_CULL_FACE);
  api_.CullFace(GL_BACK);
  api_.FrontFace(GL_CCW);
  bool blending = false;
  api_.Disable(GL_BLEND);
  api_.DepthMask(GL_TRUE);

  const auto drawable = [](const MeshBatch& b) {
    return b.mesh && b.instanceCount > 0 && b.submesh < b.mesh->submeshes.size();
  };
  const auto materialOf = [](const MeshBatch& b) -> const Material& {
    return b.material ? *b.material : *Material::Default();
  };
  for (size_t i = 0; i < count; ++i) {
    if (!drawable(batches[i])) continue;
    const bool transparent = i >= opaqueCount;
    // the colours travel with the instances: following batches of the same submesh that differ only
    // in colour and glow join this draw (the frame keeps them side by side)
    MeshBatch b = batches[i];
    const Material& m = materialOf(b);
    const auto glows = [](const Material& k) {
      return k.emission.r != 0 || k.emission.g != 0 || k.emission.b != 0;
    };
    bool glow = glows(m);
    // A run must not cross from opaque into transparent batches, which need other blend and depth
    // settings.
    const size_t end = transparent ? count : opaqueCount;
    while (i + 1 < end) {
      const MeshBatch& n = batches[i + 1];
      if (!drawable(n) || n.mesh != b.mesh || n.submesh != b.submesh ||
          n.receiveShadows != b.receiveShadows || n.firstInstance != b.firstInstance + b.instanceCount)
        break;
      const Material& nm = materialOf(n);
      // Lighting and texture are set per draw and so must match; colour and emission are read per
      // instance from the look stream.
      if (nm.lit != m.lit || nm.texture != m.texture) break;
      // One glowing batch is enough to choose the glow variant for the joined draw; the others
      // carry an emission of 0.
      glow = glow || glows(nm);
      b.instanceCount += n.instanceCount;
      ++i;
    }
    if (transparent != blending) {
      blending = transparent;
      if (blending) {
        api_.Enable(GL_BLEND);
        api_.BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        // Blended surfaces are tested against depth but do not write it, so a near one does not
        // cut off another drawn behind it later.
        api_.DepthMask(GL_FALSE);
      } else {
        api_.Disable(GL_BLEND);
        api_.DepthMask(GL_TRUE);
      }
    }
    // A null texture, for want of a name or from the cache, leads to the smaller vertex layout,
    // the untextured variant and the white texture.
    const Texture* tex = m.texture.empty() ? nullptr : textures_->Sprite(m.texture, frame.frameNumber);
    // untextured shading reads no uvs: the seams' vertices are one
    GpuMesh* g = MeshFor(*b.mesh, tex ? VertexStreams::PositionNormalUv : VertexStreams::PositionNormal,
                         frame.frameNumber);
    if (!g) continue;
    use(MeshVariant(shadows && b.receiveShadows && m.lit, tex != nullptr, glow));
    api_.BindTexture(GL_TEXTURE_2D, tex ? tex->id : textures_->White().id);
    api_.Uniform1i(uLit, m.lit ? 1 : 0);
    api_.Uniform1i(uTransparent, transparent ? 1 : 0);
    DrawBatch(*g, b);
    ++stats_.meshDrawCalls;
    stats_.instances += static_cast<int>(b.instanceCount);
    // 36 indices and 100 instances add 1200 triangles. The cast comes before the multiplication so
    // that a large product is formed in 64 bits.
    stats_.triangles += static_cast<int64_t>(b.mesh->submeshes[b.submesh].indexCount / 3) * b.instanceCount;
  }
  // A transparent last batch leaves depth writes off, and a later depth clear would then have no
  // effect.
  api_.DepthMask(GL_TRUE);
  api_.Disable(GL_BLEND);
}

// Packs the particles of all batches into one buffer and draws each batch as instanced squares.
// They are hidden by nearer geometry but write no depth themselves.
void GlRenderer::DrawParticles(const RenderFrame& frame) {
  if (frame.particleBatches.empty() || frame.particles.empty()) return;
  particleData_.resize(frame.particles.size() * kParticleFloats);
  for (size_t i = 0; i < frame.particles.size(); ++i) {
    const ParticleBillboard& p = frame.particles[i];
    float* o = &particleData_[i * kParticleFloats];
    o[0] = p.position.x, o[1] = p.position.y, o[2] = p.position.z, o[3] = p.size;
    o[4] = p.color.r, o[5] = p.color.g, o[6] = p.color.b, o[7] = p.color.a;
  }
  Stream(particleBuffer_, particleData_.data(), particleData_.size() * sizeof(float));

  const Mat4& view = frame.camera.view;
  // The first two rows of the view matrix are the camera's right and up axes in the world, the
  // plane in which a square faces the camera.
  const Vec3 right(view[0][0], view[1][0], view[2][0]);
  const Vec3 up(view[0][1], view[1][1], view[2][1]);
  const Mat4 viewProjection = frame.camera.projection * view;
  particleProgram_.Use();
  api_.UniformMatrix4fv(particleProgram_.Uniform("uViewProjection"), 1, GL_FALSE,
                        glm::value_ptr(viewProjection));
  api_.Uniform3f(particleProgram_.Uniform("uRight"), right.x, right.y, right.z);
  api_.Uniform3f(particleProgram_.Uniform("uUp"), up.x, up.y, up.z);
  const GLint uColor = particleProgram_.Uniform("uColor"), uTextured = particleProgram_.Uniform("uTextured");
  api_.Enable(GL_DEPTH_TEST);
  api_.DepthMask(GL_FALSE);
  api_.Disable(GL_CULL_FACE);
  api_.Enable(GL_BLEND);
  api_.BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  api_.BindVertexArray(particleVao_);
  api_.ActiveTexture(GL_TEXTURE0);
  for (const ParticleBatch& b : frame.particleBatches) {
    // A batch that is empty or ends past the particle list is passed over, so that the draw does
    // not read beyond the uploaded data.
    if (b.count == 0 || b.first + b.count > frame.particles.size()) continue;
    const Material& m = b.material ? *b.material : *Material::Default();
    const Texture* tex = m.texture.empty() ? nullptr : textures_->Sprite(m.texture, frame.frameNumber);
    api_.BindTexture(GL_TEXTURE_2D, tex ? tex->id : textures_->White().id);
    api_.Uniform4f(uColor, m.color.r, m.color.g, m.color.b, m.color.a);
    api_.Uniform1i(uTextured, tex ? 1 : 0);
    api_.BindBuffer(GL_ARRAY_BUFFER, particleBuffer_.id);
    // Reaches the batch's start through the offsets, as BindInstances does: with first at 3,
    // attribute 1 begins at float 24 and attribute 2 at float 28.
    for (GLuint a = 1; a <= 2; ++a)
      api_.VertexAttribPointer(a, 4, GL_FLOAT, GL_FALSE, kParticleFloats * sizeof(float),
                               Offset((b.first * kParticleFloats + (a - 1) * 4) * sizeof(float)));
    api_.DrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, static_cast<GLsizei>(b.count));
    ++stats_.particleDrawCalls;
    stats_.particles += static_cast<int>(b.count);
  }
  api_.DepthMask(GL_TRUE);
  api_.Disable(GL_BLEND);
}

// Builds ribbons that face the eye, all in one vertex buffer, then draws one strip per line. Both
// loops skip lines by the same test and must go on agreeing, or first would land in another line's
// vertices.
void GlRenderer::DrawLines(const RenderFrame& frame) {
  if (frame.lines.empty()) return;
  // each line becomes a strip of two vertices per point, offset sideways across the view
  lineVertices_.clear();
  const Vec3 eye = frame.camera.position;
  const auto points = [&](const LineDraw& l) { return frame.linePoints.data() + l.firstPoint; };
  for (const LineDraw& l : frame.lines) {
    if (l.pointCount < 2 || l.firstPoint + l.pointCount > frame.linePoints.size()) continue;
    const Vec3* p = points(l);
    const uint32_t n = l.pointCount;
    // A loop repeats its first point to close the strip: 4 points give 5 steps and 10 vertices,
    // where an open line of 4 gives 8.
    const uint32_t total = l.loop ? n + 1 : n;
    for (uint32_t i = 0; i < total; ++i) {
      const uint32_t at = i % n;
      Vec3 prev, next;
      if (l.loop) {
        prev = p[(at + n - 1) % n];
        next = p[(at + 1) % n];
      } else {
        // At the ends of an open line the point itself stands in for the absent neighbour, so the
        // tangent follows the one segment there.
        prev = p[at == 0 ? 0 : at - 1];
        next = p[at + 1 < n ? at + 1 : at];
      }
      Vec3 tangent = math::SafeNormalize(next - prev);
      // Neighbours at the same place leave no direction between them, so a constant axis is used.
      if (tangent == Vec3(0.0f)) tangent = Vec3(0, 0, 1);
      Vec3 side = glm::cross(tangent, math::SafeNormalize(eye - p[at]));
      // Where the line runs straight towards the eye, tangent and view ray are parallel and their
      // cross product vanishes; the vertical axis then supplies the sideways direction.
      if (glm::length(side) < 1e-4f) side = glm::cross(tangent, Vec3(0, 1, 0));
      side = math::SafeNormalize(side) * (l.width * 0.5f);
      lineVertices_.push_back(p[at] + side);
      lineVertices_.push_back(p[at] - side);
    }
  }
  if (lineVertices_.empty()) return;
  Stream(lineBuffer_, lineVertices_.data(), lineVertices_.size() * sizeof(Vec3));

  const Mat4 viewProjection = frame.camera.projection * frame.camera.view;
  flatProgram_.Use();
  api_.UniformMatrix4fv(flatProgram_.Uniform("uViewProjection"), 1, GL_FALSE, glm::value_ptr(viewProjection));
  const GLint uColor = flatProgram_.Uniform("uColor");
  api_.BindVertexArray(lineVao_);
  api_.Enable(GL_DEPTH_TEST);
  // Which face a strip shows depends on how the line runs across the view, so culling could drop
  // it.
  api_.Disable(GL_CULL_FACE);
  GLint first = 0;
  for (const LineDraw& l : frame.lines) {
    if (l.pointCount < 2 || l.firstPoint + l.pointCount > frame.linePoints.size()) continue;
    const GLsizei count = static_cast<GLsizei>((l.loop ? l.pointCount + 1 : l.pointCount) * 2);
    const Material& m = l.material ? *l.material : *Material::Default();
    // The line's colour tints the material's. An opaque material's own alpha is ignored: at 0.5,
    // with a line alpha of 1, the result is 1 and the line is drawn without blending.
    const Color c{m.color.r * l.color.r, m.color.g * l.color.g, m.color.b * l.color.b,
                  (m.transparent ? m.color.a : 1.0f) * l.color.a};
    const bool blend = c.a < 1.0f;
    if (blend) {
      api_.Enable(GL_BLEND);
      api_.BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
      api_.DepthMask(GL_FALSE);
    } else {
      api_.Disable(GL_BLEND);
      api_.DepthMask(GL_TRUE);
    }
    api_.Uniform4f(uColor, c.r, c.g, c.b, c.a);
    api_.DrawArrays(GL_TRIANGLE_STRIP, first, count);
    // Moves on to the next strip in the shared buffer, by 10 vertices after a loop of 4 points.
    first += count;
    ++stats_.lineDrawCalls;
  }
  api_.DepthMask(GL_TRUE);
  api_.Disable(GL_BLEND);
}

}  // namespace engine::gl
