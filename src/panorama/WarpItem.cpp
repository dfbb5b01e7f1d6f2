// Panorama item, its loader, its shared resources and the panorama the scenes draw through.
#include "panorama/WarpItem.h"

#include <algorithm>
#include <new>
#include <typeinfo>

#include "core/Core.h"
#include "display/DirectDrawWindow.h"
#include "display/InputState.h"
#include "image/MipImage.h"
#include "image/PixelFormat.h"
#include "image/RowConverters.h"
#include "panorama/CubeFaceSet.h"
#include "panorama/DirtyRegionMask.h"
#include "panorama/Jp6Loader.h"
#include "panorama/PanoramaBackup.h"
#include "panorama/WarpCube.h"
#include "panorama/warp/WarpRenderer.h"
#include "platform/DebugLog.h"
#include "render3d/Camera.h"
#include "world/Decor.h"
#include "world/LevelFile.h"
#include "world/Panorama.h"
#include "world/Scene.h"

namespace Vorngen {

namespace {
constexpr float kDegreesToRadians = 3.1415927f * 0.0055555557f;
constexpr int kFaceSide = 512;

// What all panorama items share. The face images are memory images: the software path.
struct Shared {
  CCamera camera;
  CFrame viewFrame;
  CMipImage faceImages[CWarpItem::kFaces];
  CPanoramaBackup faceTable;
  int faceSize = -1;
  std::unique_ptr<CubeFaceSet> faceSet;
  std::unique_ptr<WarpRenderer> renderer;
  WarpCube cube;
  int width = 0, height = 0;
  float centerX = 0.5f, centerY = 0.5f;
};

Shared& S() {
  static Shared shared;
  return shared;
}

void ReleaseStaticsNow() {
  Shared& s = S();
  s.faceSize = -1;
  for (CMipImage& face : s.faceImages) face.Destroy();
  s.renderer.reset();
}

bool RegisterLoaderNow() {
  return CItem::AddLoader("CWarpItem", &CWarpItem::Loader, &CWarpItem::Creater,
                          &CWarpItem::FreePayload, CWarpItem::kPayloadSize);
}

// Converts a 24-bit face into a face image by the width of its green mask; other widths leave
// the face as it was.
void ConvertFace(const CImage& work, CImage& face) {
  const int width = static_cast<int>(work.width), height = static_cast<int>(work.height);
  switch (MaskWidth(face.format.greenMask)) {
    case 5:
      Convert24To555Dither(work.pixels, reinterpret_cast<uint16_t*>(face.pixels), width, height,
                           face.pitch);
      break;
    case 6:
      Convert24To565Dither(work.pixels, reinterpret_cast<uint16_t*>(face.pixels), width, height,
                           face.pitch);
      break;
    case 8:
      Convert24To32(work.pixels, reinterpret_cast<uint32_t*>(face.pixels), width, height,
                    face.pitch);
      break;
    default:
      break;
  }
}

// Turns the camera frame the share t of the way to the look frame.
void FollowLook(float t) {
  CFrame* root = CFrame::Root();
  CFrame& camera = S().camera.Frame();
  camera.SetOrientation(
      root, CQuaternion::Slerp(camera.GetOrientation(root), S().viewFrame.GetOrientation(root), t));
}

class CWarpPanorama : public IPanorama {
 public:
  CCamera& Camera() override { return S().camera; }
  CFrame& ViewFrame() override { return S().viewFrame; }
  bool IsPanorama(const CItem* item) const override {
    return item && typeid(*item) == typeid(CWarpItem);
  }
  bool SetView(CItem*, const ViewRecord&, bool) override { return false; }
  bool IsSmoothChanging(const CItem*) const override { return false; }
  void FollowViewFrame() override { FollowLook(1.0f); }
  void SetFaceSetPosition(const C3DVector& position) override {
    if (S().faceSet) S().faceSet->Frame().SetPosition(CFrame::Root(), position);
  }
  CCamera& SelectFace(int face) override {
    return S().faceSet ? S().faceSet->SelectFace(face) : S().camera;
  }
  void SetFaceRect(CItem* panorama, int face, const CClipRect& rect) override {
    if (CWarpItem* item = Item(panorama); item && face >= 0 && face < CWarpItem::kFaces)
      item->SetFaceRect(face, rect);
  }
  void LockFaces() override {
    for (CMipImage& face : S().faceImages)
      if (face.width) face.LockWithFlags(CImage::kLockReadWrite, 0);
  }
  void UnlockFaces() override {
    for (CMipImage& face : S().faceImages)
      if (face.IsLocked()) {
        face.flags &= CImage::kUnlockMask;
        face.Unlock();
      }
  }
  void SaveFaces(CItem* panorama) override {
    if (CWarpItem* item = Item(panorama)) S().faceTable.Save(item->FaceMasks());
  }
  void RestoreFaces(CItem* panorama) override {
    if (CWarpItem* item = Item(panorama)) S().faceTable.Restore(item->FaceMasks());
  }
  void ClearFaceMasks(CItem* panorama) override {
    if (CWarpItem* item = Item(panorama))
      for (int k = 0; k < CWarpItem::kFaces; ++k) item->FaceMasks()[k].Clear();
  }
  CClipRect FaceRect(CItem* panorama, int face) override {
    CWarpItem* item = Item(panorama);
    return item && face >= 0 && face < CWarpItem::kFaces ? item->FaceRect(face) : CClipRect();
  }
  CImage* FaceImage(int face) override {
    return face >= 0 && face < CWarpItem::kFaces ? S().faceTable.faces[face] : nullptr;
  }
  void MarkFaceRect(CItem* panorama, int face, const CIntRect& rect) override {
    if (CWarpItem* item = Item(panorama); item && face >= 0 && face < CWarpItem::kFaces)
      item->FaceMasks()[face].AddRect(rect);
  }
  bool ProjectPoint(int x, int y, int& face, int& faceX, int& faceY) override {
    if (!S().faceSet) return false;
    const CubeFaceSet::FacePoint point = S().faceSet->ProjectPoint(S().camera, x, y);
    face = point.face;
    faceX = point.x;
    faceY = point.y;
    return point.face >= 0;
  }

 private:
  CWarpItem* Item(CItem* item) const {
    return IsPanorama(item) ? static_cast<CWarpItem*>(item) : nullptr;
  }
};

CWarpPanorama& WarpPanorama() {
  static CWarpPanorama panorama;
  return panorama;
}

constexpr CWarpItem::Hooks kHooks{&RegisterLoaderNow, &ReleaseStaticsNow};
}  // namespace

void InstallPanoramaItem() {
  CWarpItem::SetHooks(&kHooks);
  SetPanorama(&WarpPanorama());
}

void UninstallPanoramaItem() {
  CWarpItem::SetHooks(nullptr);
  if (&Panorama() == &WarpPanorama()) SetPanorama(nullptr);
}

CWarpItem::CWarpItem() : CSceneItem(kItemWarp), m_masks(new DirtyRegionMask[kFaces]) {
  S().faceSize = -1;
  if (!S().faceSet) S().faceSet = std::make_unique<CubeFaceSet>(kFaceSide);
}

CWarpItem::~CWarpItem() { CWarpItem::Release(); }

bool CWarpItem::Loader(FileHandle file, void** payload) {
  auto* record = new (std::nothrow) WarpRecord();
  *payload = record;
  if (!record) {
    LogMessage("Erreur( CWarpItem \\ Loader ) : Erreur allocation stucture loader  !\n");
    return false;
  }
  return LevelFile::String(file, record->name) && LevelFile::String(file, record->file);
}

CItem* CWarpItem::Creater(void* payload, CScene* scene) {
  const auto* record = static_cast<const WarpRecord*>(payload);
  CCore* core = CCore::GetInstance();
  if (!record || !scene || !core) return nullptr;
  auto* item = new (std::nothrow) CWarpItem();
  if (!item) {
    LogMessage("Erreur( CWarpItem \\ Creater ) : Erreur allocation objet  !\n");
    return nullptr;
  }
  if (!item->Create(record->name.c_str(), record->file.c_str(), 0.0f, 0.0f, core->GetGameWidth(),
                    core->GetGameHeight())) {
    LogMessage("Erreur( CWarpItem \\ Creater ) : Erreur création objet  !\n");
    delete item;
    return nullptr;
  }
  item->SetScriptHandle(scene->GetScriptHandle());
  item->SetNotify(true, scene);
  item->SetEdgeCursors(8, 1, 5, 7, 3, 0, 2, 6, 4);
  scene->SetBackgroundItem(item);
  return item;
}

void CWarpItem::FreePayload(void* payload, CScene* /*scene*/) {
  delete static_cast<WarpRecord*>(payload);
}

bool CWarpItem::Create(const char* name, const char* file, float x, float y, float width,
                       float height) {
  if (!Setup(name, x, y, width, height)) {
    LogMessage("Erreur( CWarpItem \\ Create ) : Erreur creation class de base !\n");
    return false;
  }
  Shared& s = S();
  const int w = static_cast<int>(width), h = static_cast<int>(height);
  s.camera.SetCenter(C2DVector(width * s.centerX, height * s.centerY));
  s.camera.SetViewport(CIntRect(0, 0, static_cast<int>(width - 1), static_cast<int>(height - 1)));
  s.camera.SetFov(m_fov * kDegreesToRadians, w, h, w, h);
  s.camera.SetNear(1.5f);
  s.camera.SetFar(100000.0f);
  s.renderer = std::make_unique<WarpRenderer>();
  if (!s.faceSet) s.faceSet = std::make_unique<CubeFaceSet>(kFaceSide);
  for (int k = 0; k < kFaces; ++k) m_masks[k].Init(kMaskSide, kMaskSide);
  if (!Loadpanorama(file)) {
    LogMessage("Erreur( CWarpItem \\ Create ) : Lecture panarama impossible !\n");
    return false;
  }
  s.width = w;
  s.height = h;
  return true;
}

bool CWarpItem::Loadpanorama(const char* file) {
  Shared& s = S();
  CCore* core = CCore::GetInstance();
  for (int k = 0; k < kFaces; ++k) s.faceTable.faces[k] = &s.faceImages[k];
  auto loader = std::make_unique<CJP6Loader>(core->GetFileManager());
  if (!loader->CheckVersion("v2.00.00")) {
    LogMessage("Erreur( CWarpItem \\ AllocJP6Loader ) : Erreur allocation loader JP6 !\n");
    LogMessage("Erreur( CWarpItem \\ Loadpanorama ) : Erreur alloc JP6 loader!\n");
    return false;
  }
  if (!loader->Open(file)) {
    LogMessage("Erreur( CWarpItem \\ Loadpanorama ) : Erreur ouverture fichier %s !", file);
    return false;
  }
  const int width = loader->GetWidth(), height = loader->GetHeight();
  CMipImage work;
  if (width <= 0 || height <= 0 || !work.Create(width, height, CPixelFormat(kFormatR8G8B8))) {
    LogMessage("Erreur( CWarpItem \\ Loadpanorama ) : Erreur ouverture fichier %s !", file);
    return false;
  }
  const bool reload = width != s.faceSize;
  if (reload) s.faceSize = width;
  for (int k = 0; k < kFaces; ++k) {
    if (CDecor* decor = core->GetCurDecorPtr()) decor->UpdateSounds();
    work.LockWithFlags(CImage::kLockWrite, 0);
    loader->ReadFace(work);
    s.cube.SetGeometry(width);
    CMipImage& face = s.faceImages[k];
    // Software faces share the back buffer's format: the warp renderer copies texels as they are.
    if (reload) face.Create(width, height, BackBufferSurface.format, width + 32);
    face.LockWithFlags(CImage::kLockWrite, 0);
    ConvertFace(work, face);
    face.flags &= CImage::kUnlockMask;
    face.Unlock();
    work.flags &= CImage::kUnlockMask;
    work.Unlock();
  }
  loader->Close();
  return true;
}

void CWarpItem::Release() {
  S().faceSet.reset();
  S().renderer.reset();
}

void CWarpItem::Draw() {
  Shared& s = S();
  if (!m_visible || !s.renderer || !BackBufferSurface.width) return;
  CImage* faces[kFaces];
  for (int k = 0; k < kFaces; ++k) faces[k] = s.faceTable.faces[k];
  DrawCubeFrame(s.cube, *s.renderer, s.camera, faces, BackBufferSurface,
                CIntRect(0, 0, s.width - 1, s.height - 1));
}

void CWarpItem::SetEdgeCursors(int centre, int top, int bottom, int left, int right, int topLeft,
                               int topRight, int bottomLeft, int bottomRight) {
  const int order[9] = {topLeft, top,        topRight, right, bottomRight,
                        bottom,  bottomLeft, left,     centre};
  std::copy(order, order + 9, m_cursors);
}

void CWarpItem::ShowCursor(Region region) {
  if (GetScriptHandle() == -1)
    CCore::GetInstance()->SetCursor(m_cursors[region]);
  else
    SendScriptEvent("SetCursor", nullptr, m_cursors[region]);
}

void CWarpItem::Update(int32_t ms) {
  CItem::Update(ms);
  CCore* core = CCore::GetInstance();
  if (!core) return;
  if (!core->GetInputState().IsActive()) return ShowCursor(kCentre);
  SteerByEdges();
}

void CWarpItem::SteerByEdges() {
  CCore* core = CCore::GetInstance();
  const float u = static_cast<float>(InputState.mouseX) / core->GetGameWidth();
  const float w = static_cast<float>(InputState.mouseY) / core->GetGameHeight();
  const float* screen = GetCameraScreen();
  if (u < screen[0] || u > screen[1] || w < screen[2] || w > screen[3]) return;
  const float speed = GetElapsed() * 3.1415927f * 0.5f * 0.001f * s_edgeSpeed;
  m_excessX = m_excessY = 0;
  const float dx0 = s_deadScreen[0], dx1 = s_deadScreen[1];
  const float dy0 = s_deadScreen[2], dy1 = s_deadScreen[3];
  // The centred look steers by the mouse's movement: not built, it keeps the view still.
  if ((u >= dx0 && u <= dx1 && w >= dy0 && w <= dy1) || s_centeredLook) {
    ShowCursor(kCentre);
    FollowLook(0.5f);
    return;
  }
  const bool above = w<dy0, below = w> dy1;
  if (above) m_excessY = w - dy0;
  if (below) m_excessY = w - dy1;
  Region region;
  if (u < dx0) {
    m_excessX = u - dx0;
    region = above ? kTopLeft : below ? kBottomLeft : kLeft;
  } else if (u > dx1) {
    m_excessX = u - dx1;
    region = above ? kTopRight : below ? kBottomRight : kRight;
  } else {
    region = above ? kTop : kBottom;
  }
  ShowCursor(region);
  const bool pans = speed != 0 && dx0 != 0 && dy0 != 0;
  m_yawStep = pans ? speed / dx0 * m_excessX : 0.0f;
  m_pitchStep = pans ? speed / dy0 * m_excessY : 0.0f;
  CFrame& view = S().viewFrame;
  view.Rotate(CFrame::Root(), CQuaternion(C3DVector(0, 1, 0), m_yawStep));
  view.Rotate(&view, CQuaternion(C3DVector(1, 0, 0), -m_pitchStep));
  FollowLook(0.5f);
}

void CWarpItem::Refresh() {
  S().faceSize = -1;
  CItem::Refresh();
}

CCamera& CWarpItem::GetPanoramaCamera() { return S().camera; }

void CWarpItem::SetProjectionCenter(float fx, float fy) {
  Shared& s = S();
  s.centerX = fx;
  s.centerY = fy;
  s.camera.SetCenter(C2DVector(s.width * fx, s.height * fy));
}

bool CWarpItem::SetFocale(float degrees) {
  Shared& s = S();
  s.camera.SetFov(degrees * kDegreesToRadians, s.width, s.height, s.width, s.height);
  return true;
}

}  // namespace Vorngen
