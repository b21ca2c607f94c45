#pragma once

#include <array>

#include "compute/CellLaunch.h"
#include "compute/Runtime.h"

// The smoke solver's device module: its texture references, the cubic B-spline sampling and
// the grid kernels. Every grid kernel takes the grid size res and the blocks-per-row bx last,
// decodes the cell of its thread and writes that cell's element of its first argument. Fields
// are read only through the texture references, in texel coordinates (cell centres at
// i + 0.5), with the filtering the host configured.

namespace lumivane {

extern texture<float4, 3> vel_tex;
extern texture<float, 3> dens_tex;
extern texture<float, 3> pres_tex;
// The pressure solve's second array: sweeps alternate between reading pres_tex and this one.
extern texture<float, 3> presSwap_tex;
extern texture<float, 3> div_tex;
extern texture<float4, 3> obs_tex;  // obstacle mask: x > 0 is an obstacle
extern texture<float4, 3> obsVel_tex;
extern texture<float4, 3> vort_tex;
extern texture<float4, 3> phi_tex;
extern texture<float4, 3> phi1_tex;
extern texture<float4, 3> phiBar_tex;
extern texture<float, 3> phiDens_tex;
extern texture<float, 3> phi1Dens_tex;
extern texture<float, 3> phiBarDens_tex;
extern texture<float4, 1> tex_hg;  // the 256-entry (h0, h1, g0, g1) cubic filter table

// The 3D field references, the ones that filter linearly.
std::array<textureReference*, 14> FieldTextures();

// Cubic B-spline reconstruction at texel point p with eight linear fetches (Sigg and Hadwiger).
float CubicSample(const texture<float, 3>& field, float3 p);
float4 CubicSample(const texture<float4, 3>& field, float3 p);

// Advection (semi-Lagrangian and MacCormack). density is the dissipation rate.
void AdvectVel(float4* vel, float timestep, float density, float3 invGridSize, cudaExtent res,
               int bx);
void AdvectDensity(float* dens, float timestep, float density, float3 invGridSize, cudaExtent res,
                   int bx);
void AdvectVelMacCormack(float4* vel, float timestep, float density, float3 invGridSize,
                         cudaExtent res, int bx);
void AdvectDensMacCormack(float* dens, float timestep, float density, float3 invGridSize,
                          cudaExtent res, int bx);

// Boundaries, sources and forces.
void CreateBorder(float4* obs, float4* obsVel, cudaExtent res, int bx);
void AddVelocity(float4* vel, float strength, float radius, float3 position, cudaExtent res,
                 int bx);
void AddDensity(float* dens, float timestep, float radius, float amount, float3 position,
                cudaExtent res, int bx);
void AddDensityBuoy(float4* vel, float timestep, float strength, float3 dir, cudaExtent res,
                    int bx);
void Vorticity(float4* vort, cudaExtent res, int bx);
void Confinement(float4* conf, float timestep, float strength, cudaExtent res, int bx);

// Pressure solve.
void Divergence(float* div, cudaExtent res, int bx);
void Jacobi(float* pres, cudaExtent res, int bx);
void Projection(float4* vel, cudaExtent res, int bx);

// The density as dens_tex reads it, into a linear buffer.
void CopyDens(float* vel, cudaExtent res, int bx);

// The launchers: each runs its kernel over every cell of the grid res, with the same cells and
// results as a launch of the kernel above with ComputeLaunchGeometry (LaunchGridKernel), but
// with the kernel inlined into the cell loop. Inside a team (RunOnTeam) every member calls it.
namespace launch {
void AdvectVel(float4* vel, float timestep, float density, float3 invGridSize, cudaExtent res);
void AdvectDensity(float* dens, float timestep, float density, float3 invGridSize, cudaExtent res);
void AdvectVelMacCormack(float4* vel, float timestep, float density, float3 invGridSize,
                         cudaExtent res);
void AdvectDensMacCormack(float* dens, float timestep, float density, float3 invGridSize,
                          cudaExtent res);
void CreateBorder(float4* obs, float4* obsVel, cudaExtent res);
void AddVelocity(float4* vel, float strength, float radius, float3 position, cudaExtent res);
void AddDensity(float* dens, float timestep, float radius, float amount, float3 position,
                cudaExtent res);
void AddDensityBuoy(float4* vel, float timestep, float strength, float3 dir, cudaExtent res);
void Vorticity(float4* vort, cudaExtent res);
void Confinement(float4* conf, float timestep, float strength, cudaExtent res);
void Divergence(float* div, cudaExtent res);
void Jacobi(float* pres, cudaExtent res);
void Projection(float4* vel, cudaExtent res);
void CopyDens(float* vel, cudaExtent res);
}  // namespace launch

// The same kernels as pieces of a fused launch (LaunchRowPieces), each over the cells of the
// rows it is given.
namespace rows {
RowPiece AdvectVel(float4* vel, float timestep, float density, float3 invGridSize, cudaExtent res);
RowPiece AdvectDensity(float* dens, float timestep, float density, float3 invGridSize,
                       cudaExtent res);
RowPiece AdvectVelMacCormack(float4* vel, float timestep, float density, float3 invGridSize,
                             cudaExtent res);
RowPiece AdvectDensMacCormack(float* dens, float timestep, float density, float3 invGridSize,
                              cudaExtent res);
RowPiece CreateBorder(float4* obs, float4* obsVel, cudaExtent res);
RowPiece AddVelocity(float4* vel, float strength, float radius, float3 position, cudaExtent res);
RowPiece AddDensity(float* dens, float timestep, float radius, float amount, float3 position,
                    cudaExtent res);
RowPiece AddDensityBuoy(float4* vel, float timestep, float strength, float3 dir, cudaExtent res);
RowPiece Vorticity(float4* vort, cudaExtent res);
RowPiece Confinement(float4* conf, float timestep, float strength, cudaExtent res);
RowPiece Divergence(float* div, cudaExtent res);
RowPiece Jacobi(float* pres, cudaExtent res);
// A Jacobi sweep that reads the pressure through presSwap_tex.
RowPiece JacobiFromSwap(float* pres, cudaExtent res);
RowPiece Projection(float4* vel, cudaExtent res);
RowPiece CopyDens(float* vel, cudaExtent res);

// A field's cubic samples at the cell centres, for the advections below, which read them there
// instead of sampling the fields at their centres (the same values while the fields hold the
// same values): centreVelocity from vel_tex, centrePhi and centrePhiBar from the MacCormack
// step's phi and phiBar. The velocity MacCormack step takes the velocity's samples for phi's as
// well: phi must hold that velocity.
RowPiece CentreSamples(const texture<float4, 3>& field, float4* samples, cudaExtent res);
RowPiece CentreSamples(const texture<float, 3>& field, float* samples, cudaExtent res);
RowPiece AdvectVel(float4* vel, float timestep, float density, float3 invGridSize,
                   const float4* centreVelocity, cudaExtent res);
RowPiece AdvectDensity(float* dens, float timestep, float density, float3 invGridSize,
                       const float4* centreVelocity, cudaExtent res);
RowPiece AdvectVelMacCormack(float4* vel, float timestep, float density, float3 invGridSize,
                             const float4* centreVelocity, const float4* centrePhiBar,
                             cudaExtent res);
RowPiece AdvectDensMacCormack(float* dens, float timestep, float density, float3 invGridSize,
                              const float4* centreVelocity, const float* centrePhi,
                              const float* centrePhiBar, cudaExtent res);
}  // namespace rows

}  // namespace lumivane
