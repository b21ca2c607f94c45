#version 330 core
// The scene's depth for rays cast at half the frame's size: each ray stands for two by two
// pixels and takes the nearest of their depths or the farthest, alternating like a chessboard,
// so that on either side of a silhouette a pixel finds a ray nearby that ended where it does.
uniform sampler2D scene_depth;

out vec4 out_color;

void main() {
  ivec2 ray = ivec2(gl_FragCoord.xy);
  ivec2 first = ray * 2;
  vec4 depths = vec4(texelFetch(scene_depth, first, 0).r, texelFetch(scene_depth, first + ivec2(1, 0), 0).r,
                     texelFetch(scene_depth, first + ivec2(0, 1), 0).r, texelFetch(scene_depth, first + ivec2(1, 1), 0).r);
  float nearest = min(min(depths.x, depths.y), min(depths.z, depths.w));
  float farthest = max(max(depths.x, depths.y), max(depths.z, depths.w));
  out_color = vec4((ray.x + ray.y) % 2 == 0 ? nearest : farthest);
}
