#include "core/Shader.h"

#include <optional>
#include <utility>
#include <vector>

#include "core/Console.h"
#include "core/FileContents.h"
#include "core/GlDiagnostics.h"
#include "core/PrintableText.h"

namespace lumivane {

namespace {

// The size of the buffer that receives compile and link logs.
constexpr GLsizei kInfoLogSize = 8096;

// The object's compile or link log without its trailing line breaks; empty when there is none.
template <typename GetLog>
std::string InfoLog(GLuint object, GetLog getLog) {
  std::vector<GLchar> buffer(kInfoLogSize);
  GLsizei length = 0;
  getLog(object, kInfoLogSize, &length, buffer.data());
  std::string log(buffer.data(), length > 0 ? static_cast<size_t>(length) : 0);
  while (!log.empty() && (log.back() == '\n' || log.back() == '\r')) log.pop_back();
  return log;
}

// A stage that fails to compile still yields its object: the failure surfaces at link time.
// Without the shader entry points (the GL loader failed) no object can be created either.
GLuint CompileStage(const std::string& source, GLenum type, const std::string& file) {
  const GLuint shader = glCreateShader ? glCreateShader(type) : 0;
  if (shader == 0) {
    PrintError("Could not create shader object.");
    return 0;
  }
  const GLchar* text = source.data();
  const GLint length = static_cast<GLint>(source.size());
  glShaderSource(shader, 1, &text, &length);
  glCompileShader(shader);
  GLint status = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &status);
  if (status != GL_TRUE) {
    PrintLine("Shader compilation failed.");
    const std::string log = InfoLog(shader, glGetShaderInfoLog);
    if (!log.empty()) PrintLine(log);
    PrintError("The shader file ", PrintableText(file), " does not compile: ",
               PrintableText(log.substr(0, log.find('\n'))));
  }
  CheckGLError();
  return shader;
}

// Compiles one stage into `shader`; false when no shader object could be created.
bool CompileReported(const std::string& source, GLenum type, const char* stageName,
                     const std::string& file, GLuint& shader) {
  shader = CompileStage(source, type, file);
  if (shader == 0) return false;
  CheckGLError();
  PrintLine(stageName, " Shader compiled");
  return true;
}

// The source with a "#define" line for each name after its #version line, or first without one,
// and a #line after them so that the compiler still names the file's own lines.
std::string WithDefines(std::string source, const std::vector<std::string>& defines) {
  if (defines.empty()) return source;
  const bool versioned = source.rfind("#version", 0) == 0;
  const size_t lineEnd = source.find('\n');
  const size_t at = !versioned ? 0 : lineEnd == std::string::npos ? source.size() : lineEnd + 1;
  std::string lines = versioned && lineEnd == std::string::npos ? "\n" : "";
  for (const std::string& define : defines) lines += "#define " + define + "\n";
  lines += "#line " + std::to_string(versioned ? 2 : 1) + "\n";
  return source.insert(at, lines);
}

}  // namespace

Shader::Shader(std::string name, std::vector<std::string> defines)
    : name_(std::move(name)), defines_(std::move(defines)) {
  PrintLine("Create: ", name_);
  Sources sources;
  if (readSources(sources)) build(sources);
}

Shader::~Shader() {
  if (program_ != 0) glDeleteProgram(program_);
  for (GLuint shader : {vertexShader_, geometryShader_, fragmentShader_})
    if (shader != 0) glDeleteShader(shader);
}

// Reads every stage file before any GL object exists, so a missing file costs nothing.
bool Shader::readSources(Sources& sources) {
  std::optional<std::string> vertex = ReadWholeFile(name_ + ".vert");
  if (!vertex) {
    PrintError("Vertex shader file ", name_, ".vert does not exist.");
    return false;
  }
  sources.vertex = WithDefines(std::move(*vertex), defines_);
  PrintLine("Vertex Shader founded");

  std::optional<std::string> geometry = ReadWholeFile(name_ + ".geom");
  hasGeometry_ = geometry.has_value();
  if (hasGeometry_) {
    sources.geometry = WithDefines(std::move(*geometry), defines_);
    PrintLine("Geometry Shader founded");
  } else {
    PrintError("Geometry shader file ", name_, ".geom does not exist.");
  }

  std::optional<std::string> fragment = ReadWholeFile(name_ + ".frag");
  if (!fragment) {
    PrintError("Fragment shader file ", name_, ".frag does not exist.");
    return false;
  }
  sources.fragment = WithDefines(std::move(*fragment), defines_);
  PrintLine("Fragment Shader founded");
  return true;
}

void Shader::build(const Sources& sources) {
  if (!CompileReported(sources.vertex, GL_VERTEX_SHADER, "Vertex", name_ + ".vert", vertexShader_)) return;
  if (hasGeometry_ &&
      !CompileReported(sources.geometry, GL_GEOMETRY_SHADER, "Geometry", name_ + ".geom", geometryShader_))
    return;
  if (!CompileReported(sources.fragment, GL_FRAGMENT_SHADER, "Fragment", name_ + ".frag", fragmentShader_))
    return;
  program_ = glCreateProgram();
  attachStages();
  if (hasGeometry_) declareGeometryLayout();
  if (linkProgram()) {
    PrintLine("Shader linked");
    CheckGLError();
  }
}

void Shader::attachStages() {
  glAttachShader(program_, vertexShader_);
  if (hasGeometry_) glAttachShader(program_, geometryShader_);
  glAttachShader(program_, fragmentShader_);
}

// Points in, triangle strips of at most 4 vertices out. A core context has no program parameters
// for this (the GLSL layout declares it); only the geometry-shader extensions take them.
void Shader::declareGeometryLayout() {
  PrintLine("glProgramParameteri start");
  if (GLEW_ARB_geometry_shader4) {
    glProgramParameteriARB(program_, GL_GEOMETRY_INPUT_TYPE_ARB, GL_POINTS);
    glProgramParameteriARB(program_, GL_GEOMETRY_OUTPUT_TYPE_ARB, GL_TRIANGLE_STRIP);
    glProgramParameteriARB(program_, GL_GEOMETRY_VERTICES_OUT_ARB, 4);
  } else if (GLEW_EXT_geometry_shader4) {
    glProgramParameteriEXT(program_, GL_GEOMETRY_INPUT_TYPE_EXT, GL_POINTS);
    glProgramParameteriEXT(program_, GL_GEOMETRY_OUTPUT_TYPE_EXT, GL_TRIANGLE_STRIP);
    glProgramParameteriEXT(program_, GL_GEOMETRY_VERTICES_OUT_EXT, 4);
  }
  PrintLine("glProgramParameteri end");
}

// Links program_; on failure reports the log and drops the program.
bool Shader::linkProgram() {
  glLinkProgram(program_);
  GLint status = GL_FALSE;
  glGetProgramiv(program_, GL_LINK_STATUS, &status);
  if (status != GL_TRUE) {
    PrintError("Shader linking failed.");
    const std::string log = InfoLog(program_, glGetProgramInfoLog);
    if (!log.empty()) PrintError(log);
    // Stages that compile can still fail together (a file cut before its main): name them.
    const std::string name = PrintableText(name_);
    PrintError("The shader files ", name, ".vert", hasGeometry_ ? ", " + name + ".geom" : "", " and ", name,
               ".frag do not link: ", PrintableText(log.substr(0, log.find('\n'))));
    glDeleteProgram(program_);
    program_ = 0;
  }
  linked_ = program_ != 0;
  CheckGLError();
  return linked_;
}

void Shader::bindFragmentOutput(const std::string& outputName) {
  outputs_ = {outputName};  // kept for a rebuild, also of a program that did not build
  if (program_ == 0) return;
  bindOutputs();
  linkProgram();
}

void Shader::bindFragmentOutputs(const std::string& output0, const std::string& output1) {
  outputs_ = {output0, output1};
  if (program_ == 0) return;
  bindOutputs();
  linkProgram();
}

void Shader::bindOutputs() {
  for (size_t colour = 0; colour < outputs_.size(); ++colour)
    glBindFragDataLocation(program_, static_cast<GLuint>(colour), outputs_[colour].c_str());
}

// The geometry's vertex arrays stay bound to the old locations, so the new program takes them.
void Shader::takeBindingsOf(const Shader& older) {
  GLint attributes = 0;
  if (older.program_ != 0) glGetProgramiv(older.program_, GL_ACTIVE_ATTRIBUTES, &attributes);
  for (GLint index = 0; index < attributes; ++index) {
    GLchar name[256];
    GLint size = 0;
    GLenum type = 0;
    glGetActiveAttrib(older.program_, static_cast<GLuint>(index), sizeof name, nullptr, &size, &type, name);
    const GLint location = glGetAttribLocation(older.program_, name);
    if (location >= 0) glBindAttribLocation(program_, static_cast<GLuint>(location), name);
  }
  outputs_ = older.outputs_;
  bindOutputs();
  linkProgram();
}

void Shader::swapPrograms(Shader& other) {
  std::swap(program_, other.program_);
  std::swap(vertexShader_, other.vertexShader_);
  std::swap(geometryShader_, other.geometryShader_);
  std::swap(fragmentShader_, other.fragmentShader_);
  std::swap(hasGeometry_, other.hasGeometry_);
  std::swap(linked_, other.linked_);
}

bool Shader::rebuild() {
  Shader candidate(name_, defines_);
  if (candidate.linked()) candidate.takeBindingsOf(*this);
  if (!candidate.linked()) {
    PrintError("The program ", PrintableText(name_), " keeps its previous build.");
    return false;
  }
  swapPrograms(candidate);  // the candidate takes the old objects with it
  ++revision_;
  return true;
}

}  // namespace lumivane
