#pragma once

namespace lumivane {

class Camera;
struct FbxCameraLink;

// What moves in the scenes between two frames.

// The camera follows "camera1" of its scene file at `seconds` of the file's last animation stack.
void FollowFileCamera(Camera& camera, FbxCameraLink& link, float seconds);
// The skinned figures' bone palettes at scene time T.
void UpdateFigures(float sceneTime);
// Back-to-front triangle order of the see-through room for scene 2's camera, and of the glass
// figure for scene 1's camera.
void SortTransparentRoom();
void SortGlassFigure();
// The video screen's picture after `milliseconds` more.
void AdvanceVideo(int milliseconds);
// The video's time after `milliseconds` more, without its picture (for frames not drawn).
void SkipVideoPictures(int milliseconds);

}  // namespace lumivane
