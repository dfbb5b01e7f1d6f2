// The null panorama and the installed one.
#include "world/Panorama.h"

namespace Vorngen {

namespace {
// Gives callers an IPanorama at all times: Panorama returns the installed one or, without one, a
// shared null object that refuses views and ignores face calls. SetPanorama swaps the pointer and
// returns the previous one, which lets a caller put it back.
class CNullPanorama : public IPanorama {
 public:
  CCamera& Camera() override { return m_camera; }
  CFrame& ViewFrame() override { return m_viewFrame; }
  bool IsPanorama(const CItem*) const override { return false; }
  bool SetView(CItem*, const ViewRecord&, bool) override { return false; }
  bool IsSmoothChanging(const CItem*) const override { return false; }
  void FollowViewFrame() override {}
  void SetFaceSetPosition(const C3DVector&) override {}
  CCamera& SelectFace(int) override { return m_camera; }
  void SetFaceRect(CItem*, int, const CClipRect&) override {}
  void LockFaces() override {}
  void UnlockFaces() override {}
  void SaveFaces(CItem*) override {}
  void RestoreFaces(CItem*) override {}
  void ClearFaceMasks(CItem*) override {}

 private:
  CCamera m_camera;
  CFrame m_viewFrame;
};

CNullPanorama& NullPanorama() {
  // Built on first use and then shared, so changes to its camera persist.
  static CNullPanorama panorama;
  return panorama;
}

IPanorama* g_panorama = nullptr;
}  // namespace

IPanorama& Panorama() { return g_panorama ? *g_panorama : NullPanorama(); }

IPanorama* SetPanorama(IPanorama* panorama) {
  IPanorama* previous = g_panorama;
  // Only the pointer is kept: the installer still owns the object.
  g_panorama = panorama;
  return previous;
}

}  // namespace Vorngen
