#include "fluid/CudaFluid.h"

#include "core/Console.h"
#include "core/ContentVersions.h"
#include "fluid/CubicFilter.h"
#include "fluid/Cuda.h"
#include "fluid/volumeRender_kernel.h"

namespace lumivane {

namespace {

constexpr float stepLength = 0.125f;

const Vec3 emitterPositions[] = {
    {-2.0f, -2.0f, 1.5f},   {-2.25f, -2.0f, 1.75f}, {-2.25f, -2.0f, 1.25f},
    {-1.75f, -2.0f, 1.25f}, {-1.75f, -2.0f, 1.75f},
};

cudaChannelFormatDesc FormatOf(const float*) { return FloatChannel(); }
cudaChannelFormatDesc FormatOf(const float4*) { return Float4Channel(); }

float3 ToFloat3(const Vec3& v) { return make_float3(v.x, v.y, v.z); }

}  // namespace

CudaFluid::CudaFluid() : CudaFluid(make_cudaExtent(32, 32, 32)) {}

CudaFluid::CudaFluid(cudaExtent gridSize)
    : velDissipation(0.3f),
      densDissipation(0.2f),
      confinementStrength(0.3f),
      jacobiHalfIterations(10),
      buoyancyStrength(0.05f),
      buoyancyDir(0.0f, 1.0f, 0.0f),
      stepCount(0) {
  PrintLine("Constructor start: CudaFluid");
  CreateEmitters();
  worldSize = Vec3(10.0f, 10.0f, 10.0f);
  res = gridSize;
  InitFluidSolver();
  CreateVolumeTexture();
  // Global state from here on: every later texture upload reads byte-aligned rows.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  PrintLine("Constructor end: CudaFluid");
  BuildFilterTable();
}

void CudaFluid::CreateEmitters() {
  PrintLine("CreateEmitters start ");
  emitters.clear();
  for (const Vec3& position : emitterPositions) emitters.push_back(std::make_unique<Emitter>(position));
  PrintLine("CreateEmitters end ");
}

template <typename T>
void CudaFluid::AllocateField(Field<T>& field, bool withBuffer) {
  const std::size_t cells = res.width * res.height * res.depth;
  if (withBuffer) cudaSafeCall(cudaMalloc(&field.buffer, cells * sizeof(T)));
  const cudaChannelFormatDesc format = FormatOf(field.buffer);
  cudaSafeCall(cudaMalloc3DArray(&field.array, &format, res));
}

void CudaFluid::InitFluidSolver() {
  PrintLine("init FluidSolver");
  AllocateField(velocity, true);
  AllocateField(density, true);
  AllocateField(pressure, true);
  AllocateField(pressureSwap, false);
  AllocateField(divergence, true);
  AllocateField(obstacles, true);
  AllocateField(obstacleVelocities, true);
  AllocateField(vorticity, true);
  AllocateField(velPhi, false);
  AllocateField(velPhi1, true);
  AllocateField(velPhiBar, true);
  AllocateField(densPhi, false);
  AllocateField(densPhi1, true);
  AllocateField(densPhiBar, true);
  const std::size_t cells = res.width * res.height * res.depth;
  cudaSafeCall(cudaMalloc(&centreVelocity, cells * sizeof(float4)));
  cudaSafeCall(cudaMalloc(&centreVelPhiBar, cells * sizeof(float4)));
  cudaSafeCall(cudaMalloc(&centreDensPhi, cells * sizeof(float)));
  cudaSafeCall(cudaMalloc(&centreDensPhiBar, cells * sizeof(float)));
  const cudaChannelFormatDesc tableFormat = Float4Channel();
  cudaSafeCall(cudaMallocArray(&hgArray, &tableFormat, cubicFilterEntries));
  ConfigureTextures();
  PrintLine("inited FluidSolver");
}

void CudaFluid::CreateVolumeTexture() {
  glGenTextures(1, &volumeTexture);
  glBindTexture(GL_TEXTURE_3D, volumeTexture);
  glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  PrintLine("res.width: ", res.width, " ", res.height, " ", res.depth);
  glTexImage3D(GL_TEXTURE_3D, 0, GL_R32F, static_cast<GLsizei>(res.width),
               static_cast<GLsizei>(res.height), static_cast<GLsizei>(res.depth), 0, GL_RED,
               GL_FLOAT, nullptr);
  MarkTextureWritten(volumeTexture);
  cudaSafeCall(cudaGraphicsGLRegisterImage(&volumeResource, volumeTexture, GL_TEXTURE_3D,
                                           cudaGraphicsRegisterFlagsWriteDiscard));
  cudaSafeCall(cudaMalloc(&exportBuffer, res.width * res.height * res.depth * sizeof(float)));
}

void CudaFluid::BuildFilterTable() {
  for (int i = 0; i < cubicFilterEntries; ++i) {
    const CubicFilterEntry entry = ComputeCubicFilterEntry(i);
    hgTable[i] = entry.hg;
    PrintLine("X: ", entry.x, "ALPHA: ", entry.alpha);
  }
  // The array was made with the other fields; allocating it again here would leak the first.
  cudaSafeCall(cudaMemcpyToArray(hgArray, 0, 0, hgTable.data(), sizeof hgTable,
                                 cudaMemcpyHostToDevice));
}

void CudaFluid::SetCubeFbos(FBOPtr front, FBOPtr back) {
  fboFrontCube = std::move(front);
  fboBackCube = std::move(back);
  PrintLine("fboFrontCube->GetTexName(): ", fboFrontCube->GetTexName());
  PrintLine("fboBackCube->GetTexName(): ", fboBackCube->GetTexName());
}

float3 CudaFluid::EmitterGridPosition(const Emitter& emitter) const {
  const Vec3 p = emitter.WorldPosition();
  const Vec3 cellsPerUnit(static_cast<float>(res.width) / worldSize.x,
                          static_cast<float>(res.height) / worldSize.y,
                          static_cast<float>(res.depth) / worldSize.z);
  return make_float3(p.x * cellsPerUnit.x + static_cast<float>(res.width / 2),
                     p.y * cellsPerUnit.y + static_cast<float>(res.height / 2),
                     p.z * cellsPerUnit.z + static_cast<float>(res.depth / 2));
}

template <typename T>
RowPiece CudaFluid::IntoArray(const Field<T>& field) const {
  return IntoArray(field.buffer, field);
}

template <typename T>
RowPiece CudaFluid::IntoArray(const T* buffer, const Field<T>& field) const {
  return RowsToArray(buffer, field.array, sizeof(T), res);
}

template <typename T>
void CudaFluid::Clear(const Field<T>& field) {
  cudaSafeCall(cudaMemset(field.buffer, 0, res.width * res.height * res.depth * sizeof(T)));
}

void CudaFluid::Step() {
  timestep = stepLength;
  const float3 inv = make_float3(1.0f / worldSize.x, 1.0f / worldSize.y, 1.0f / worldSize.z);
  // Bindings are only read by kernels: the MacCormack inputs may be bound for the whole step.
  BindFieldTextures();
  BindMacCormackTextures();
  RunOnTeam(CellTeamSize(res), [&] {
    AdvectVelocity(inv);
    AdvectDensityField(inv);
    AddForces();
    SolvePressure();
  });
  UnbindMacCormackTextures();
  UnbindFieldTextures();
  ++stepCount;
}

void CudaFluid::BindFieldTextures() {
  BindTexture(dens_tex, density.array, FloatChannel());
  BindTexture(vel_tex, velocity.array, Float4Channel());
  BindTexture(obs_tex, obstacles.array, Float4Channel());
  BindTexture(obsVel_tex, obstacleVelocities.array, Float4Channel());
  BindTexture(vort_tex, vorticity.array, Float4Channel());
  BindTexture(pres_tex, pressure.array, FloatChannel());
  BindTexture(presSwap_tex, pressureSwap.array, FloatChannel());
  BindTexture(div_tex, divergence.array, FloatChannel());
  BindTextureWithArrayFormat(tex_hg, hgArray);
}

void CudaFluid::BindMacCormackTextures() {
  BindTexture(phi_tex, velPhi.array, Float4Channel());
  BindTexture(phi1_tex, velPhi1.array, Float4Channel());
  BindTexture(phiBar_tex, velPhiBar.array, Float4Channel());
  BindTexture(phiDens_tex, densPhi.array, FloatChannel());
  BindTexture(phi1Dens_tex, densPhi1.array, FloatChannel());
  BindTexture(phiBarDens_tex, densPhiBar.array, FloatChannel());
}

void CudaFluid::UnbindMacCormackTextures() {
  UnbindTexture(phi_tex);
  UnbindTexture(phi1_tex);
  UnbindTexture(phiBar_tex);
  UnbindTexture(phiDens_tex);
  UnbindTexture(phi1Dens_tex);
  UnbindTexture(phiBarDens_tex);
}

// Kernels and copies run fused, several to a launch, where none of them reads at another cell
// what another writes (LaunchRowPieces). A copy into an array that nothing reads before the next
// copy into it is left out: the kernels see the same values.

// The obstacles, then MacCormack: backward advection into phiBar, then the corrected forward
// step from phi = phi1 = the current velocity. Both advections take the velocity's samples at
// the cell centres (which are also phi's) from one launch.
void CudaFluid::AdvectVelocity(float3 inv) {
  LaunchRowPieces(res, {rows::CreateBorder(obstacles.buffer, obstacleVelocities.buffer, res),
                        IntoArray(obstacles), IntoArray(obstacleVelocities), IntoArray(velocity),
                        IntoArray(velocity.buffer, velPhi),
                        RowsToLinear(velocity.buffer, velPhi1.buffer, sizeof(float4), res),
                        IntoArray(velocity.buffer, velPhi1)});
  LaunchRowPieces(res, {rows::CentreSamples(vel_tex, centreVelocity, res),
                        rows::AdvectVel(velPhiBar.buffer, -timestep, velDissipation, inv,
                                        centreVelocity, res),
                        IntoArray(velPhiBar)});
  LaunchRowPieces(res, {rows::CentreSamples(phiBar_tex, centreVelPhiBar, res),
                        rows::AdvectVelMacCormack(velocity.buffer, timestep, velDissipation, inv,
                                                  centreVelocity, centreVelPhiBar, res)});
  LaunchRowPieces(res, {IntoArray(velocity), IntoArray(density.buffer, densPhi)});
}

// Both advections read the density array as the previous step left it, before its injection;
// the correction's phi and clamp range see the current buffer, injection included. The
// divergence is taken before the forces and the emitters' push; the projection removes it from
// all.
void CudaFluid::AdvectDensityField(float3 inv) {
  LaunchRowPieces(res, {rows::CentreSamples(vel_tex, centreVelocity, res),
                        rows::AdvectDensity(densPhi1.buffer, timestep, densDissipation, inv,
                                            centreVelocity, res),
                        IntoArray(densPhi1),
                        rows::AdvectDensity(densPhiBar.buffer, -timestep, densDissipation, inv,
                                            centreVelocity, res),
                        IntoArray(densPhiBar)});
  LaunchRowPieces(res, {rows::CentreSamples(phiDens_tex, centreDensPhi, res),
                        rows::CentreSamples(phiBarDens_tex, centreDensPhiBar, res),
                        rows::AdvectDensMacCormack(density.buffer, timestep, densDissipation, inv,
                                                   centreVelocity, centreDensPhi,
                                                   centreDensPhiBar, res),
                        IntoArray(density), rows::Divergence(divergence.buffer, res),
                        IntoArray(divergence)});
}

// Buoyancy from the previous step's pressure, vorticity confinement, the emitters' push and
// their density. The density array is not refreshed after the injection: it lags the buffer
// until the next step's copy. The pressure array's old values are read by the buoyancy alone:
// the solve's start from zero joins the sources.
void CudaFluid::AddForces() {
  LaunchRowPieces(res, {rows::AddDensityBuoy(velocity.buffer, timestep, buoyancyStrength,
                                             ToFloat3(buoyancyDir), res),
                        IntoArray(velocity)});
  LaunchRowPieces(res, {rows::Vorticity(vorticity.buffer, res), IntoArray(vorticity)});
  std::vector<RowPiece> pieces{rows::Confinement(velocity.buffer, timestep, confinementStrength, res)};
  for (const auto& emitter : emitters)
    pieces.push_back(rows::AddVelocity(velocity.buffer, 2.0f * emitter->strength,
                                       4.0f * emitter->radius, EmitterGridPosition(*emitter), res));
  pieces.push_back(IntoArray(velocity));
  for (const auto& emitter : emitters)
    pieces.push_back(rows::AddDensity(density.buffer, timestep, 2.0f * emitter->radius,
                                      2.0f * emitter->amount, EmitterGridPosition(*emitter), res));
  pieces.push_back(ZeroRows(pressure.buffer, sizeof(float), res));
  pieces.push_back(IntoArray(pressure));
  LaunchRowPieces(res, pieces);
}

// The sweeps alternate between the two pressure arrays: each reads one and, row by row as it
// goes, fills the other with its result, which is what copying the buffer into the array before
// the next sweep gives. An even number of sweeps ends in the pressure array.
void CudaFluid::SolvePressure() {
  for (int half = 0; half < jacobiHalfIterations; ++half) {
    LaunchRowPieces(res, {rows::Jacobi(pressure.buffer, res), IntoArray(pressure.buffer, pressureSwap)});
    LaunchRowPieces(res, {rows::JacobiFromSwap(pressure.buffer, res), IntoArray(pressure)});
  }
  launch::Projection(velocity.buffer, res);
}

void CudaFluid::UnbindFieldTextures() {
  UnbindTexture(vel_tex);
  UnbindTexture(div_tex);
  UnbindTexture(pres_tex);
  UnbindTexture(presSwap_tex);
  UnbindTexture(obs_tex);
  UnbindTexture(obsVel_tex);
  UnbindTexture(vort_tex);
  UnbindTexture(dens_tex);
  UnbindTexture(tex_hg);
}

void CudaFluid::ExportDensity() {
  BindTexture(dens_tex, density.array, FloatChannel());
  launch::CopyDens(exportBuffer, res);
  UnbindTexture(dens_tex);
  cudaSafeCall(cudaGraphicsMapResources(1, &volumeResource, nullptr));
  cudaArray_t volumeArray = nullptr;
  cudaSafeCall(cudaGraphicsSubResourceGetMappedArray(&volumeArray, volumeResource, 0, 0));
  CopyLinearToArray(exportBuffer, volumeArray, sizeof(float), res);
  cudaSafeCall(cudaGraphicsUnmapResources(1, &volumeResource, nullptr));
}

void CudaFluid::Reset() {
  Clear(density);
  Clear(velocity);
  Clear(divergence);
  Clear(pressure);
  Clear(obstacles);
  Clear(obstacleVelocities);
  Clear(vorticity);
  Clear(velPhi1);
  Clear(velPhiBar);
  Clear(densPhi1);
  Clear(densPhiBar);
  PrintLine("reset performed");
}

}  // namespace lumivane
