#pragma once

#include <GL/glew.h>

#include <vector>

#include "core/Math.h"

namespace lumivane {

class Camera;
struct FbxCameraLink;

// What moves in the scenes between two frames.

// Scene time T (seconds) at which scene 2 takes over from scene 1, and at which its figures
// start to move and its see-through room to be sorted.
inline constexpr float kSceneTwoStart = 30.0f;
inline constexpr float kFiguresStart = 45.0f;

// The camera follows "camera1" of its scene file at `seconds` of the file's last animation stack.
void FollowFileCamera(Camera& camera, FbxCameraLink& link, float seconds);
// The skinned figures' bone palettes at scene time T, computed on a thread of their own until
// FinishUpdatingFigures; nothing may draw the figures in between.
void StartUpdatingFigures(float sceneTime);
void FinishUpdatingFigures();
// Back-to-front triangle order of the see-through room for scene 2's camera as it stands at the
// begin, computed beside the frame from the start on and installed by the finish (GL thread;
// nothing may draw the room in between). Only the triangles the camera sees at the start are
// drawn: it must stand as the room is drawn. The glass figure's order for scene 1's camera is
// sorted at once.
void BeginSortingTransparentRoom();
void StartSortingTransparentRoom();
void FinishSortingTransparentRoom();
void SortGlassFigure();
// The video screen's picture after `milliseconds` more.
void AdvanceVideo(int milliseconds);
// The video's time after `milliseconds` more, without its picture (for frames not drawn).
void SkipVideoPictures(int milliseconds);

// What the frames leave of the figures and the room until they next update them: the figures
// keep their pose (the first one until 45 s), the see-through room its last order. The sorter
// rewrites its one buffer at every sort, so a sorted order is kept as its indices.
struct KeptAnimation {
  std::vector<std::vector<Mat4>> figureBones;  // per mesh of `figureMeshes`
  GLuint roomIndices = 0;  // the room's own order's buffer, or the sorter's
  int roomIndexCount = 0;
  std::vector<GLuint> sortedRoomIndices;  // the sorter's drawn indices, when it is the sorter's
};
KeptAnimation KeepAnimation();
void RestoreAnimation(const KeptAnimation& kept);

}  // namespace lumivane
