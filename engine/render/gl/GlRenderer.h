#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/render/CoveredBox.h"
#include "engine/render/Renderer.h"
#include "engine/render/VertexWeld.h"
#include "engine/render/gl/GlApi.h"
#include "engine/render/gl/GlProgram.h"
#include "engine/render/gl/GlTextures.h"

namespace engine::gl {

struct RendererOptions {
  std::filesystem::path assetsDir;  // sprites (assets/sprites/) and fonts (assets/fonts/)
  int shadowMapSize = 2048;         // pixels on a side; 0: no shadows; below 0: by what the driver
                                    // affords (RenderQuality::ShadowMapSize)
  float shadowDistance = 50.0f;     // how far in front of the camera shadows reach (metres)
  // The 3D view's share of the output's size on a side (0.25 to 1): below 1 the camera's pass (meshes,
  // particles, lines) draws into a smaller picture that is stretched over the screen, the interface and
  // the overlay cameras keep the full resolution. Below 0: by what the driver affords
  // (RenderQuality::RenderScale).
  float renderScale = 1.0f;
  // Every frame's instance and vertex data goes into a fresh buffer store (what a graphics card
  // wants); false: into the same store (a software rasteriser reads it during the draw call).
  bool freshStreams = true;
  // The interface picks each pixel's texture by index rather than by branches (which a software
  // rasteriser runs all of): for a software rasteriser only; falls back to the branches when the
  // driver lacks GLSL 4.00.
  bool indexedUiTextures = false;
};

// Draw calls and counts of the last frame.
struct FrameStats {
  int drawCalls = 0;  // every draw call: shadow map, meshes, particles, lines and interface
  int shadowDrawCalls = 0;
  int meshDrawCalls = 0;
  int particleDrawCalls = 0;
  int lineDrawCalls = 0;
  int uiDrawCalls = 0;
  int instances = 0;
  int64_t triangles = 0;  // of the mesh batches in the camera's pass (the shadow map's not counted)
  int particles = 0;
  int uiElements = 0;
};

// The OpenGL 3.3 core renderer of the window. Draws each RenderFrame in its order: the shadow map of the
// directional light (opaque casters, fitted to the first shadowDistance metres of the camera's view),
// opaque mesh batches (instanced; batches of one submesh side by side that differ only in colour and
// glow share a draw call, as every instance carries its material's colours), transparent batches in the
// frame's far-to-near order with blending, particles as instanced camera-facing squares, lines as
// camera-facing strips, and the interface on top in screen pixels (sprites, texts, fills, clipping). Mesh
// buffers are uploaded once per Mesh::id, textures once per sprite name; text textures are kept while they
// are drawn.
//
// Needs the GL context current on the calling thread for its whole life.
class GlRenderer final : public IRenderer {
 public:
  // Loads the GL functions and builds the programs; null with the reason in error.
  static std::unique_ptr<GlRenderer> Create(ProcLoader loader, const RendererOptions& options,
                                            std::string* error);
  ~GlRenderer() override;
  GlRenderer(const GlRenderer&) = delete;
  GlRenderer& operator=(const GlRenderer&) = delete;

  void Draw(const RenderFrame& frame) override;
  // Draws the frame once with one instance per batch, into the back buffer, without showing it: the
  // driver builds what the frame's programs, states and textures need (a software rasteriser compiles
  // a shader variant for each on its first draw), so the next frame costs what every later one does.
  // For a scene's first frame, while the window still shows the loading frame.
  void Warm(const RenderFrame& frame);

  // Called in Draw before its first command that draws into the window (after the shadow map): the
  // window swaps the frame it put off (WindowHost::Present on a software rasteriser) there.
  void SetBeforeWindowDraw(std::function<void()> hook) { beforeWindowDraw_ = std::move(hook); }
  // Hands the commands so far to the driver without waiting for them.
  void Flush() { api_.Flush(); }

  const FrameStats& LastStats() const { return stats_; }
  // The driver's version and name.
  std::string Describe() const { return api_.Describe(); }
  // Reads the default framebuffer's back buffer (what Draw drew, before the swap): RGBA, 8 bits per
  // channel, top row first, alpha forced to opaque.
  bool ReadPixels(int width, int height, std::vector<uint8_t>& rgba);
  TextureCache& Textures() { return *textures_; }
  size_t UploadedMeshCount() const { return meshes_.size(); }
  // Pixels on a side of the shadow map in use; 0: no shadows.
  int ShadowMapSize() const { return std::max(options_.shadowMapSize, 0); }
  // The 3D view's share of the output's size on a side.
  float RenderScale() const { return options_.renderScale; }

 private:
  struct GpuMesh {
    GLuint vao = 0, vertices = 0, indices = 0;
    int64_t lastUsed = 0;
  };
  static constexpr int kUiTextureSlots = 8;  // textures one interface draw call covers
  // Interface elements of at least this many pixels get a draw call of their own texture.
  static constexpr float kUiSoloPixels = 100000.0f;
  // Opaque interface quads of at least this many pixels hide the scene behind them from the camera's pass.
  static constexpr float kUiHideMinPixels = 4096.0f;
  struct UiVertex {
    float x, y, u, v;
    float r, g, b, a;
    float slot;  // which of its batch's textures
  };
  struct UiBatch {
    std::array<GLuint, kUiTextureSlots> textures{};
    int textureCount = 0;
    // one texture only, drawn by the one-slot program: for elements big enough that choosing among
    // eight textures per pixel costs more than a draw call
    bool solo = false;
    bool clip = false;
    Vec2 clipMin{0.0f}, clipMax{0.0f};
    uint32_t first = 0, count = 0;
  };
  struct Buffer {
    GLuint id = 0;
    size_t capacity = 0;
  };

  GlRenderer() = default;
  bool Init(ProcLoader loader, const RendererOptions& options, std::string* error);
  void Stream(Buffer& buffer, const void* data, size_t bytes);
  // The mesh's buffers holding the streams a pass reads (uploaded on first use).
  GpuMesh* MeshFor(const Mesh& mesh, VertexStreams streams, int64_t frame);
  void BindInstances(uint32_t firstInstance);
  // One instanced draw of a batch's submesh (the program and its uniforms are set by the caller).
  void DrawBatch(const GpuMesh& mesh, const MeshBatch& batch);
  bool RenderShadowMap(const RenderFrame& frame);
  void DrawMeshes(const RenderFrame& frame, const CameraView& camera, const MeshBatch* batches, size_t count,
                  uint32_t opaqueCount, bool shadows);
  void DrawOverlays(const RenderFrame& frame, int width, int height);
  void DrawParticles(const RenderFrame& frame);
  void DrawLines(const RenderFrame& frame);
  // Draws ui[begin, end).
  void DrawUi(const RenderFrame& frame, int width, int height, size_t begin, size_t end);
  // Draws the interface triangles gathered in uiVertices_ / uiBatches_.
  void FlushUi(int width, int height);
  // Binds the framebuffer the camera's pass draws into (the smaller scene picture when the render
  // scale is below 1) and sets its viewport; false: the window's own.
  bool BindScenePicture(int width, int height);
  // Sets the depth to the nearest inside the opaque middle of big interface quads (a pop-up's panel,
  // buttons), so that the camera's pass leaves the scene there unshaded: the interface covers it anyway.
  // Keeps those rectangles in hiddenRects_.
  void HideUnderOpaqueUi(const RenderFrame& frame, int width, int height);
  // The frame's mesh batches for the camera's pass without the instances whose box falls wholly inside
  // one of hiddenRects_ (nothing of them would pass the depth test): a software rasteriser sets up every
  // triangle it is given. Points the instance stream at what is left; the frame's own batches and
  // stream when nothing is hidden.
  const MeshBatch* LeaveOutHidden(const RenderFrame& frame);
  // Stretches the scene picture over the window's framebuffer.
  void CompositeScenePicture(int width, int height);
  void AddUiQuad(const UiDraw& d, GLuint texture);
  void AddUiText(const UiDraw& d, int64_t frame);
  void PushUiTriangles(GLuint texture, const UiDraw& d, const UiVertex* v, size_t count);
  void SweepMeshes(int64_t frame);
  // The names of the frame's sprites into spriteNames_ (to load those not loaded yet, several at once).
  void GatherSprites(const RenderFrame& frame);

  Api api_;
  RendererOptions options_;
  std::unique_ptr<TextureCache> textures_;
  // the mesh program's variants: MeshVariant(shadows, textured, glow)
  static constexpr int kMeshVariants = 8;
  static constexpr int MeshVariant(bool shadows, bool textured, bool glow) {
    return (shadows ? 1 : 0) | (textured ? 2 : 0) | (glow ? 4 : 0);
  }
  std::array<Program, kMeshVariants> meshPrograms_;
  Program depthProgram_, particleProgram_, flatProgram_;
  Program uiProgram_, uiSoloProgram_;             // eight textures per draw call; one
  std::unordered_map<uint64_t, GpuMesh> meshes_;  // by Mesh::id * 3 + VertexStreams
  Buffer instanceBuffer_, lookBuffer_, particleBuffer_, lineBuffer_, uiBuffer_;
  // the camera pass's instances and looks when LeaveOutHidden left some out
  Buffer shownInstanceBuffer_, shownLookBuffer_;
  const Buffer* instanceStream_ = &instanceBuffer_;
  const Buffer* lookStream_ = &lookBuffer_;
  GLuint particleVao_ = 0, quadBuffer_ = 0, lineVao_ = 0, uiVao_ = 0;
  GLuint shadowMap_ = 0, shadowFramebuffer_ = 0;
  GLuint sceneColor_ = 0, sceneDepth_ = 0, sceneFramebuffer_ = 0;
  int sceneWidth_ = 0, sceneHeight_ = 0;
  int shadowSize_ = 0;
  Mat4 lightViewProjection_{1.0f};
  float shadowTexelWorld_ = 0.0f;
  FrameStats stats_;
  int64_t lastMeshSweep_ = 0;
  bool reportedUnfinishedMesh_ = false;
  bool warming_ = false;
  std::function<void()> beforeWindowDraw_;

  // per-frame scratch (capacity kept)
  std::vector<float> looks_;
  std::vector<PixelRect> hiddenRects_;  // pixels of the camera's picture
  Vec2 hiddenViewport_{0.0f};           // the camera's picture's size
  std::vector<MeshBatch> shownBatches_;
  std::vector<Mat4> shownInstances_;
  std::vector<float> shownLooks_;
  std::vector<float> particleData_;
  std::vector<Vec3> lineVertices_;
  std::vector<UiVertex> uiVertices_;
  std::vector<UiBatch> uiBatches_;
  std::vector<uint8_t> readRow_;
  std::vector<std::string_view> spriteNames_;
};

}  // namespace engine::gl
