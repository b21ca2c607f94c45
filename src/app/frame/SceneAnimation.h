#pragma once

namespace lumivane {

class Camera;
struct FbxCameraLink;

// What moves in the scenes between two frames.

// The camera follows "camera1" of its scene file at `seconds` of the file's last animation stack.
void FollowFileCamera(Camera& camera, FbxCameraLink& link, float seconds);
// The skinned figures' bone palettes at scene time T, computed on a thread of their own until
// FinishUpdatingFigures; nothing may draw the figures in between.
void StartUpdatingFigures(float sceneTime);
void FinishUpdatingFigures();
// Back-to-front triangle order of the see-through room for scene 2's camera as it stands at the
// start, computed beside the frame and installed by the finish (GL thread; nothing may draw the
// room in between); and of the glass figure for scene 1's camera, at once.
void StartSortingTransparentRoom();
void FinishSortingTransparentRoom();
void SortGlassFigure();
// The video screen's picture after `milliseconds` more.
void AdvanceVideo(int milliseconds);

}  // namespace lumivane
