#pragma once

namespace lumivane {

// The groups of the scene set-up, in the files of their names; LoadScene runs them in order.

// SetupTargets.cpp
void CreateRendererAndTargets();
void CreateCamerasAndLight();

// SetupModels.cpp
void LoadBoxAndSurfacePrograms();
void LoadModels();
void CompleteMainPass2();
void CompleteShadowPass();
void LoadVideoScreen();

// SetupShadowBlur.cpp
void SetUpShadowBlur();

// SetupMotionBlur.cpp
void SetUpMotionBlur();

// SetupParticles.cpp
void SetUpParticles();

// SetupDepthOfField.cpp
void SetUpDepthOfField();

// SetupBloom.cpp
void SetUpBloom();

// SetupEnvironment.cpp
void BuildEnvironmentPrograms();
void SetUpEnvironmentMapping();
void LoadGlassFigure();
void CreateFigurePass();
void CreateMainPass1();

// SetupTransparency.cpp
void BuildTransparencyProgram();
void SetUpTransparentRoom();

// SetupSmoke.cpp
void SetUpSmoke();

}  // namespace lumivane
