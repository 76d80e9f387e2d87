#pragma once

#include <string>

#include "engine/render/gl/GlApi.h"

namespace engine::gl {

// A linked shader program. Attribute locations are fixed in the sources with layout qualifiers.
class Program {
 public:
  Program() = default;
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;
  ~Program();

  // Compiles and links; false with the compiler's log (naming the program) in error.
  bool Build(const Api& api, const char* name, const char* vertexSource, const char* fragmentSource,
             std::string* error);
  void Release();

  GLuint Id() const { return id_; }
  // -1 when the program has no such active uniform.
  GLint Uniform(const char* name) const;
  void Use() const { api_->UseProgram(id_); }

 private:
  const Api* api_ = nullptr;
  GLuint id_ = 0;
};

}  // namespace engine::gl
