/*
 * Fills the function table entry by entry through the caller's loader and stops at the first name
 * that cannot be resolved. Describe then asks the driver for its version and renderer through the
 * same table.
 */
#include "engine/render/gl/GlApi.h"

namespace engine::gl {

bool Api::Load(ProcLoader loader, std::string* error) {
  if (!loader) {
    if (error) *error = "no GL function loader";
    return false;
  }
// The entry (Clear, CLEAR) looks up "glClear" and casts the result to PFNGLCLEARPROC.
#define MC_GL_LOAD(name, upper)                                                          \
  name = reinterpret_cast<PFNGL##upper##PROC>(loader("gl" #name));                       \
  if (!name) {                                                                           \
    if (error) *error = "the OpenGL driver has no gl" #name " (OpenGL 3.3 core needed)"; \
    return false;                                                                        \
  }
  MC_GL_FUNCTIONS(MC_GL_LOAD)
#undef MC_GL_LOAD
  return true;
}

std::string Api::Describe() const {
  const auto str = [this](GLenum e) {
    // A table that was not loaded still has a null GetString and yields "?".
    const GLubyte* s = GetString ? GetString(e) : nullptr;
    return s ? std::string(reinterpret_cast<const char*>(s)) : std::string("?");
  };
  return "OpenGL " + str(GL_VERSION) + ", " + str(GL_RENDERER);
}

}  // namespace engine::gl
