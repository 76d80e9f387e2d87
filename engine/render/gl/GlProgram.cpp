/*
 * Turns a vertex and a fragment source into a linked GL program and owns its id. Build drops the
 * former program first and keeps the new id only when the link succeeded, so after a failure the
 * object holds no program and Uniform answers -1. The Api given to Build is kept by address and
 * must outlive the Program, whose destructor deletes through it.
 */
#include "engine/render/gl/GlProgram.h"

#include <vector>

namespace engine::gl {

namespace {

std::string ShaderLog(const Api& api, GLuint shader) {
  GLint length = 0;
  api.GetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
  // At least one zero byte is allocated, so a shader without a log yields an empty string.
  std::vector<char> text(static_cast<size_t>(length > 1 ? length : 1), '\0');
  api.GetShaderInfoLog(shader, static_cast<GLsizei>(text.size()), nullptr, text.data());
  return text.data();
}

GLuint Compile(const Api& api, GLenum kind, const char* source, const char* name, std::string* error) {
  const GLuint shader = api.CreateShader(kind);
  api.ShaderSource(shader, 1, &source, nullptr);
  api.CompileShader(shader);
  GLint ok = GL_FALSE;
  api.GetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok != GL_TRUE) {
    if (error)
      *error = std::string("shader '") + name + "' (" + (kind == GL_VERTEX_SHADER ? "vertex" : "fragment") +
               ") does not compile: " + ShaderLog(api, shader);
    api.DeleteShader(shader);
    return 0;
  }
  return shader;
}

}  // namespace

Program::~Program() {
  Release();
}

// Zeroing the id makes repeated calls harmless, as when the destructor follows a failed Build.
void Program::Release() {
  if (api_ && id_) api_->DeleteProgram(id_);
  id_ = 0;
}

bool Program::Build(const Api& api, const char* name, const char* vertexSource, const char* fragmentSource,
                    std::string* error) {
  Release();
  api_ = &api;
  const GLuint vs = Compile(api, GL_VERTEX_SHADER, vertexSource, name, error);
  if (!vs) return false;
  const GLuint fs = Compile(api, GL_FRAGMENT_SHADER, fragmentSource, name, error);
  if (!fs) {
    api.DeleteShader(vs);
    return false;
  }
  const GLuint program = api.CreateProgram();
  api.AttachShader(program, vs);
  api.AttachShader(program, fs);
  api.LinkProgram(program);
  // A shader that is attached to a program is only marked for deletion here and goes away with the
  // program.
  api.DeleteShader(vs);
  api.DeleteShader(fs);
  GLint ok = GL_FALSE;
  api.GetProgramiv(program, GL_LINK_STATUS, &ok);
  if (ok != GL_TRUE) {
    GLint length = 0;
    api.GetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
    std::vector<char> text(static_cast<size_t>(length > 1 ? length : 1), '\0');
    api.GetProgramInfoLog(program, static_cast<GLsizei>(text.size()), nullptr, text.data());
    if (error) *error = std::string("shader '") + name + "' does not link: " + text.data();
    api.DeleteProgram(program);
    return false;
  }
  id_ = program;
  return true;
}

GLint Program::Uniform(const char* name) const {
  return id_ ? api_->GetUniformLocation(id_, name) : -1;
}

}  // namespace engine::gl
