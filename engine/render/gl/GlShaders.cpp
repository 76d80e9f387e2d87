#include "engine/render/gl/GlShaders.h"

namespace engine::gl::shaders {

// The mesh program comes in variants: lines "#define SHADOWS 0|1", "#define TEXTURED 0|1" and
// "#define GLOW 0|1" go after the version line. A software rasteriser runs both sides of every branch,
// so a variant leaves out what its draws never use (the shadow lookups cost most), and it sets up every
// output of the vertex shader for every triangle: a draw in which no instance glows goes without the
// emission.
const char* const kMeshVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aModel0;
layout(location = 4) in vec4 aModel1;
layout(location = 5) in vec4 aModel2;
layout(location = 6) in vec4 aModel3;
layout(location = 7) in vec4 aColor;
#if GLOW
layout(location = 8) in vec3 aEmission;
#endif
uniform mat4 uViewProjection;
uniform mat4 uLightViewProjection;
uniform float uNormalOffset;
uniform vec3 uToLight;
out vec3 vNormal;
#if TEXTURED
out vec2 vUv;
#endif
#if SHADOWS
// the light's projection is orthographic: its w is 1
out vec3 vShadowPosition;
#endif
flat out vec4 vColor;
#if GLOW
flat out vec3 vEmission;
#endif
void main() {
  vColor = aColor;
#if GLOW
  vEmission = aEmission;
#endif
  mat4 model = mat4(aModel0, aModel1, aModel2, aModel3);
  vec4 world = model * vec4(aPosition, 1.0);
  // the cofactor matrix is the inverse transpose times the determinant: right for any scale
  mat3 m = mat3(model);
  mat3 cofactor = mat3(cross(m[1], m[2]), cross(m[2], m[0]), cross(m[0], m[1]));
  float det = dot(m[0], cofactor[0]);
  vec3 n = cofactor * aNormal * (det < 0.0 ? -1.0 : 1.0);
  float len = length(n);
  vNormal = len > 0.0 ? n / len : vec3(0.0, 1.0, 0.0);
#if TEXTURED
  vUv = aUv;
#endif
#if SHADOWS
  // faces turned away from the light need the longest push out of their own shadow
  float towards = clamp(dot(vNormal, uToLight), 0.0, 1.0);
  float slope = sqrt(1.0 - towards * towards);
  vec4 pushed = world + vec4(vNormal * uNormalOffset * (0.5 + 1.5 * slope), 0.0);
  vShadowPosition = (uLightViewProjection * pushed).xyz * 0.5 + 0.5;
#endif
  gl_Position = uViewProjection * world;
}
)";

const char* const kMeshFragment = R"(
in vec3 vNormal;
#if TEXTURED
in vec2 vUv;
uniform sampler2D uTexture;
#endif
#if SHADOWS
in vec3 vShadowPosition;
uniform sampler2DShadow uShadowMap;
uniform float uShadowTexel;
#endif
flat in vec4 vColor;
#if GLOW
flat in vec3 vEmission;
#endif
uniform bool uLit;
uniform bool uTransparent;
uniform vec3 uToLight;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
out vec4 fragColor;

#if SHADOWS
float Lightness() {
  vec3 p = vShadowPosition;
  if (p.z >= 1.0 || p.x <= 0.0 || p.y <= 0.0 || p.x >= 1.0 || p.y >= 1.0) return 1.0;
  // each lookup compares and blends 2x2 texels; four of them half a texel off the centre cover 3x3.
  // They share one position and differ by whole texels, so a software rasteriser computes the
  // position, the weights and the shared texels' addresses once.
  vec3 q = vec3(p.xy - 0.5 * uShadowTexel, p.z);
  return 0.25 * (texture(uShadowMap, q) + textureOffset(uShadowMap, q, ivec2(1, 0)) +
                 textureOffset(uShadowMap, q, ivec2(0, 1)) + textureOffset(uShadowMap, q, ivec2(1, 1)));
}
#endif

void main() {
  vec4 base = vColor;
#if TEXTURED
  base *= texture(uTexture, vUv);
#endif
  vec3 rgb = base.rgb;
  if (uLit) {
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
    float diffuse = max(dot(n, uToLight), 0.0);
#if SHADOWS
    if (diffuse > 0.0) diffuse *= Lightness();
#endif
    rgb = base.rgb * (uAmbient + uLightColor * diffuse);
  }
#if GLOW
  rgb += vEmission;
#endif
  fragColor = vec4(rgb, uTransparent ? base.a : 1.0);
}
)";

const char* const kDepthVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 3) in vec4 aModel0;
layout(location = 4) in vec4 aModel1;
layout(location = 5) in vec4 aModel2;
layout(location = 6) in vec4 aModel3;
uniform mat4 uLightViewProjection;
void main() {
  // the matrix times the vertex, then the light's matrix: two matrix-vector products, no matrix product
  gl_Position = uLightViewProjection * (mat4(aModel0, aModel1, aModel2, aModel3) * vec4(aPosition, 1.0));
}
)";

const char* const kDepthFragment = R"(#version 330 core
void main() {}
)";

const char* const kParticleVertex = R"(#version 330 core
layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec4 aCenterSize;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProjection;
uniform vec3 uRight;
uniform vec3 uUp;
out vec2 vUv;
flat out vec4 vColor;  // one colour per particle
void main() {
  vec3 p = aCenterSize.xyz + (uRight * aCorner.x + uUp * aCorner.y) * aCenterSize.w;
  vUv = aCorner + 0.5;
  vColor = aColor;
  gl_Position = uViewProjection * vec4(p, 1.0);
}
)";

const char* const kParticleFragment = R"(#version 330 core
in vec2 vUv;
flat in vec4 vColor;
uniform vec4 uColor;
uniform bool uTextured;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() {
  vec4 c = vColor * uColor;
  if (uTextured) {
    c *= texture(uTexture, vUv);
  } else {
    // a soft round dot
    float d = length(vUv - 0.5) * 2.0;
    c.a *= clamp((1.0 - d) * 3.0, 0.0, 1.0);
  }
  if (c.a <= 0.002) discard;
  fragColor = c;
}
)";

const char* const kFlatVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
uniform mat4 uViewProjection;
void main() {
  gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)";

const char* const kFlatFragment = R"(#version 330 core
uniform vec4 uColor;
out vec4 fragColor;
void main() {
  fragColor = uColor;
}
)";

const char* const kUiVertex = R"(#version 330 core
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in float aSlot;
uniform vec2 uScreen;
out vec2 vUv;
// an element has one colour at all its corners: flat, so a software rasteriser interpolates nothing
flat out vec4 vColor;
flat out int vSlot;
void main() {
  vUv = aUv;
  vColor = aColor;
  vSlot = int(aSlot + 0.5);
  gl_Position = vec4(aPosition / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

const char* const kUiFragment = R"(#version 330 core
in vec2 vUv;
flat in vec4 vColor;
flat in int vSlot;
// a draw call covers up to eight textures; each vertex names its own (sampler arrays take constant
// indices only)
uniform sampler2D uTextures[8];
out vec4 fragColor;
vec4 Texel() {
  if (vSlot < 4) {
    if (vSlot < 2) return vSlot == 0 ? texture(uTextures[0], vUv) : texture(uTextures[1], vUv);
    return vSlot == 2 ? texture(uTextures[2], vUv) : texture(uTextures[3], vUv);
  }
  if (vSlot < 6) return vSlot == 4 ? texture(uTextures[4], vUv) : texture(uTextures[5], vUv);
  return vSlot == 6 ? texture(uTextures[6], vUv) : texture(uTextures[7], vUv);
}
void main() {
  fragColor = Texel() * vColor;
}
)";

// The same choice by index (GLSL 4.00: a sampler array takes an index that is the same across the
// pixels one shader call covers). A software rasteriser shades blocks of one triangle at a time, so a
// flat slot qualifies and it samples one texture per pixel instead of all eight the branches name.
const char* const kUiIndexedFragment = R"(#version 400 core
in vec2 vUv;
flat in vec4 vColor;
flat in int vSlot;
uniform sampler2D uTextures[8];
out vec4 fragColor;
void main() {
  fragColor = texture(uTextures[vSlot], vUv) * vColor;
}
)";

// One texture for the whole draw call (a software rasteriser samples every texture a branch names, so
// big elements are cheaper on their own).
const char* const kUiSoloFragment = R"(#version 330 core
in vec2 vUv;
flat in vec4 vColor;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() {
  fragColor = texture(uTexture, vUv) * vColor;
}
)";

}  // namespace engine::gl::shaders
