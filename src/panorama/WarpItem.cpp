// Panorama item, its loader, its shared resources and the panorama the scenes draw through.
#include "panorama/WarpItem.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <typeinfo>

#include "core/Engine.h"
#include "core/PauseState.h"
#include "core/save/InputRecorder.h"
#include "display/DirectDrawSurface.h"
#include "display/DirectDrawWindow.h"
#include "display/InputState.h"
#include "image/MipImage.h"
#include "image/PixelFormat.h"
#include "image/RowConverters.h"
#include "image/TextureImage.h"
#include "meshdraw/RenderStates.h"
#include "meshdraw/VertexBatch.h"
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
#include "world/PayloadStore.h"
#include "world/Scene.h"
#include "world/SpriteTiles.h"

namespace Vorngen {

namespace {
// Holds the look of the panorama in one Shared object made on demand, and steers it by mouse,
// scripts and timed effects. Create prepares the camera, renderer and masks, and Loadpanorama
// fills the face images from a JP6 file. Each Update turns viewFrame, the wanted look, and brings
// the camera frame after it; Draw then draws the cube as the camera sees it. CWarpPanorama gives
// the scenes access to the same faces, masks and frames. Since this state is shared, effects and
// settings outlive an item, and two items would work on the same faces.
constexpr float kDegreesToRadians = 3.1415927f * 0.0055555557f;

// Face cameras for faces of 512 pixels, 768 or 1024 in the core's data sets 2 and 3.
int FaceSide() {
  // Without an engine, data set 1 decides the size.
  const IEngine* core = PeekEngine();
  return FaceSideOfDataset(core ? core->GetDataset() : 1);
}

// The motion effects scripts start; they persist across scenes.
struct Shake {
  bool running = false;
  // The amplitude is a share of the view height and the period the time taken to move by one
  // amplitude, so a swing to both limits and back takes four periods.
  float amplitude = 0, period = 0;
  bool up = true;
};
// The angle swings between minus and plus the amplitude, in radians. UpdateRoll changes it and
// RollStep applies it.
struct Roll {
  bool running = false;
  float amplitude = 0, period = 0, angle = 0;
  bool increasing = true;
};
struct SpaceMotion {
  bool running = false;
  // Divides the drift, so a larger value moves the look more slowly. It must not be 0 while the
  // motion runs, which StartSpaceMovement ensures.
  int32_t k = 0;
};

// Faces of this width are stored in the top-left corner of square textures of this side.
constexpr int kInTextureFace = 768;
constexpr int kInTextureSide = 1024;

// What all panorama items share. Each face image has a texture surface, used on the hardware
// path, and a memory image, used in software; the face table names those of the path in use.
struct Shared {
  // The camera is what gets drawn; viewFrame is the look it is brought towards, so the two can
  // differ for some updates.
  CCamera camera;
  CFrame viewFrame;
  CTextureImage faceImages[CWarpItem::kFaces];
  // Its pointers lead into faceImages above and are set by Loadpanorama; before the first load
  // they are null.
  CPanoramaBackup faceTable;
  // Setting this to -1 makes the next Loadpanorama build the face images again even when the size
  // has not changed.
  int faceSize = -1;    // the face images' width, -1 none
  int faceHeight = -1;  // and height
  std::unique_ptr<CubeFaceSet> faceSet;
  std::unique_ptr<WarpRenderer> renderer;
  WarpCube cube;                        // drawn through the warp renderer
  WarpCube hardwareCube;                // written into the vertex batch
  std::unique_ptr<CVertexBatch> batch;  // made with the first hardware panorama
  // The view's size in pixels, 0 until a Create has succeeded; the projection centre and SetFocale
  // are worked out from it.
  int width = 0, height = 0;
  float centerX = CWarpItem::kStartCentre, centerY = CWarpItem::kStartCentre;
  // Elapsed time a smooth view change takes, already divided by 6 by SetSmoothViewTime.
  int32_t smoothStepTime = 1000;
  Shake shake;
  Roll roll;
  bool mouseDelay = false;
  CInputRecorder recorder;
  SpaceMotion space;
};

// Made on first use; a new engine starts from a fresh one (ResetSharedNow).
std::unique_ptr<Shared>& SharedHolder() {
  static std::unique_ptr<Shared> shared;
  return shared;
}

Shared& S() {
  std::unique_ptr<Shared>& shared = SharedHolder();
  if (!shared) shared = std::make_unique<Shared>();
  return *shared;
}

// Peeks at the engine, so without one the software path is taken.
bool Hardware() {
  const IEngine* core = PeekEngine();
  return core && core->IsHardware();
}

// Both forms go: a texture left from a hardware run must not outlive its device.
void ReleaseStaticsNow() {
  Shared& s = S();
  s.faceSize = s.faceHeight = -1;
  for (CTextureImage& face : s.faceImages) {
    if (face.SurfacePart()) face.Surface().Destroy();
    face.MipImage().Destroy();
  }
  s.renderer.reset();
}

// The look, its effects and the steering settings back to those of a program that never ran an
// engine, the shared resources released.
void ResetSharedNow() {
  // This has to come before the reset: it goes through S(), which would make a new Shared object
  // if the old one were already gone.
  ReleaseStaticsNow();
  SharedHolder().reset();
  CWarpItem::ResetSettings();
}

bool RegisterLoaderNow() {
  return CItem::AddLoader("CWarpItem", &CWarpItem::Loader, &CWarpItem::Creater,
                          &CWarpItem::FreePayload, CWarpItem::kPayloadSize);
}

// Turns the camera frame the share t of the way to the look frame.
void FollowLook(float t) {
  // A share of 1 puts the camera on the look at once. With 0.5 a gap of 40 degrees shrinks to 20,
  // then 10, so the speed depends on how often this is called.
  CFrame* root = CFrame::Root();
  CFrame& camera = S().camera.Frame();
  camera.SetOrientation(
      root, CQuaternion::Slerp(camera.GetOrientation(root), S().viewFrame.GetOrientation(root), t));
}

// Turns the look frame about its own z axis by the roll angle, while a roll runs.
void RollStep() {
  // The turn starts from where the frame already stands, so repeated calls build it up while the
  // angle is positive and unwind it while it is negative.
  const Roll& roll = S().roll;
  if (roll.running)
    S().viewFrame.Rotate(&S().viewFrame, CQuaternion(C3DVector(0, 0, 1), roll.angle));
}

// Turns the look frame about the vertical of the root frame, then about its own x axis.
void TurnLook(float yaw, float pitch) {
  // Yaw uses the root's vertical so that turning sideways while looking up or down does not tilt
  // the horizon, as a turn about the frame's own y axis would.
  CFrame& view = S().viewFrame;
  view.Rotate(CFrame::Root(), CQuaternion(C3DVector(0, 1, 0), yaw));
  view.Rotate(&view, CQuaternion(C3DVector(1, 0, 0), pitch));
}

void UpdateShake(int32_t elapsed) {
  Shared& s = S();
  Shake& shake = s.shake;
  if (!shake.running) return;
  // With an amplitude of 0.1, a period of 200 and 20 elapsed, the step is 0.01: the centre goes
  // from 0.5 to 0.6 in about ten updates, then turns back towards 0.4.
  const float step = shake.amplitude / shake.period * static_cast<float>(elapsed);
  float y;
  if (!shake.up) {
    y = s.centerY - step;
    // A step past the limit is cut to the limit and reverses the direction, so a long frame cannot
    // carry the centre beyond it.
    if (y < 0.5f - shake.amplitude) y = 0.5f - shake.amplitude, shake.up = true;
    y = std::max(y, 0.0f);
  } else {
    y = s.centerY + step;
    if (y > 0.5f + shake.amplitude) y = 0.5f + shake.amplitude, shake.up = false;
    y = std::min(y, 1.0f);
  }
  // Going through the setter moves the camera's centre along with the stored one; x stays as it
  // was.
  CWarpItem::SetProjectionCenter(s.centerX, y);
}

void UpdateRoll(int32_t elapsed) {
  Roll& roll = S().roll;
  if (!roll.running) return;
  // The same back-and-forth as the shake, around 0. The look itself does not turn until RollStep
  // runs.
  const float step = roll.amplitude / roll.period * static_cast<float>(elapsed);
  if (!roll.increasing) {
    roll.angle -= step;
    if (roll.angle < -roll.amplitude) roll.angle = -roll.amplitude, roll.increasing = true;
  } else {
    roll.angle += step;
    if (roll.angle > roll.amplitude) roll.angle = roll.amplitude, roll.increasing = false;
  }
}

void UpdateMouseDelay(int32_t time) {
  if (S().mouseDelay) S().recorder.Update(time);
}

void UpdateSpaceMovement(int32_t time) {
  const SpaceMotion& space = S().space;
  if (!space.running) return;
  // Read as unsigned, a clock value past 2^31 stays positive. In seconds, one round of sine and
  // cosine takes about 6.3.
  const float t = static_cast<float>(static_cast<uint32_t>(time)) * 0.001f;
  const IEngine* core = PeekEngine();
  // In a window the divisor is four times as large, so each step is a quarter of the full-screen
  // one.
  const float d = static_cast<float>(core && core->IsFullScreen() ? space.k : 4 * space.k);
  // Sine on yaw and cosine on pitch lead the look round a small loop. Full screen with k = 100, a
  // step is at most 0.01 radians on either axis, added at each update.
  TurnLook(std::sin(t) / d, -(std::cos(t) / d));
}

// Passes the scenes' calls on to the shared state and the item. An item that is null or of another
// class makes a call do nothing, or return false or an empty rectangle.
class CWarpPanorama : public IPanorama {
 public:
  CCamera& Camera() override { return S().camera; }
  CFrame& ViewFrame() override { return S().viewFrame; }
  bool IsPanorama(const CItem* item) const override {
    // Compares the exact type, so an object of a class derived from CWarpItem would not count as a
    // panorama.
    return item && typeid(*item) == typeid(CWarpItem);
  }
  bool SetView(CItem* panorama, const ViewRecord& view, bool smooth) override {
    CWarpItem* item = Item(panorama);
    return item && item->SetView(view, smooth);
  }
  bool IsSmoothChanging(const CItem* panorama) const override {
    return IsPanorama(panorama) && static_cast<const CWarpItem*>(panorama)->IsSmoothChanging();
  }
  void FollowViewFrame() override { FollowLook(1.0f); }
  void SetFaceSetPosition(const C3DVector& position) override {
    if (S().faceSet) S().faceSet->Frame().SetPosition(CFrame::Root(), position);
  }
  CCamera& SelectFace(int face) override {
    // Before a face set exists the panorama's own camera is returned, so the reference is valid
    // either way.
    return S().faceSet ? S().faceSet->SelectFace(face) : S().camera;
  }
  void SetFaceRect(CItem* panorama, int face, const CClipRect& rect) override {
    if (CWarpItem* item = Item(panorama); item && face >= 0 && face < CWarpItem::kFaces)
      item->SetFaceRect(face, rect);
  }
  void LockFaces() override {
    // Table entries that are null or have no width are passed over, which allows the call before a
    // panorama is loaded.
    for (CImage* face : S().faceTable.faces)
      if (face && face->width) face->LockWithFlags(CImage::kLockReadWrite, 0);
  }
  void UnlockFaces() override {
    // Testing the lock lets this follow a LockFaces that passed some faces over.
    for (CImage* face : S().faceTable.faces)
      if (face && face->IsLocked()) {
        face->flags &= CImage::kUnlockMask;
        face->Unlock();
      }
  }
  void SaveFaces(CItem* panorama) override {
    if (CWarpItem* item = Item(panorama)) S().faceTable.Save(item->FaceMasks());
  }
  void RestoreFaces(CItem* panorama) override {
    if (CWarpItem* item = Item(panorama)) S().faceTable.Restore(item->FaceMasks());
  }
  // Belongs after RestoreFaces, which walks the same masks as SaveFaces to find where the saved
  // pixels go; clearing them in between would leave the sprites in the faces.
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
    // The outputs are left untouched in this case, but they are written when the point hits no
    // face and the result is false.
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

constexpr CWarpItem::Hooks kHooks{&RegisterLoaderNow, &ReleaseStaticsNow, &ResetSharedNow};
}  // namespace

void InstallPanoramaItem() {
  CWarpItem::SetHooks(&kHooks);
  SetPanorama(&WarpPanorama());
}

void UninstallPanoramaItem() {
  CWarpItem::SetHooks(nullptr);
  // A panorama installed by someone else in the meantime is left in place.
  if (&Panorama() == &WarpPanorama()) SetPanorama(nullptr);
}

CWarpItem::CWarpItem() : CSceneItem(kItemWarp), m_masks(new DirtyRegionMask[kFaces]) {
  // Makes the item's first Loadpanorama build its face images anew, whatever size the previous
  // item left.
  S().faceSize = -1;
  if (!S().faceSet) S().faceSet = std::make_unique<CubeFaceSet>(FaceSide());
}

CWarpItem::~CWarpItem() { CWarpItem::Release(); }

bool CWarpItem::Loader(FileHandle file, void** payload) {
  auto* record = CPayloadStore::New<WarpRecord>();
  *payload = record;
  if (!record) {
    LogMessage("Erreur( CWarpItem \\ Loader ) : Erreur allocation stucture loader  !\n");
    return false;
  }
  // When a string cannot be read, the record is still in *payload, so the caller can hand it to
  // FreePayload.
  return LevelFile::String(file, record->name) && LevelFile::String(file, record->file);
}

CItem* CWarpItem::Creater(void* payload, CScene* scene) {
  const auto* record = static_cast<const WarpRecord*>(payload);
  IEngine* core = GetEngine();
  if (!record || !scene || !core) return nullptr;
  auto* item = new (std::nothrow) CWarpItem();
  if (!item) {
    LogMessage("Erreur( CWarpItem \\ Creater ) : Erreur allocation objet  !\n");
    return nullptr;
  }
  // The item starts at the top left and takes the whole game size, which also becomes the camera's
  // viewport.
  if (!item->Create(record->name.c_str(), record->file.c_str(), 0.0f, 0.0f, core->GetGameWidth(),
                    core->GetGameHeight())) {
    LogMessage("Erreur( CWarpItem \\ Creater ) : Erreur création objet  !\n");
    // Deleting the item also releases the shared face set and renderer through its destructor.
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
  CPayloadStore::Delete<WarpRecord>(payload);
}

bool CWarpItem::Create(const char* name, const char* file, float x, float y, float width,
                       float height) {
  if (!Setup(name, x, y, width, height)) {
    LogMessage("Erreur( CWarpItem \\ Create ) : Erreur creation class de base !\n");
    return false;
  }
  Shared& s = S();
  const int w = static_cast<int>(width), h = static_cast<int>(height);
  // The centre comes from the shared state, so one set earlier carries over to a new item.
  SetUpCamera(s.camera, width, height, s.centerX, s.centerY, m_fov);
  s.renderer = std::make_unique<WarpRenderer>();
  // Loadpanorama relies on this for 768 faces: it sets the hardware cube's geometry for other
  // sizes only.
  s.hardwareCube.SetGeometryInTexture(kInTextureSide, kInTextureFace);
  if (Hardware() && !s.batch) s.batch = std::make_unique<CVertexBatch>();
  if (!s.faceSet) s.faceSet = std::make_unique<CubeFaceSet>(FaceSide());
  for (int k = 0; k < kFaces; ++k) m_masks[k].Init(kMaskSide, kMaskSide);
  if (!Loadpanorama(file)) {
    LogMessage("Erreur( CWarpItem \\ Create ) : Lecture panarama impossible !\n");
    return false;
  }
  // Stored after the load has succeeded, so a failed Create leaves the previous size in place.
  s.width = w;
  s.height = h;
  return true;
}

bool CWarpItem::Loadpanorama(const char* file) {
  Shared& s = S();
  IEngine* core = GetEngine();
  const bool hardware = core->IsHardware();
  // The table is pointed at the images of the path in use before anything can fail, so it matches
  // the current mode even after a failed load.
  for (int k = 0; k < kFaces; ++k)
    s.faceTable.faces[k] =
        hardware ? static_cast<CImage*>(&s.faceImages[k].Surface()) : &s.faceImages[k].MipImage();
  // The loader closes its file when it goes, on every return.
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
  // One 24-bit buffer takes each decoded face in turn before it is converted to the format of the
  // face image.
  CMipImage work;
  if (width <= 0 || height <= 0 || !work.Create(width, height, CPixelFormat(kFormatR8G8B8))) {
    LogMessage("Erreur( CWarpItem \\ Loadpanorama ) : Erreur ouverture fichier %s !", file);
    return false;
  }
  // Faces of another size, in either direction, are made anew.
  const bool reload = width != s.faceSize || height != s.faceHeight;
  // Recorded before the faces are read; fail puts -1 back, so a load that stops halfway is not
  // taken for a finished one next time.
  if (reload) s.faceSize = width, s.faceHeight = height;
  auto unlock = [](CImage& image) {
    image.flags &= CImage::kUnlockMask;
    image.Unlock();
  };
  // Faces already made anew and those still of the old size must not pass for a panorama.
  auto fail = [&](int k, const std::string& why) {
    LogMessage("Erreur( CWarpItem \\ Loadpanorama ) : face %d : %s\n", k, why.c_str());
    s.faceSize = s.faceHeight = -1;
    return false;
  };
  for (int k = 0; k < kFaces; ++k) {
    // The loop holds up the normal updates while it decodes, so the sounds get theirs once per
    // face.
    if (CDecor* decor = core->GetCurDecorPtr()) decor->UpdateSounds();
    work.LockWithFlags(CImage::kLockWrite, 0);
    const bool read = loader->ReadFace(work);
    unlock(work);
    if (!read) return fail(k, loader->GetRefusal());
    s.cube.SetGeometry(width);
    CImage* face = s.faceTable.faces[k];
    if (hardware) {
      // A 768 face keeps the in-texture geometry Create set; any other size fills its texture.
      const bool inTexture = width == kInTextureFace;
      if (!inTexture) s.hardwareCube.SetGeometry(width);
      if (reload) {
        // Initialize reports failure by an exception; it is turned into a logged refusal here so
        // that the load ends with false.
        try {
          s.faceImages[k].Surface().Initialize(
              inTexture ? kInTextureSide : width, inTexture ? kInTextureSide : height,
              core->GetTextureFormat(), kSurfaceTexture | kSurfaceManaged);
        } catch (const std::exception& e) {
          return fail(k, e.what());
        }
      }
    } else if (reload) {
      // Software faces share the back buffer's format: the warp renderer copies texels as they
      // are.
      s.faceImages[k].MipImage().Create(width, height, BackBufferSurface.format, width + 32);
    }
    face->LockWithFlags(CImage::kLockWrite, 0);
    // Also catches a memory image whose Create failed above, as that result is not tested there. A
    // larger image is accepted because a 768 face sits in a 1024 texture.
    const bool fits = face->pixels && static_cast<int>(face->width) >= width &&
                      static_cast<int>(face->height) >= height;
    work.LockWithFlags(CImage::kLockRead, 0);
    if (fits) Convert24ToImage(work, *face);
    // Both images are unlocked before the size failure is reported, so neither stays locked after
    // a refused load.
    unlock(work);
    unlock(*face);
    if (!fits) return fail(k, "no face image");
  }
  loader->Close();
  m_memorySize = 0;
  for (const CImage* face : s.faceTable.faces)
    m_memorySize += static_cast<size_t>(face->RowStride()) * face->height;
  return true;
}

// Both objects are shared by the panorama items, so one item must be deleted before the next is
// created; otherwise the new one loses its renderer and Draw returns early.
void CWarpItem::Release() {
  S().faceSet.reset();
  S().renderer.reset();
}

void CWarpItem::Draw() {
  Shared& s = S();
  // A back buffer of width 0 has nothing to draw into.
  if (!m_visible || !s.renderer || !BackBufferSurface.width) return;
  if (Hardware()) {
    DrawHardware();
    return;
  }
  CImage* faces[kFaces];
  for (int k = 0; k < kFaces; ++k) faces[k] = s.faceTable.faces[k];
  // The clip rectangle names its last pixel, so a view 640 wide ends at 639.
  DrawCubeFrame(s.cube, *s.renderer, s.camera, faces, BackBufferSurface,
                CIntRect(0, 0, s.width - 1, s.height - 1));
}

void CWarpItem::DrawHardware() {
  Shared& s = S();
  IDirect3DDevice3* device = GetDirect3DDevice();
  if (!device || !s.batch) return;
  device->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTFG_LINEAR);
  device->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTFN_LINEAR);
  device->BeginScene();
  CVertexBatch& batch = *s.batch;
  // The batch outlives single frames and items, so its device and write position are set again for
  // each frame.
  batch.m_Device = device;
  batch.m_Cursor = batch.m_PolygonStart = batch.Begin();
  IDirect3DTexture2* textures[kFaces];
  for (int k = 0; k < kFaces; ++k) textures[k] = TextureHandle(s.faceImages[k]);
  s.hardwareCube.DrawHardware(s.camera, batch, textures);
  // Vertices still waiting must be drawn before the scene ends.
  batch.Flush();
  device->EndScene();
}

void CWarpItem::SetEdgeCursors(int centre, int top, int bottom, int left, int right, int topLeft,
                               int topRight, int bottomLeft, int bottomRight) {
  // Sorts the arguments into the order of Region: clockwise from the top left, with the centre
  // last. Creater's call fills the table with 0 to 8 in sequence.
  const int order[9] = {topLeft, top,        topRight, right, bottomRight,
                        bottom,  bottomLeft, left,     centre};
  std::copy(order, order + 9, m_cursors);
}

void CWarpItem::ShowCursor(Region region) {
  // Without a script, handle -1, the cursor is set directly; otherwise the script gets the number
  // in an event.
  if (GetScriptHandle() == -1)
    GetEngine()->SetCursor(m_cursors[region]);
  else
    SendScriptEvent("SetCursor", nullptr, m_cursors[region]);
}

bool CWarpItem::SetView(const ViewRecord& view, bool smooth) {
  Shared& s = S();
  CFrame* root = CFrame::Root();
  if (!smooth) {
    s.viewFrame.SetOrientation(root, view.orientation);
    s.viewFrame.SetPosition(root, view.position);
    // The angle is passed on as it stands, without the conversion from degrees that SetFocale
    // makes.
    s.camera.SetFov(view.fov, -1, -1, 4, 3);
    FollowLook(1.0f);
    // Ends a smooth change still under way, which would otherwise pull the look away again at the
    // next update.
    m_smoothRunning = false;
    return true;
  }
  // A smooth change is a turn: UpdateSmoothView uses the orientation of this record.
  m_targetView = view;
  // Starts from the camera and not from viewFrame, because the camera may still lag behind and the
  // picture would jump.
  m_startOrientation = s.camera.Frame().GetOrientation(root);
  m_smoothProgress = 0;
  m_smoothRunning = true;
  return true;
}

void CWarpItem::Update(int32_t ms) {
  CItem::Update(ms);
  const int32_t elapsed = GetElapsed();
  UpdateShake(elapsed);
  UpdateRoll(elapsed);
  UpdateMouseDelay(ms);
  UpdateSpaceMovement(ms);
  if (m_smoothRunning) UpdateSmoothView();
  // True means the mouse has turned the look and the steps below are still due. In the other cases
  // SteerByMouse has done what rolling and following it wants itself.
  if (SteerByMouse()) {
    // Yaw and pitch, then the roll on top of them, then the camera follows.
    LimitPitch();
    RollStep();
    FollowLook(0.5f);
  }
}

void CWarpItem::UpdateSmoothView() {
  Shared& s = S();
  CFrame* root = CFrame::Root();
  // A step time of 0 (times under 6) reaches the view at once.
  const int32_t step = s.smoothStepTime;
  // With a step time of 1000 and 50 elapsed per update, progress grows by 0.05 and the change ends
  // after about 20 updates.
  m_smoothProgress =
      step > 0 ? m_smoothProgress + static_cast<float>(GetElapsed()) / static_cast<float>(step)
               : 1.0f;
  if (m_smoothProgress >= 1.0f) {
    m_smoothRunning = false;
    if (GetScriptHandle() != -1) SendScriptEvent("SmoothView", nullptr, 1);
    // Both frames get the exact target, so no rounding from the interpolation remains and the
    // camera has no gap to close.
    s.viewFrame.SetOrientation(root, m_targetView.orientation);
    s.camera.Frame().SetOrientation(root, m_targetView.orientation);
  } else {
    // Starts fast and settles gently: half the progress already gives t of about 0.71.
    const float t = std::cos((1.0f - m_smoothProgress) * 1.5707985f);
    const CQuaternion q = CQuaternion::Slerp(m_startOrientation, m_targetView.orientation, t);
    s.viewFrame.SetOrientation(root, q);
    s.camera.Frame().SetOrientation(root, q);
  }
  RollStep();
}

bool CWarpItem::SteerByMouse() {
  IEngine* core = GetEngine();
  if (!core) return false;
  // Without active input the roll still goes on, but the camera is not brought after the look
  // here.
  if (!core->GetInputState().IsActive()) {
    ShowCursor(kCentre);
    RollStep();
    return false;
  }
  const float width = core->GetGameWidth(), height = core->GetGameHeight();
  const float u = static_cast<float>(InputState.mouseX) / width;
  const float w = static_cast<float>(InputState.mouseY) / height;
  // Four shares of the game size, in the order left, right, top, bottom; the dead zone below uses
  // the same order.
  const float* screen = GetCameraScreen();
  if (u < screen[0] || u > screen[1] || w < screen[2] || w > screen[3]) {
    RollStep();
    return false;
  }
  // A quarter turn per second at an edge speed of 1: 20 ms give about 0.031 radians.
  const float speed = static_cast<float>(GetElapsed()) * 3.1415927f * 0.5f * 0.001f * s_edgeSpeed;
  // Cleared first because SteerByEdges sets an axis only when the mouse is outside the dead zone
  // on it; an old value would keep the look turning.
  m_excessX = m_excessY = 0;
  const float* dead = s_deadScreen;
  const bool inDead = u >= dead[0] && u <= dead[1] && w >= dead[2] && w <= dead[3];
  if (inDead && !s_centeredLook) {
    // A locked camera neither rolls nor follows, inside the dead zone or outside it.
    if (s_cameraLocked) return false;
    ShowCursor(kCentre);
    // Here the mouse does not steer, but the camera goes on halving its distance to the look, so a
    // turn runs out softly.
    RollStep();
    FollowLook(0.5f);
    return false;
  }
  if (s_cameraLocked) return false;
  if (s_centeredLook) {
    // The mouse steers by its movement and is put back in the middle.
    ShowCursor(kCentre);
    // A movement of 64 pixels in a width of 640 is 0.1, multiplied by the mouse velocity. Elapsed
    // time plays no part, as the movement already covers the time passed.
    m_yawStep = static_cast<float>(InputState.deltaX) / width * s_mouseVelocity;
    m_pitchStep = static_cast<float>(InputState.deltaY) / height * s_mouseVelocity;
    // Without this the pointer would reach the screen edge and the movement in that direction
    // would stop.
    InputState.mouseX = core->GetGameWidth() / 2;
    InputState.mouseY = core->GetGameHeight() / 2;
  } else {
    SteerByEdges(u, w, speed);
  }
  // The pitch step is positive towards the bottom of the screen, where y is larger, and is negated
  // for the turn about the x axis.
  TurnLook(m_yawStep, -m_pitchStep);
  return true;
}

void CWarpItem::SteerByEdges(float u, float w, float speed) {
  const float dx0 = s_deadScreen[0], dx1 = s_deadScreen[1];
  const float dy0 = s_deadScreen[2], dy1 = s_deadScreen[3];
  const bool above = w<dy0, below = w> dy1;
  // The excess carries a sign: negative above or left of the dead zone, positive below or right of
  // it.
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
    // SteerByMouse calls this with the mouse outside the dead zone, so within its columns not
    // being above means being below.
    region = above ? kTop : kBottom;
  }
  ShowCursor(region);
  // Guards the divisions below. A left or top margin of 0 switches panning off on both axes.
  const bool pans = speed != 0 && dx0 != 0 && dy0 != 0;
  // The step grows with the distance from the dead zone: with a margin of 0.1, u = 0.05 gives half
  // speed to the left and u = 0 full speed.
  m_yawStep = pans ? speed / dx0 * m_excessX : 0.0f;
  m_pitchStep = pans ? speed / dy0 * m_excessY : 0.0f;
}

void CWarpItem::LimitPitch() {
  CFrame* root = CFrame::Root();
  CFrame& view = S().viewFrame;
  // Both frames are brought up to date before the orientation is read, as TurnLook has just turned
  // one of them.
  root->UpdateWorld();
  view.UpdateWorld();
  const CQuaternion orientation = view.GetOrientation(root);
  C3DVector up = RotateByQuaternion(orientation, C3DVector(0, 1, 0));
  const float length = up.Length();
  // A zero vector stays as it is; its y of 0 then gives 90 degrees and no correction.
  if (length > 0) up = up * (1.0f / length);
  // The normalised component can round past 1.
  const float a = std::acos(std::clamp(up.y, -1.0f, 1.0f)) * 180.0f / 3.1415927f;
  if (a <= 90.0f) return;
  const C3DVector forward = RotateByQuaternion(orientation, C3DVector(0, 0, 1));
  // The turn is what exceeds 90 degrees, its sign taken from the side the look points to: at 100
  // degrees it is 10, or -10 when forward.y is negative.
  const float degrees = forward.y >= 0 ? a - 90.0f : 90.0f - a;
  view.Rotate(&view, CQuaternion(C3DVector(1, 0, 0), degrees * kDegreesToRadians));
  m_excessY = 0;
}

void CWarpItem::Refresh() {
  // The next Loadpanorama then builds the face images again.
  S().faceSize = -1;
  if (S().roll.running)
    S().viewFrame.Rotate(&S().viewFrame, CQuaternion(C3DVector(0, 0, 1), -S().roll.angle));
  CItem::Refresh();
}

CCamera& CWarpItem::GetPanoramaCamera() { return S().camera; }

void CWarpItem::SetUpCamera(CCamera& camera, float width, float height, float centreX,
                            float centreY, float fovDegrees) {
  const int w = static_cast<int>(width), h = static_cast<int>(height);
  camera.SetCenter(C2DVector(width * centreX, height * centreY));
  // The viewport names its last pixel: 640 by 480 gives 0 to 639 and 0 to 479.
  camera.SetViewport(CIntRect(0, 0, static_cast<int>(width - 1), static_cast<int>(height - 1)));
  camera.SetFov(fovDegrees * kDegreesToRadians, w, h, w, h);
  // WarpCube does not read this distance; it clips the faces at its own kNearZ of 2.
  camera.SetNear(1.5f);
  camera.SetFar(100000.0f);
}

CFrame& CWarpItem::GetPanoramaViewFrame() { return S().viewFrame; }

// Takes shares of the view size: 0.5 in a view 640 wide is pixel 320. The shares are kept for the
// next Create.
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

bool CWarpItem::SetSmoothViewTime(int32_t time) {
  if (time <= 0) {
    LogMessage("Erreur( CWarpItem \\ SetSmoothViewTime ) : Time invalide( > 0 )  !\n");
    return false;
  }
  // Whole-number division: 6000 gives the default of 1000, and 5 gives 0, which ends a change at
  // its first update.
  S().smoothStepTime = time / 6;
  return true;
}

int32_t CWarpItem::GetSmoothStepTime() { return S().smoothStepTime; }

bool CWarpItem::StartShake(float amplitude, float period) {
  // Written this way round, the test also refuses a NaN, and UpdateShake can divide by the period.
  if (!(period > 0)) {
    LogMessage("Erreur( CWarpItem \\ StartShake ) : Periode invalide( > 0 )  !\n");
    return false;
  }
  Shake& shake = S().shake;
  // A running shake keeps its values and the call still succeeds; new values need StopShake first.
  if (shake.running) return true;
  shake = {true, amplitude, period, true};
  return true;
}

void CWarpItem::StopShake() {
  Shared& s = S();
  if (!s.shake.running) return;
  s.shake.running = false;
  s.centerX = s.centerY = kStartCentre;
}

bool CWarpItem::IsShaking() { return S().shake.running; }

bool CWarpItem::StartRool(float amplitude, float period) {
  if (!(period > 0)) {
    LogMessage("Erreur( CWarpItem \\ StartRool ) : Periode invalide( > 0 )  !\n");
    return false;
  }
  Roll& roll = S().roll;
  if (roll.running) return true;
  // Begins at angle 0 and rising, so the look does not jump when the roll starts.
  roll = {true, amplitude, period, 0.0f, true};
  return true;
}

void CWarpItem::StopRool() {
  Roll& roll = S().roll;
  if (!roll.running) return;
  roll.running = false;
  // Turns the look back by the current angle, which therefore must not be cleared until the next
  // line.
  S().viewFrame.Rotate(&S().viewFrame, CQuaternion(C3DVector(0, 0, 1), -roll.angle));
  roll.angle = 0;
}

float CWarpItem::GetRoolAngle() { return S().roll.angle; }

void CWarpItem::StartMouseDelay(int32_t delay, bool echo) {
  Shared& s = S();
  // While a delay runs, a second call changes neither its length nor the echo.
  if (s.mouseDelay) return;
  s.mouseDelay = true;
  s.recorder.StartDelay(true, static_cast<uint32_t>(delay), echo);
}

void CWarpItem::StopMouseDelay() {
  Shared& s = S();
  if (!s.mouseDelay) return;
  s.mouseDelay = false;
  s.recorder.Stop();
}

bool CWarpItem::IsMouseDelayed() { return S().mouseDelay; }

bool CWarpItem::StartSpaceMovement(int32_t k) {
  // UpdateSpaceMovement divides by this value. A negative one is accepted and reverses the drift.
  if (k == 0) {
    LogMessage("Erreur( CWarpItem \\ StartSpaceMovement ) : Diviseur invalide( != 0 )  !\n");
    return false;
  }
  SpaceMotion& space = S().space;
  if (!space.running) space = {true, k};
  return true;
}

// The look stays where the drift has brought it.
void CWarpItem::StopSpaceMovement() { S().space.running = false; }

}  // namespace Vorngen
