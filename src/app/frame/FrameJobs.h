#pragma once

namespace lumivane {

struct RenderPass;

// The work that runs beside a frame's passes: the video's next picture, the figures' poses, the
// see-through room's order, the particle step and the smoke step. Each is begun on the GL thread
// while the cameras stand as the last frame left them (what it sorts is sorted for that view),
// started once they stand for this frame (it then computes on a thread of its own), and finished
// on the GL thread before the first pass that reads what it made, or at the frame's end.

// Begins and starts this frame's jobs at scene time T, following the scene cameras between.
void StartFrameJobs(float sceneTime);
// Finishes the jobs whose work the pass reads, then draws it. Every pass of a frame goes here.
void DrawPass(RenderPass& pass);
// The same for a pass the frame draws without the renderer: the jobs it reads finished first.
void FinishJobsBefore(const RenderPass& pass);
// Finishes what no pass asked for.
void FinishFrameJobs();

}  // namespace lumivane
