#include "compute/GraphicsInterop.h"

#include <GL/glew.h>

#include <mutex>
#include <set>
#include <vector>

#include "compute/ArrayStorage.h"
#include "compute/Device.h"
#include "compute/MemoryRegistry.h"
#include "core/ContentVersions.h"

namespace lumivane {

using compute_detail::DeviceRangeKind;
using compute_detail::Report;

struct cudaGraphicsResource {
  enum class Kind { Buffer, Image };

  Kind kind;
  GLuint name;
  unsigned int flags;
  bool mapped = false;
  void* mappedPointer = nullptr;  // buffers
  std::size_t mappedBytes = 0;
  cudaArray* staging = nullptr;   // images
  GLenum pixelFormat = GL_RED;
};

namespace {

std::mutex resourcesMutex;

std::set<const cudaGraphicsResource*>& LiveResources() {
  static std::set<const cudaGraphicsResource*> resources;
  return resources;
}

bool IsLive(const cudaGraphicsResource* resource) {
  std::lock_guard<std::mutex> lock(resourcesMutex);
  return resource != nullptr && LiveResources().count(resource) > 0;
}

cudaGraphicsResource* Adopt(cudaGraphicsResource* resource) {
  std::lock_guard<std::mutex> lock(resourcesMutex);
  LiveResources().insert(resource);
  return resource;
}

// Restores a GL binding when it goes out of scope.
class ScopedBinding {
 public:
  ScopedBinding(GLenum query, void (*bind)(GLenum, GLuint), GLenum target, GLuint name)
      : bind_(bind), target_(target) {
    GLint previous = 0;
    glGetIntegerv(query, &previous);
    previous_ = static_cast<GLuint>(previous);
    bind_(target_, name);
  }
  ~ScopedBinding() { bind_(target_, previous_); }
  ScopedBinding(const ScopedBinding&) = delete;
  ScopedBinding& operator=(const ScopedBinding&) = delete;

 private:
  void (*bind_)(GLenum, GLuint);
  GLenum target_;
  GLuint previous_ = 0;
};

void BindBuffer(GLenum target, GLuint name) { glBindBuffer(target, name); }
void BindTexture(GLenum target, GLuint name) { glBindTexture(target, name); }

// Tightly packed pixel transfers from and to host memory, whatever the caller's pixel store.
class ScopedPackedPixels {
 public:
  ScopedPackedPixels() {
    for (std::size_t i = 0; i < stateCount; ++i) {
      glGetIntegerv(states[i], &saved_[i]);
      glPixelStorei(states[i], states[i] == GL_PACK_ALIGNMENT || states[i] == GL_UNPACK_ALIGNMENT
                                   ? 4 : 0);
    }
    glGetIntegerv(GL_PIXEL_PACK_BUFFER_BINDING, &packBuffer_);
    glGetIntegerv(GL_PIXEL_UNPACK_BUFFER_BINDING, &unpackBuffer_);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
  }
  ~ScopedPackedPixels() {
    for (std::size_t i = 0; i < stateCount; ++i) glPixelStorei(states[i], saved_[i]);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, static_cast<GLuint>(packBuffer_));
    glBindBuffer(GL_PIXEL_UNPACK_BUFFER, static_cast<GLuint>(unpackBuffer_));
  }
  ScopedPackedPixels(const ScopedPackedPixels&) = delete;
  ScopedPackedPixels& operator=(const ScopedPackedPixels&) = delete;

 private:
  static constexpr GLenum states[] = {
      GL_PACK_ALIGNMENT,    GL_PACK_ROW_LENGTH,    GL_PACK_IMAGE_HEIGHT,   GL_PACK_SKIP_PIXELS,
      GL_PACK_SKIP_ROWS,    GL_PACK_SKIP_IMAGES,   GL_UNPACK_ALIGNMENT,    GL_UNPACK_ROW_LENGTH,
      GL_UNPACK_IMAGE_HEIGHT, GL_UNPACK_SKIP_PIXELS, GL_UNPACK_SKIP_ROWS, GL_UNPACK_SKIP_IMAGES};
  static constexpr std::size_t stateCount = sizeof(states) / sizeof(states[0]);
  GLint saved_[stateCount] = {};
  GLint packBuffer_ = 0;
  GLint unpackBuffer_ = 0;
};

bool IsKnownFlag(unsigned int flags) {
  return flags == cudaGraphicsRegisterFlagsNone || flags == cudaGraphicsRegisterFlagsReadOnly ||
         flags == cudaGraphicsRegisterFlagsWriteDiscard;
}

cudaError_t CheckRegistration(cudaGraphicsResource** resource, unsigned int flags) {
  if (resource == nullptr || !IsKnownFlag(flags)) return cudaErrorInvalidValue;
  *resource = nullptr;
  if (!compute_detail::IsGlDeviceSet()) return cudaErrorInvalidDevice;
  return cudaSuccess;
}

struct ImageFormat {
  GLenum pixelFormat;
  int channels;
};

// The float formats a staging array can hold.
bool FindImageFormat(GLint internalFormat, ImageFormat& format) {
  switch (internalFormat) {
    case GL_R32F: format = {GL_RED, 1}; return true;
    case GL_RG32F: format = {GL_RG, 2}; return true;
    case GL_RGBA32F: format = {GL_RGBA, 4}; return true;
    default: return false;
  }
}

cudaChannelFormatDesc FloatChannels(int channels) {
  return cudaCreateChannelDesc(32, channels > 1 ? 32 : 0, channels > 2 ? 32 : 0,
                               channels > 2 ? 32 : 0, cudaChannelFormatKindFloat);
}

GLbitfield MapAccess(unsigned int flags) {
  switch (flags) {
    case cudaGraphicsRegisterFlagsReadOnly: return GL_MAP_READ_BIT;
    case cudaGraphicsRegisterFlagsWriteDiscard:
      return GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_BUFFER_BIT;
    default: return GL_MAP_READ_BIT | GL_MAP_WRITE_BIT;
  }
}

cudaError_t MapBuffer(cudaGraphicsResource& resource) {
  ScopedBinding binding(GL_COPY_WRITE_BUFFER_BINDING, BindBuffer, GL_COPY_WRITE_BUFFER,
                        resource.name);
  GLint64 bytes = 0;
  glGetBufferParameteri64v(GL_COPY_WRITE_BUFFER, GL_BUFFER_SIZE, &bytes);
  void* pointer = bytes > 0 ? glMapBufferRange(GL_COPY_WRITE_BUFFER, 0, bytes,
                                               MapAccess(resource.flags))
                            : nullptr;
  if (pointer == nullptr) {
    glGetError();  // the failed map's own error; the failure is reported as the status
    return cudaErrorMapBufferObjectFailed;
  }
  if (resource.flags != cudaGraphicsRegisterFlagsReadOnly) MarkBufferWritten(resource.name);
  resource.mappedPointer = pointer;
  resource.mappedBytes = static_cast<std::size_t>(bytes);
  compute_detail::AddDeviceRange(pointer, resource.mappedBytes,
                                 DeviceRangeKind::MappedGraphicsBuffer);
  return cudaSuccess;
}

cudaError_t UnmapBuffer(cudaGraphicsResource& resource) {
  compute_detail::RemoveDeviceRange(resource.mappedPointer, DeviceRangeKind::MappedGraphicsBuffer);
  resource.mappedPointer = nullptr;
  resource.mappedBytes = 0;
  ScopedBinding binding(GL_COPY_WRITE_BUFFER_BINDING, BindBuffer, GL_COPY_WRITE_BUFFER,
                        resource.name);
  return glUnmapBuffer(GL_COPY_WRITE_BUFFER) == GL_TRUE ? cudaSuccess
                                                        : cudaErrorUnmapBufferObjectFailed;
}

void MapImage(cudaGraphicsResource& resource) {
  if (resource.flags != cudaGraphicsRegisterFlagsWriteDiscard) {
    ScopedBinding binding(GL_TEXTURE_BINDING_3D, BindTexture, GL_TEXTURE_3D, resource.name);
    ScopedPackedPixels packed;
    glGetTexImage(GL_TEXTURE_3D, 0, resource.pixelFormat, GL_FLOAT, resource.staging->data.get());
  }
  compute_detail::SetArrayLive(resource.staging, true);
}

void UnmapImage(cudaGraphicsResource& resource) {
  compute_detail::SetArrayLive(resource.staging, false);
  if (resource.flags == cudaGraphicsRegisterFlagsReadOnly) return;
  const cudaArray& staging = *resource.staging;
  ScopedBinding binding(GL_TEXTURE_BINDING_3D, BindTexture, GL_TEXTURE_3D, resource.name);
  ScopedPackedPixels packed;
  glTexSubImage3D(GL_TEXTURE_3D, 0, 0, 0, 0, static_cast<GLsizei>(staging.width),
                  static_cast<GLsizei>(staging.height), static_cast<GLsizei>(staging.depth),
                  resource.pixelFormat, GL_FLOAT, staging.data.get());
  MarkTextureWritten(resource.name);
}

cudaError_t MapOne(cudaGraphicsResource& resource) {
  if (resource.kind == cudaGraphicsResource::Kind::Buffer) {
    if (cudaError_t status = MapBuffer(resource)) return status;
  } else {
    MapImage(resource);
  }
  resource.mapped = true;
  return cudaSuccess;
}

cudaError_t UnmapOne(cudaGraphicsResource& resource) {
  resource.mapped = false;
  if (resource.kind == cudaGraphicsResource::Kind::Buffer) return UnmapBuffer(resource);
  UnmapImage(resource);
  return cudaSuccess;
}

// The resources of a map or unmap call, checked before any is touched.
cudaError_t CheckResources(int count, cudaGraphicsResource_t* resources, bool mustBeMapped) {
  if (count <= 0 || resources == nullptr) return cudaErrorInvalidValue;
  for (int i = 0; i < count; ++i) {
    if (!IsLive(resources[i])) return cudaErrorInvalidResourceHandle;
    if (resources[i]->mapped != mustBeMapped) return cudaErrorUnknown;
    for (int j = 0; j < i; ++j)
      if (resources[j] == resources[i]) return cudaErrorInvalidValue;
  }
  return cudaSuccess;
}

}  // namespace

cudaError_t cudaGraphicsGLRegisterBuffer(cudaGraphicsResource** resource, GLuint buffer,
                                         unsigned int flags) {
  if (cudaError_t status = CheckRegistration(resource, flags)) return Report(status);
  if (buffer == 0 || glIsBuffer(buffer) != GL_TRUE) return Report(cudaErrorInvalidValue);
  *resource = Adopt(new cudaGraphicsResource{cudaGraphicsResource::Kind::Buffer, buffer, flags});
  return cudaSuccess;
}

cudaError_t cudaGraphicsGLRegisterImage(cudaGraphicsResource** resource, GLuint image,
                                        GLenum target, unsigned int flags) {
  if (cudaError_t status = CheckRegistration(resource, flags)) return Report(status);
  if (target != GL_TEXTURE_3D || image == 0 || glIsTexture(image) != GL_TRUE)
    return Report(cudaErrorInvalidValue);
  GLint internalFormat = 0, width = 0, height = 0, depth = 0;
  {
    ScopedBinding binding(GL_TEXTURE_BINDING_3D, BindTexture, GL_TEXTURE_3D, image);
    glGetTexLevelParameteriv(GL_TEXTURE_3D, 0, GL_TEXTURE_INTERNAL_FORMAT, &internalFormat);
    glGetTexLevelParameteriv(GL_TEXTURE_3D, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_3D, 0, GL_TEXTURE_HEIGHT, &height);
    glGetTexLevelParameteriv(GL_TEXTURE_3D, 0, GL_TEXTURE_DEPTH, &depth);
  }
  ImageFormat format{};
  if (!FindImageFormat(internalFormat, format) || width <= 0 || height <= 0 || depth <= 0)
    return Report(cudaErrorInvalidValue);
  const cudaChannelFormatDesc desc = FloatChannels(format.channels);
  cudaArray* staging = nullptr;
  if (cudaError_t status = compute_detail::CreateArray(
          &staging, &desc, 3,
          make_cudaExtent(static_cast<std::size_t>(width), static_cast<std::size_t>(height),
                          static_cast<std::size_t>(depth))))
    return Report(status);
  staging->graphicsStaging = true;
  compute_detail::SetArrayLive(staging, false);
  auto* registered = new cudaGraphicsResource{cudaGraphicsResource::Kind::Image, image, flags};
  registered->staging = staging;
  registered->pixelFormat = format.pixelFormat;
  *resource = Adopt(registered);
  return cudaSuccess;
}

cudaError_t cudaGraphicsUnregisterResource(cudaGraphicsResource_t resource) {
  if (!IsLive(resource)) return Report(cudaErrorInvalidResourceHandle);
  if (resource->mapped) UnmapOne(*resource);
  {
    std::lock_guard<std::mutex> lock(resourcesMutex);
    LiveResources().erase(resource);
  }
  if (resource->staging != nullptr) compute_detail::DestroyArray(resource->staging);
  delete resource;
  return cudaSuccess;
}

cudaError_t cudaGraphicsMapResources(int count, cudaGraphicsResource_t* resources,
                                     cudaStream_t /*stream*/) {
  if (cudaError_t status = CheckResources(count, resources, false)) return Report(status);
  for (int i = 0; i < count; ++i) {
    if (cudaError_t status = MapOne(*resources[i])) {
      for (int j = 0; j < i; ++j) UnmapOne(*resources[j]);
      return Report(status);
    }
  }
  return cudaSuccess;
}

cudaError_t cudaGraphicsUnmapResources(int count, cudaGraphicsResource_t* resources,
                                       cudaStream_t /*stream*/) {
  if (cudaError_t status = CheckResources(count, resources, true)) return Report(status);
  cudaError_t result = cudaSuccess;
  for (int i = 0; i < count; ++i)
    if (cudaError_t status = UnmapOne(*resources[i])) result = status;
  return Report(result);
}

cudaError_t cudaGraphicsResourceGetMappedPointer(void** devicePointer, std::size_t* size,
                                                 cudaGraphicsResource_t resource) {
  if (devicePointer == nullptr) return Report(cudaErrorInvalidValue);
  if (!IsLive(resource)) return Report(cudaErrorInvalidResourceHandle);
  if (!resource->mapped || resource->kind != cudaGraphicsResource::Kind::Buffer)
    return Report(cudaErrorUnknown);
  *devicePointer = resource->mappedPointer;
  if (size != nullptr) *size = resource->mappedBytes;
  return cudaSuccess;
}

cudaError_t cudaGraphicsSubResourceGetMappedArray(cudaArray_t* array,
                                                  cudaGraphicsResource_t resource,
                                                  unsigned int arrayIndex, unsigned int mipLevel) {
  if (array == nullptr) return Report(cudaErrorInvalidValue);
  if (!IsLive(resource)) return Report(cudaErrorInvalidResourceHandle);
  if (!resource->mapped || resource->kind != cudaGraphicsResource::Kind::Image)
    return Report(cudaErrorUnknown);
  if (arrayIndex != 0 || mipLevel != 0) return Report(cudaErrorInvalidValue);
  *array = resource->staging;
  return cudaSuccess;
}

}  // namespace lumivane
