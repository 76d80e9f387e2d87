/*
 * Turns the frame's interface elements into screen-space triangles, groups them into batches and
 * draws them with blending and no depth test. DrawUi walks a range of elements; AddUiQuad and
 * AddUiText work out the corners; PushUiTriangles appends to uiVertices_ and uiBatches_; FlushUi
 * uploads and draws both. CompositeScenePicture reuses that path and those two lists to stretch
 * the scene picture over the window, so it must not run between gathering and flushing.
 * BindScenePicture has to come before HideUnderOpaqueUi, which reads the viewport it sets and
 * marks depth behind opaque panels. ReadPixels copies the finished back buffer out.
 */
#include "engine/render/gl/GlRenderer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/core/Log.h"
#include "engine/render/gl/GlShaders.h"

namespace engine::gl {

// ---- the interface -----------------------------------------------------------------------------

void GlRenderer::PushUiTriangles(GLuint texture, const UiDraw& d, const UiVertex* v, size_t count) {
  // a new draw call only when the clipping changes or the batch has no texture slot left
  const Vec2 ex = d.corners[1] - d.corners[0], ey = d.corners[3] - d.corners[0];
  // The cross product of two edges gives the area even for a rotated element: 400 x 250 pixels
  // just reaches the limit. It is the element's whole rectangle, so the slices of a radial fill
  // all get the same answer and stay in one batch.
  const bool solo = std::fabs(ex.x * ey.y - ex.y * ey.x) >= kUiSoloPixels;
  int slot = -1;
  // Only the last batch may be joined. Without a depth test later triangles cover earlier ones, so
  // adding to an older batch would change what lies on top.
  if (!uiBatches_.empty()) {
    UiBatch& last = uiBatches_.back();
    // A solo batch takes more big elements of its own texture; a shared batch takes small elements
    // only.
    const bool fits = last.solo ? solo && last.textures[0] == texture : !solo;
    if (fits && last.clip == d.clip &&
        (!d.clip || (last.clipMin == d.clipMin && last.clipMax == d.clipMax))) {
      for (int i = 0; i < last.textureCount && slot < 0; ++i)
        if (last.textures[static_cast<size_t>(i)] == texture) slot = i;
      if (slot < 0 && last.textureCount < kUiTextureSlots) {
        slot = last.textureCount++;
        last.textures[static_cast<size_t>(slot)] = texture;
      }
    }
  }
  if (slot < 0) {
    UiBatch b;
    b.textures[0] = texture;
    b.textureCount = 1;
    b.solo = solo;
    b.clip = d.clip;
    b.clipMin = d.clipMin;
    b.clipMax = d.clipMax;
    // A batch is a contiguous run of vertices. That holds because triangles are appended to the
    // newest batch only.
    b.first = static_cast<uint32_t>(uiVertices_.size());
    uiBatches_.push_back(b);
    slot = 0;
  }
  for (size_t i = 0; i < count; ++i) {
    uiVertices_.push_back(v[i]);
    // Callers leave the slot at 0, as it is known only once the batch is chosen.
    uiVertices_.back().slot = static_cast<float>(slot);
  }
  uiBatches_.back().count += static_cast<uint32_t>(count);
}

// Builds the quad from corners 0, 1 and 3, so it is drawn as a parallelogram; corner 2 is not
// read.
void GlRenderer::AddUiQuad(const UiDraw& d, GLuint texture) {
  const Vec2 o = d.corners[0], ex = d.corners[1] - d.corners[0], ey = d.corners[3] - d.corners[0];
  // a quad of no area (an element scaled to nothing) draws no pixel: it costs no draw call
  if (ex.x * ey.y - ex.y * ey.x == 0.0f) return;
  const auto vertex = [&](float s, float t) {
    const Vec2 p = o + ex * s + ey * t;
    // Position and texture coordinates share s and t, so a partial fill crops the picture instead
    // of squeezing it: a horizontal fill of 0.25 on a 200 pixel quad shows the picture's first
    // quarter in 50 pixels.
    const Vec2 uv = d.uvMin + (d.uvMax - d.uvMin) * Vec2(s, t);
    return UiVertex{p.x, p.y, uv.x, uv.y, d.color.r, d.color.g, d.color.b, d.color.a, 0.0f};
  };
  const float amount = math::Clamp01(d.fillAmount);
  if (d.fill != UiDraw::Fill::None && amount <= 0.0f) return;
  float s1 = 1.0f, t1 = 1.0f;
  if (d.fill == UiDraw::Fill::Horizontal) s1 = amount;
  if (d.fill == UiDraw::Fill::Vertical) t1 = amount;
  if (d.fill != UiDraw::Fill::Radial360 || amount >= 1.0f) {
    const UiVertex v[6] = {vertex(0, 0), vertex(s1, 0),  vertex(s1, t1),
                           vertex(0, 0), vertex(s1, t1), vertex(0, t1)};
    PushUiTriangles(texture, d, v, 6);
    return;
  }
  // radial: a fan from the centre, clockwise from the top; the rectangle's edge is straight between
  // its corners (at 45, -45, -135 and -225 degrees), so those are the only breaks needed
  const auto edgePoint = [&](float degrees) {
    const float a = degrees * kDeg2Rad;
    const Vec2 dir(std::cos(a), std::sin(a));
    // Stretches the direction until its longer component is 0.5, which lands on the unit square's
    // edge: 90 degrees gives (0.5, 1), 45 degrees gives (1, 1).
    const float k = 0.5f / std::max(std::fabs(dir.x), std::fabs(dir.y));
    return vertex(0.5f + dir.x * k, 0.5f + dir.y * k);
  };
  const float start = 90.0f, end = 90.0f - 360.0f * amount;
  const UiVertex center = vertex(0.5f, 0.5f);
  float from = start;
  // An amount of 0.5 ends at -90 and yields the slices 90 to 45, 45 to -45 and -45 to -90, then
  // stops. The last entry, end itself, matters only above 0.875, where the sweep passes the corner
  // at -225.
  for (float corner : {45.0f, -45.0f, -135.0f, -225.0f, end}) {
    const float to = std::max(corner, end);
    // An amount so small that end rounds back to 90 gives no slice at all.
    if (to >= from) continue;
    const UiVertex v[3] = {center, edgePoint(from), edgePoint(to)};
    PushUiTriangles(texture, d, v, 3);
    from = to;
    if (to <= end) break;
  }
}

// The text keeps its font size whatever the rectangle's size; the rectangle supplies only
// position, direction and alignment.
void GlRenderer::AddUiText(const UiDraw& d, int64_t frame) {
  if (d.text.empty() || d.fontSize <= 0.0f) return;
  // rasterise at a size from a coarse ladder above 64 px so that a label that grows in a tween reuses
  // its textures; the quad scales the rest
  const int size = d.fontSize <= 64.0f ? std::max(1, static_cast<int>(std::lround(d.fontSize)))
                                       : static_cast<int>(std::lround(d.fontSize / 8.0f)) * 8;
  const Texture* tex = textures_->Text(d.text, d.font, size, d.alignX, frame);
  if (!tex) return;
  // Undoes the ladder's rounding: font size 100 is rasterised at 104 and drawn at 100/104 of that.
  const float k = d.fontSize / static_cast<float>(size);
  const float tw = static_cast<float>(tex->width) * k, th = static_cast<float>(tex->height) * k;
  const Vec2 o = d.corners[0], ex = d.corners[1] - d.corners[0], ey = d.corners[3] - d.corners[0];
  const float w = glm::length(ex), h = glm::length(ey);
  // A side of almost no length has no usable direction, so the screen axis stands in and the
  // division by zero is avoided.
  const Vec2 ux = w > 1e-4f ? ex / w : Vec2(1, 0), uy = h > 1e-4f ? ey / h : Vec2(0, 1);
  // Text wider than its rectangle gives a negative offset: centred, 260 pixels in 200 start at -30
  // and stick out equally on both sides.
  const float offX = d.alignX == 0 ? 0.0f : d.alignX == 2 ? w - tw : (w - tw) * 0.5f;
  const float offY = d.alignY == 0 ? 0.0f : d.alignY == 2 ? h - th : (h - th) * 0.5f;
  Vec2 origin = o + ux * offX + uy * offY;
  // Centring can land on half a pixel, which would blur every glyph through filtering. Scaled or
  // rotated text has no one-to-one match of texels to pixels, so rounding would gain nothing
  // there.
  if (k == 1.0f && ux == Vec2(1, 0) && uy == Vec2(0, 1)) origin = glm::round(origin);  // crisp glyphs
  const auto vertex = [&](float s, float t) {
    const Vec2 p = origin + ux * (tw * s) + uy * (th * t);
    return UiVertex{p.x, p.y, s, t, d.color.r, d.color.g, d.color.b, d.color.a, 0.0f};
  };
  const UiVertex v[6] = {vertex(0, 0), vertex(1, 0), vertex(1, 1), vertex(0, 0), vertex(1, 1), vertex(0, 1)};
  PushUiTriangles(tex->id, d, v, 6);
}

void GlRenderer::DrawUi(const RenderFrame& frame, int width, int height, size_t begin, size_t end) {
  if (begin >= end) return;
  uiVertices_.clear();
  uiBatches_.clear();
  for (size_t i = begin; i < end; ++i) {
    const UiDraw& d = frame.ui[i];
    if (d.color.a <= 0.0f) continue;
    if (d.kind == UiDraw::Kind::Text) {
      AddUiText(d, frame.frameNumber);
    } else {
      // Without a sprite, or when its texture is not to be had, the white texture leaves a plain
      // rectangle in the element's colour.
      const Texture* tex = d.sprite.empty() ? nullptr : textures_->Sprite(d.sprite, frame.frameNumber);
      AddUiQuad(d, tex ? tex->id : textures_->White().id);
    }
    // Counts elements that are not fully transparent, including those that end up adding no
    // triangles.
    ++stats_.uiElements;
  }
  FlushUi(width, height);
}

void GlRenderer::FlushUi(int width, int height) {
  if (uiVertices_.empty()) return;
  Stream(uiBuffer_, uiVertices_.data(), uiVertices_.size() * sizeof(UiVertex));

  // Uniforms belong to a program, so both need the screen size. The solo program comes last and
  // stays in use, which is what soloProgram's starting value relies on.
  for (const Program* p : {&uiProgram_, &uiSoloProgram_}) {
    p->Use();
    api_.Uniform2f(p->Uniform("uScreen"), static_cast<float>(width), static_cast<float>(height));
  }
  bool soloProgram = true;
  api_.BindVertexArray(uiVao_);
  api_.Disable(GL_DEPTH_TEST);
  // Radial slices wind the opposite way to plain quads, so culling would drop one of the two.
  api_.Disable(GL_CULL_FACE);
  api_.DepthMask(GL_FALSE);
  api_.Enable(GL_BLEND);
  // Alpha has its own factors so that an opaque target stays opaque: 0.5 over 1 gives 0.5 + 0.5 =
  // 1, where the colour factors would give 0.75.
  api_.BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  api_.ActiveTexture(GL_TEXTURE0);
  for (const UiBatch& b : uiBatches_) {
    if (b.clip) {
      // Rounds outwards to whole pixels: a clip from 10.2 to 20.5 covers pixels 10 up to 21.
      const int x0 = static_cast<int>(std::floor(b.clipMin.x)),
                y0 = static_cast<int>(std::floor(b.clipMin.y));
      const int x1 = static_cast<int>(std::ceil(b.clipMax.x)), y1 = static_cast<int>(std::ceil(b.clipMax.y));
      // An empty clip shows nothing, and glScissor rejects negative sizes, which would leave the
      // previous rectangle in force.
      if (x1 <= x0 || y1 <= y0) continue;
      api_.Enable(GL_SCISSOR_TEST);
      api_.Scissor(x0, y0, x1 - x0, y1 - y0);
    } else {
      api_.Disable(GL_SCISSOR_TEST);
    }
    if (b.solo != soloProgram) {
      soloProgram = b.solo;
      (soloProgram ? uiSoloProgram_ : uiProgram_).Use();
    }
    for (int t = 0; t < (b.solo ? 1 : kUiTextureSlots); ++t) {
      api_.ActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(t));
      // unused slots get the white pixel: never a depth texture left bound by the mesh pass
      api_.BindTexture(GL_TEXTURE_2D,
                       t < b.textureCount ? b.textures[static_cast<size_t>(t)] : textures_->White().id);
    }
    // Code that binds textures without choosing a unit, such as BindScenePicture, then works on
    // unit 0.
    api_.ActiveTexture(GL_TEXTURE0);
    api_.DrawArrays(GL_TRIANGLES, static_cast<GLint>(b.first), static_cast<GLsizei>(b.count));
    ++stats_.uiDrawCalls;
  }
  api_.Disable(GL_SCISSOR_TEST);
  api_.Disable(GL_BLEND);
  // Depth clears obey this mask, so it has to be back on before the next one. Depth testing and
  // culling stay off; a pass that needs them must enable them.
  api_.DepthMask(GL_TRUE);
}

// Run this after the camera target's depth is cleared and before the scene is drawn; a later full
// clear would wipe the marks.
void GlRenderer::HideUnderOpaqueUi(const RenderFrame& frame, int width, int height) {
  // the picture the camera's pass draws into may be smaller than the window
  GLint viewport[4] = {0, 0, width, height};
  api_.GetIntegerv(GL_VIEWPORT, viewport);
  // Interface coordinates are window pixels: with a 960 pixel viewport in a 1920 pixel window, sx
  // is 0.5.
  const float sx = static_cast<float>(viewport[2]) / static_cast<float>(width);
  const float sy = static_cast<float>(viewport[3]) / static_cast<float>(height);
  hiddenRects_.clear();
  hiddenViewport_ = {static_cast<float>(viewport[2]), static_cast<float>(viewport[3])};
  bool any = false;
  for (const UiDraw& d : frame.ui) {
    if (d.kind != UiDraw::Kind::Quad || d.fill != UiDraw::Fill::None || d.color.a < 1.0f) continue;
    const Vec2 ex = d.corners[1] - d.corners[0], ey = d.corners[3] - d.corners[0];
    // A scissored clear can only cover an upright rectangle, so rotated quads are left out. The
    // area limit equals 64 x 64 pixels.
    if (ex.y != 0.0f || ey.x != 0.0f || std::fabs(ex.x * ey.y) < kUiHideMinPixels) continue;
    // the quad's share (0..1 on each side) that shows opaque texels, and how far filtering reaches in
    Vec2 lo(0.0f), hi(1.0f);
    float marginX = 1.0f, marginY = 1.0f;  // pixels
    if (!d.sprite.empty()) {
      const Texture* tex = textures_->Sprite(d.sprite, frame.frameNumber);
      if (!tex || !(tex->opaqueMax[0] > tex->opaqueMin[0]) || !(tex->opaqueMax[1] > tex->opaqueMin[1]))
        continue;
      const Vec2 uvSpan = d.uvMax - d.uvMin;
      if (uvSpan.x == 0.0f || uvSpan.y == 0.0f) continue;
      for (int a = 0; a < 2; ++a) {
        // Converts the opaque texture range into shares of the quad: with uv from 0 to 0.5, an
        // opaque range of 0.1 to 0.4 becomes 0.2 to 0.8. Mirrored uv reverse the order, hence the
        // swap.
        float s0 = (tex->opaqueMin[a] - d.uvMin[a]) / uvSpan[a],
              s1 = (tex->opaqueMax[a] - d.uvMin[a]) / uvSpan[a];
        if (s0 > s1) std::swap(s0, s1);
        lo[a] = std::max(s0, 0.0f);
        hi[a] = std::min(s1, 1.0f);
        // texels per pixel; a mipmapped, filtered lookup reads up to two texels of the next smaller
        // level beyond its own, which holds 2^level texels of the picture
        const float pixels = std::fabs(a == 0 ? ex.x : ey.y);
        const float size = static_cast<float>(a == 0 ? tex->width : tex->height);
        const float perPixel = std::fabs(uvSpan[a]) * size / pixels;
        // With 256 texels over 128 pixels, perPixel is 2, level is 4 and the margin is 17 / 2 + 1
        // = 9.5 pixels. Enlarged pictures use level 2, and as each texel spans several pixels
        // their margin grows: 19 pixels at perPixel 0.5.
        const float level = std::exp2(std::ceil(std::log2(std::max(perPixel, 1.0f))) + 1.0f);
        (a == 0 ? marginX : marginY) = (4.0f * level + 1.0f) / perPixel + 1.0f;
      }
    }
    float x0 = d.corners[0].x + ex.x * lo.x, x1 = d.corners[0].x + ex.x * hi.x;
    float y0 = d.corners[0].y + ey.y * lo.y, y1 = d.corners[0].y + ey.y * hi.y;
    if (x0 > x1) std::swap(x0, x1);
    if (y0 > y1) std::swap(y0, y1);
    x0 += marginX, x1 -= marginX, y0 += marginY, y1 -= marginY;
    // The panel covers nothing outside its clip, so the scene there must still be drawn.
    if (d.clip) {
      x0 = std::max(x0, d.clipMin.x), y0 = std::max(y0, d.clipMin.y);
      x1 = std::min(x1, d.clipMax.x), y1 = std::min(y1, d.clipMax.y);
    }
    // whole pixels of the camera's picture inside
    const int px0 = static_cast<int>(std::ceil(x0 * sx)) + 1, px1 = static_cast<int>(std::floor(x1 * sx)) - 1;
    // Rounds inwards and gives up one more pixel on each side: 10.3 to 50.7 becomes 12 to 49, the
    // end exclusive.
    const int py0 = static_cast<int>(std::ceil(y0 * sy)) + 1, py1 = static_cast<int>(std::floor(y1 * sy)) - 1;
    if (px1 <= px0 || py1 <= py0) continue;
    if (!any) {
      any = true;
      api_.Enable(GL_SCISSOR_TEST);
      api_.ColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
      api_.DepthMask(GL_TRUE);
      api_.ClearDepth(0.0);
    }
    // Scissor rectangles count from the framebuffer's corner, while hiddenRects_ counts from the
    // viewport's.
    api_.Scissor(viewport[0] + px0, viewport[1] + py0, px1 - px0, py1 - py0);
    api_.Clear(GL_DEPTH_BUFFER_BIT);
    hiddenRects_.push_back({px0, py0, px1, py1});
  }
  if (!any) return;
  // If the clear value stayed at 0, the next full depth clear would put the whole picture behind
  // the nearest depth; a scissor left on would confine that clear to one panel.
  api_.ClearDepth(1.0);
  api_.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  api_.Disable(GL_SCISSOR_TEST);
}

// ---- the scene picture -------------------------------------------------------------------------

bool GlRenderer::BindScenePicture(int width, int height) {
  const float scale = std::clamp(options_.renderScale, 0.25f, 1.0f);
  const int w = std::max(1, static_cast<int>(std::lround(static_cast<float>(width) * scale)));
  const int h = std::max(1, static_cast<int>(std::lround(static_cast<float>(height) * scale)));
  // A tiny window can round back to its full size, and then a separate picture would save nothing.
  if (scale >= 1.0f || (w == width && h == height)) {
    api_.BindFramebuffer(GL_FRAMEBUFFER, 0);
    api_.Viewport(0, 0, width, height);
    return false;
  }
  // Storage is allocated again only when the size changes; the texture and framebuffer names are
  // kept.
  if (w != sceneWidth_ || h != sceneHeight_ || !sceneFramebuffer_) {
    if (!sceneFramebuffer_) {
      api_.GenFramebuffers(1, &sceneFramebuffer_);
      api_.GenTextures(1, &sceneColor_);
      api_.GenTextures(1, &sceneDepth_);
    }
    sceneWidth_ = w;
    sceneHeight_ = h;
    api_.BindTexture(GL_TEXTURE_2D, sceneColor_);
    api_.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // the interface's sampling: linear, clamped, one level
    api_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    api_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    api_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    api_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    api_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    api_.BindTexture(GL_TEXTURE_2D, sceneDepth_);
    api_.TexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, w, h, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT,
                    nullptr);
    api_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    api_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    api_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    api_.BindFramebuffer(GL_FRAMEBUFFER, sceneFramebuffer_);
    api_.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, sceneColor_, 0);
    api_.FramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, sceneDepth_, 0);
    if (api_.CheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
      Log::Warning("renderer: the scene picture's framebuffer is incomplete; drawing at full size");
      // Later calls then take the early return above instead of failing again, and RenderScale()
      // reports the size really drawn.
      options_.renderScale = 1.0f;
      api_.BindFramebuffer(GL_FRAMEBUFFER, 0);
      api_.Viewport(0, 0, width, height);
      return false;
    }
  }
  api_.BindFramebuffer(GL_FRAMEBUFFER, sceneFramebuffer_);
  api_.Viewport(0, 0, sceneWidth_, sceneHeight_);
  return true;
}

void GlRenderer::CompositeScenePicture(int width, int height) {
  // The window must be bound before sampling sceneColor_: reading a texture while drawing into it
  // is undefined in GL.
  api_.BindFramebuffer(GL_FRAMEBUFFER, 0);
  api_.Viewport(0, 0, width, height);
  // drawn like an interface picture over the whole window (opaque: the scene's alpha is 1 throughout)
  UiDraw d;
  const float w = static_cast<float>(width), h = static_cast<float>(height);
  d.corners = {Vec2(0, 0), Vec2(w, 0), Vec2(w, h), Vec2(0, h)};
  d.color = Color::White();
  uiVertices_.clear();
  uiBatches_.clear();
  // From 100000 pixels up this goes through the solo program, and FlushUi counts it in
  // uiDrawCalls.
  AddUiQuad(d, sceneColor_);
  FlushUi(width, height);
}

// ---- read back ---------------------------------------------------------------------------------

bool GlRenderer::ReadPixels(int width, int height, std::vector<uint8_t>& rgba) {
  if (width <= 0 || height <= 0) return false;
  const size_t row = static_cast<size_t>(width) * 4;
  rgba.resize(row * static_cast<size_t>(height));
  api_.BindFramebuffer(GL_FRAMEBUFFER, 0);
  api_.ReadBuffer(GL_BACK);
  api_.PixelStorei(GL_PACK_ALIGNMENT, 1);
  api_.ReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  // GL keeps an error until it is read, so one left by an earlier call also makes this return
  // false. By then rgba has already been resized.
  if (api_.GetError() != GL_NO_ERROR) return false;
  // GL gives the bottom row first
  readRow_.resize(row);
  // Swaps rows from the outside in; with 5 rows, 0 and 4 then 1 and 3 change places and the middle
  // one stays.
  for (int y = 0; y < height / 2; ++y) {
    uint8_t* a = rgba.data() + row * static_cast<size_t>(y);
    uint8_t* b = rgba.data() + row * static_cast<size_t>(height - 1 - y);
    std::memcpy(readRow_.data(), a, row);
    std::memcpy(a, b, row);
    std::memcpy(b, readRow_.data(), row);
  }
  for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
  return true;
}

}  // namespace engine::gl
