// Transform node of the 3D engine: local placement under a parent, cached world placement.
#pragma once

#include "render3d/3DTransform.h"
#include "render3d/Quaternion.h"

namespace Vorngen {

// Scale arithmetic in which a result of 0 (or not a number) becomes 1.
float ScaleProduct(float p, float q);
float ScaleQuotient(float p, float q);  // q / p, computed as (1 / p) * q
// x, or 1 when x is 0 or not a number.
inline float NonZeroScale(float x) { return (x == 0.0f || x != x) ? 1.0f : x; }

class CFrame {
 public:
  CFrame();  // identity, not valid, a child of the root
  CFrame(CFrame* parent, const C3DVector& position, const CQuaternion& rotation, float scale);
  CFrame(const CFrame& other);
  CFrame& operator=(const CFrame& other);
  ~CFrame();

  // The one root of all frames; AcquireRoot/ReleaseRoot count its users.
  static void AcquireRoot();
  static void ReleaseRoot();
  static CFrame* Root() { return s_root; }
  bool IsRoot() const { return this == s_root; }

  // Re-hangs this frame under newParent (keeping its world placement when asked). A new parent
  // that lies below this frame is refused and logged; returns whether the link changed.
  bool SetParent(CFrame* newParent, bool keepWorld);
  void KeepWorldPlacement(CFrame* newParent);
  void MoveChildrenTo(CFrame* newParent);
  void MakeTopLevel(bool keepWorld);
  bool HasDescendant(const CFrame* node, bool includeSiblings) const;

  void UpdateWorld();
  static void InvalidateList(CFrame* first);

  C3DVector GetPosition(CFrame* r);
  void SetPosition(CFrame* r, const C3DVector& v);
  void Move(CFrame* r, const C3DVector& d);
  CQuaternion GetOrientation(CFrame* r);
  void SetOrientation(CFrame* r, const CQuaternion& q);
  void Rotate(CFrame* r, const CQuaternion& q);
  float GetScale(CFrame* r);
  void SetScale(CFrame* r, float s);
  void Scale(CFrame* r, float s);

  // Maps a point given in this frame to the world and back (world values brought up to date).
  C3DVector LocalToWorld(const C3DVector& p);
  C3DVector WorldToLocal(const C3DVector& w);

  CFrame* Parent() const { return m_parent; }
  CFrame* FirstChild() const { return m_firstChild; }
  CFrame* NextSibling() const { return m_nextSibling; }
  bool IsValid() const { return m_valid; }
  const CQuaternion& LocalRotation() const { return m_localRotation; }
  const C3DVector& LocalPosition() const { return m_localPosition; }
  float LocalScale() const { return m_localScale; }
  // Cached world values; call UpdateWorld first.
  const CQuaternion& WorldRotation() const { return m_worldRotation; }
  const C3DVector& WorldPosition() const { return m_worldPosition; }
  float WorldScale() const { return m_worldScale; }

 private:
  struct RootTag {};
  explicit CFrame(RootTag);
  void LinkUnder(CFrame* parent);
  void Unlink();
  void Invalidate();
  void ComputeWorld();  // from the parent's world values, which are up to date
  static C3DVector WorldOf(CFrame* f, const C3DVector& p);
  static C3DVector LocalOf(CFrame* f, const C3DVector& w);

  CQuaternion m_localRotation;
  C3DVector m_localPosition;
  float m_localScale = 1.0f;
  CQuaternion m_worldRotation;
  C3DVector m_worldPosition;
  float m_worldScale = 1.0f;
  CFrame* m_parent = nullptr;
  bool m_valid = false;
  CFrame* m_prevSibling = nullptr;
  CFrame* m_nextSibling = nullptr;
  CFrame* m_firstChild = nullptr;

  static CFrame* s_root;
  static int s_rootUsers;
};

// One holder per source file that includes this header: the root exists before any frame of
// that file is made and lives until the last holder goes.
static struct CFrameRootHolder {
  CFrameRootHolder() { CFrame::AcquireRoot(); }
  ~CFrameRootHolder() { CFrame::ReleaseRoot(); }
} s_frameRootHolder;

}  // namespace Vorngen
