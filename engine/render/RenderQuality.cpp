/*
 * Turns requested quality settings into concrete ones for a driver: its name is classed as
 * software or not, and that class picks the defaults for most settings left negative.
 */
#include "engine/render/RenderQuality.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace engine {

bool RenderQuality::IsSoftware(std::string_view rendererName) {
  std::string lower(rendererName);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  for (const char* word : {"llvmpipe", "softpipe", "swrast", "software rasterizer"})
    if (lower.find(word) != std::string::npos) return true;
  return false;
}

RenderQuality RenderQuality::Resolve(std::string_view rendererName) const {
  const bool software = IsSoftware(rendererName);
  RenderQuality q;
  q.software = software;
  q.multisamples = multisamples < 0 ? (software ? 0 : 4) : std::min(multisamples, 16);
  // Zero is split off before the clamp, which would raise it to 256 and turn shadows back on; 100
  // does become 256.
  q.shadowMapSize = shadowMapSize < 0    ? (software ? 1024 : 2048)
                    : shadowMapSize == 0 ? 0
                                         : std::clamp(shadowMapSize, 256, 8192);
  // NaN counts as automatic
  q.renderScale = !(renderScale >= 0.0f) ? 1.0f : std::clamp(renderScale, 0.25f, 1.0f);
  // Zero counts as a set value, so it becomes 0.1.
  q.lodScale = !(lodScale >= 0.0f) ? (software ? kSoftwareLodScale : 1.0f) : std::clamp(lodScale, 0.1f, 1.0f);
  return q;
}

}  // namespace engine
