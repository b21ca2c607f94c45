#pragma once

#include <GL/glew.h>

#include <string>
#include <vector>

namespace lumivane {

// One linked GLSL program built from name + ".vert", an optional name + ".geom" and
// name + ".frag" (name is a base path such as "../shader/lightmap"). Every build step is
// reported on the console; a missing file or a GLSL error leaves program() 0 and never throws.
class Shader {
 public:
  // Each of `defines` becomes a "#define" line after every stage's #version line: one set of
  // files can build variants of a program.
  explicit Shader(std::string name, std::vector<std::string> defines = {});
  ~Shader();
  Shader(const Shader&) = delete;
  Shader& operator=(const Shader&) = delete;

  // Bind outputs to colour numbers 0 (and 1), then relink. Nothing happens when program() is 0.
  void bindFragmentOutput(const std::string& outputName);
  void bindFragmentOutputs(const std::string& output0, const std::string& output1);

  // Builds the program again from its files as they are now. The new program replaces the old
  // one only when every stage compiles and it links, keeping the old attribute locations and the
  // bound outputs; otherwise the old one goes on and the build has said why. True when replaced.
  bool rebuild();

  GLuint program() const { return program_; }
  // Grows with every replacement, so that locations resolved against an older program are known.
  unsigned revision() const { return revision_; }
  bool linked() const { return linked_; }
  bool hasGeometry() const { return hasGeometry_; }
  const std::string& name() const { return name_; }

 private:
  struct Sources {
    std::string vertex, geometry, fragment;
  };

  bool readSources(Sources& sources);
  void build(const Sources& sources);
  void attachStages();
  void declareGeometryLayout();
  // Links (again, after new output bindings) the one program object.
  bool linkProgram();
  void bindOutputs();
  // Gives this program the attribute locations and outputs of `older`, then links again.
  void takeBindingsOf(const Shader& older);
  void swapPrograms(Shader& other);

  std::string name_;
  std::vector<std::string> defines_;
  bool linked_ = false;
  GLuint vertexShader_ = 0;
  GLuint geometryShader_ = 0;
  GLuint fragmentShader_ = 0;
  GLuint program_ = 0;
  bool hasGeometry_ = false;
  std::vector<std::string> outputs_;  // by colour number
  unsigned revision_ = 0;
};

}  // namespace lumivane
