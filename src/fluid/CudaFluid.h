#pragma once

#include <GL/glew.h>

#include <array>
#include <memory>
#include <vector>

#include "compute/CellLaunch.h"
#include "compute/Runtime.h"
#include "core/FBO.h"
#include "core/Math.h"
#include "fluid/Emitter.h"

namespace lumivane {

// The smoke simulation: an Eulerian grid filling a 10-unit cube, driven by five emitters,
// stepped on the compute device and exported every frame into a GL_R32F 3D texture for the
// ray caster. Fields live in linear device buffers that kernels write and in arrays that
// kernels read through the module's textures; each step copies between them in a fixed order.
// Any failing runtime call ends the process. Not copyable; nothing is released at the end.
class CudaFluid {
 public:
  // The demo's 32^3 grid.
  CudaFluid();
  // Another grid size, for measurements.
  explicit CudaFluid(cudaExtent gridSize);
  CudaFluid(const CudaFluid&) = delete;
  CudaFluid& operator=(const CudaFluid&) = delete;

  // Replaces the emitters with the five of the demo.
  void CreateEmitters();
  void SetCubeFbos(FBOPtr front, FBOPtr back);
  // One step of 0.125, on one team of threads (CellTeamSize).
  void Step();
  // The density array (before this step's injection) into the volume texture.
  void ExportDensity();
  // Clears the linear buffers; the arrays keep their contents.
  void Reset();

  // Where an emitter sits in grid coordinates (cells).
  // Everything the next steps read: every field's buffer and array and the step count, copied
  // out for a later Restore.
  struct State {
    std::vector<std::vector<unsigned char>> blocks;
    int stepCount = 0;
  };
  State Keep() const;
  void Restore(const State& state);

  float3 EmitterGridPosition(const Emitter& emitter) const;

  cudaExtent GetResolution() const { return res; }
  GLuint GetVolumeTexture() const { return volumeTexture; }
  int GetStepCount() const { return stepCount; }
  std::vector<std::unique_ptr<Emitter>>& Emitters() { return emitters; }
  const Vec4& FilterTableEntry(int index) const { return hgTable[index]; }
  // Device buffers, for reading the fields back.
  const float* DensityBuffer() const { return density.buffer; }
  const float4* VelocityBuffer() const { return velocity.buffer; }
  const float4* ObstacleBuffer() const { return obstacles.buffer; }
  // What the last ExportDensity wrote into the volume texture.
  const float* ExportedDensity() const { return exportBuffer; }
  cudaArray_const_t DensityArray() const { return density.array; }
  const FBOPtr& FrontCube() const { return fboFrontCube; }
  const FBOPtr& BackCube() const { return fboBackCube; }

 private:
  // A field's linear buffer (absent for the phi fields) and its array.
  template <typename T>
  struct Field {
    T* buffer = nullptr;
    cudaArray_t array = nullptr;
  };

  void InitFluidSolver();
  void CreateVolumeTexture();
  void BuildFilterTable();
  template <typename T>
  void AllocateField(Field<T>& field, bool withBuffer);
  template <typename T>
  void Clear(const Field<T>& field);
  std::size_t Cells() const { return res.width * res.height * res.depth; }
  // Calls visit(field) for every field.
  template <typename Visit>
  void ForEachField(Visit&& visit) const;
  template <typename T>
  RowPiece IntoArray(const Field<T>& field) const;
  template <typename T>
  RowPiece IntoArray(const T* buffer, const Field<T>& field) const;

  void BindFieldTextures();
  void BindMacCormackTextures();
  void UnbindMacCormackTextures();
  void AdvectVelocity(float3 inv);
  void AdvectDensityField(float3 inv);
  void AddForces();
  void SolvePressure();
  void UnbindFieldTextures();

  cudaExtent res{};
  Vec3 worldSize;
  float timestep = 0.0f;
  float velDissipation;
  float densDissipation;
  float confinementStrength;
  int jacobiHalfIterations;
  float buoyancyStrength;
  Vec3 buoyancyDir;
  std::vector<std::unique_ptr<Emitter>> emitters;
  int stepCount;

  FBOPtr fboFrontCube;
  FBOPtr fboBackCube;
  GLuint volumeTexture = 0;
  cudaGraphicsResource* volumeResource = nullptr;
  float* exportBuffer = nullptr;
  std::array<Vec4, 256> hgTable{};
  cudaArray_t hgArray = nullptr;

  Field<float4> velocity;
  Field<float> density;
  Field<float> pressure;
  Field<float> pressureSwap;  // the pressure solve's second array
  Field<float> divergence;
  Field<float4> obstacles;
  Field<float4> obstacleVelocities;
  Field<float4> vorticity;
  Field<float4> velPhi;
  Field<float4> velPhi1;
  Field<float4> velPhiBar;
  Field<float> densPhi;
  Field<float> densPhi1;
  Field<float> densPhiBar;
  // Cubic samples at the cell centres, sampled a row at a time and read by the advections: the
  // velocity's (several of them read it), the velocity and density MacCormack steps' phiBar and
  // the density's phi.
  float4* centreVelocity = nullptr;
  float4* centreVelPhiBar = nullptr;
  float* centreDensPhi = nullptr;
  float* centreDensPhiBar = nullptr;
};

}  // namespace lumivane
