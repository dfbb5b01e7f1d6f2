// JPEG picture item: a picture read from a JPEG file into a surface of the screen format,
// blitted when it fills the screen and stretched otherwise; raises "Focus" and "Clic". The world
// model holds the fixed view's picture through the picture base and the factory, which the
// widgets fill.
#pragma once

#include <string>

#include "display/DirectDrawSurface.h"
#include "items/PictureItem.h"

namespace Vorngen {

class CJpegItem : public CPictureItem {
 public:
  CJpegItem() : CPictureItem(kItemJpeg) {}
  ~CJpegItem() override;

  // The window and the size are not used: the size is the picture's.
  bool Create(const char* name, const char* file, CDirectDrawWindow* window, float x, float y,
              float width, float height);
  bool Create(const char* name, const char* file, CDirectDrawWindow* window, float x,
              float y) override;
  // The picture whose file the string table names under the id, at (0, 0).
  bool CreateFromId(const char* name, int pictureId, CDirectDrawWindow* window);
  // Reads the picture into the surface; on failure the surface becomes a 32x32 checkerboard.
  bool LoadPicture(const char* file);

  void Release() override;
  void Draw() override;
  void Update(int32_t ms) override;
  void ReleaseSurfaces() override;
  void Refresh() override;
  // The picture's surface.
  size_t GetMemorySize() const override {
    return static_cast<size_t>(m_picture.RowStride()) * m_picture.height;
  }

  // The last screen row the picture may cover (-1: the screen's own edge); the rows below it are
  // cut from the picture, not squeezed in.
  void SetClipBottom(int row) { m_clipBottom = row; }
  int GetClipBottom() const { return m_clipBottom; }

  bool IsCreated() const { return m_created; }
  bool IsFullScreen() const { return m_fullScreen; }
  int GetPictureWidth() const { return m_pictureWidth; }
  int GetPictureHeight() const { return m_pictureHeight; }
  CDirectDrawSurface& GetPicture() { return m_picture; }
  const std::string& GetFileName() const { return m_fileName; }

 private:
  void LoadFailed();

  CDirectDrawSurface m_picture;
  bool m_fullScreen = false;
  bool m_created = false;
  bool m_focusSent = false;
  std::string m_fileName;
  float m_savedX = 0.0f;
  float m_savedY = 0.0f;
  int m_pictureWidth = 0;
  int m_pictureHeight = 0;
  int m_clipBottom = -1;
};

// Has the world make its pictures as JPEG items.
void InstallJpegItemFactory();

}  // namespace Vorngen
