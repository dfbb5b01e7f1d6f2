// Frame hierarchy: linking, lazy world values, placement queries relative to any frame.
#include "render3d/Frame.h"

#include <vector>

#include "platform/DebugLog.h"

namespace Vorngen {

// Keeps a tree of frames under one counted root, where each frame stores its placement relative to
// its parent and a cached copy of its world placement. Edits write the local values and then clear
// the valid flag of the frame and its subtree; queries call UpdateWorld, which recomputes only the
// stale part of the path from the root. Both directions rely on one invariant: no valid frame
// hangs below a stale one. Queries and edits take a reference frame r, with shortcuts for the
// parent, the root and often the frame itself, and otherwise convert through world space.
CFrame* CFrame::s_root = nullptr;
int CFrame::s_rootUsers = 0;

float ScaleProduct(float p, float q) { return NonZeroScale(p * q); }
float ScaleQuotient(float p, float q) { return NonZeroScale((1.0f / p) * q); }

// The count is raised after the test, so the first user creates the root and later ones share it.
void CFrame::AcquireRoot() {
  if (s_rootUsers++ == 0) s_root = new CFrame(RootTag{});
}

void CFrame::ReleaseRoot() {
  if (--s_rootUsers == 0) {
    delete s_root;
    s_root = nullptr;
  }
}

// The root starts valid and Invalidate passes it over, which gives the upward walk in UpdateWorld
// a place to stop.
CFrame::CFrame(RootTag) : m_valid(true) {}

// LinkUnder dereferences the parent at once, so the root must have been acquired before a frame is
// constructed.
CFrame::CFrame() { LinkUnder(s_root); }

CFrame::CFrame(CFrame* parent, const C3DVector& position, const CQuaternion& rotation, float scale)
    : m_localRotation(rotation), m_localPosition(position), m_localScale(scale) {
  LinkUnder(parent ? parent : s_root);
}

// Linking first gives the assignment a real parent to unlink from or fall back on. Children of the
// source are not copied.
CFrame::CFrame(const CFrame& other) {
  LinkUnder(s_root);
  *this = other;
}

CFrame& CFrame::operator=(const CFrame& other) {
  if (IsRoot() || &other == this) return *this;
  CFrame* newParent = other.IsRoot() ? s_root : other.m_parent;
  // Hanging this frame under itself or its own subtree would close a loop and cut the branch off
  // from the root. In that case only the local values are copied.
  if (newParent != s_root && (newParent == this || HasDescendant(newParent, false))) {
    LogMessage("CFrame::operator= : le parent copié est un descendant du cadre, lien conservé\n");
    newParent = m_parent;
  }
  Unlink();
  if (other.IsRoot()) {
    m_localRotation = CQuaternion();
    m_localPosition = C3DVector();
    m_localScale = 1.0f;
  } else {
    m_localRotation = other.m_localRotation;
    m_localPosition = other.m_localPosition;
    m_localScale = other.m_localScale;
  }
  // The frame goes back in at the head of the child list, so its sibling order can change even
  // when the parent stays the same. Its own children stay attached, hence the invalidation.
  LinkUnder(newParent);
  Invalidate();
  return *this;
}

CFrame::~CFrame() {
  if (!m_parent) return;
  // Children pass to the grandparent with their world placement kept. The next link is read first
  // because SetParent overwrites it.
  CFrame* child = m_firstChild;
  while (child) {
    CFrame* next = child->m_nextSibling;
    child->SetParent(m_parent, true);
    child = next;
  }
  Unlink();
}

void CFrame::LinkUnder(CFrame* parent) {
  m_parent = parent;
  m_prevSibling = nullptr;
  m_nextSibling = parent->m_firstChild;
  if (m_nextSibling) m_nextSibling->m_prevSibling = this;
  parent->m_firstChild = this;
}

// Closes the gap in the sibling list but leaves m_parent as it was, so callers follow up with
// LinkUnder unless the frame is being destroyed. The first-child test leaves the list alone if
// this frame is not its head.
void CFrame::Unlink() {
  if (m_parent) {
    if (m_prevSibling)
      m_prevSibling->m_nextSibling = m_nextSibling;
    else if (m_parent->m_firstChild == this)
      m_parent->m_firstChild = m_nextSibling;
    if (m_nextSibling) m_nextSibling->m_prevSibling = m_prevSibling;
  }
  m_prevSibling = m_nextSibling = nullptr;
}

// Depth first through the links, so any depth works. Below an invalid frame every frame is
// invalid already: its subtree is passed over.
void CFrame::InvalidateList(CFrame* first) {
  if (!first) return;
  // The walk covers first, its later siblings and their subtrees, and ends when the climb reaches
  // their common parent. For children A (stale) and B (valid, with child C), A is skipped, B and C
  // are cleared, and the climb from C through B ends at the parent.
  const CFrame* const top = first->m_parent;
  CFrame* f = first;
  for (;;) {
    if (f->m_valid) {
      f->m_valid = false;
      if (f->m_firstChild) {
        f = f->m_firstChild;
        continue;
      }
    }
    while (!f->m_nextSibling) {
      f = f->m_parent;
      if (f == top) return;
    }
    f = f->m_nextSibling;
  }
}

void CFrame::Invalidate() {
  // A stale frame has a stale subtree already, so repeated edits between two queries cost nothing
  // here.
  if (!m_valid || IsRoot()) return;
  InvalidateList(m_firstChild);
  m_valid = false;
}

// Walks up from node, so the cost is node's depth whatever the size of this frame's subtree.
bool CFrame::HasDescendant(const CFrame* node, bool includeSiblings) const {
  if (!node || node == this) return false;
  for (const CFrame* f = node; f->m_parent; f = f->m_parent) {
    if (f->m_parent == this) return true;
    // At this point f is a sibling of this frame. It counts only if it comes later in the list,
    // which matches the range InvalidateList covers when started from this frame.
    if (includeSiblings && f->m_parent == m_parent) {
      for (const CFrame* later = m_nextSibling; later; later = later->m_nextSibling)
        if (later == f) return true;
      return false;
    }
  }
  return false;
}

bool CFrame::SetParent(CFrame* newParent, bool keepWorld) {
  if (IsRoot() || !newParent || newParent == this || newParent == m_parent) return false;
  if (HasDescendant(newParent, false)) {
    LogMessage("CFrame::SetParent : le nouveau parent est un descendant du cadre, refusé\n");
    return false;
  }
  // Must run before the relinking, since it reads the old parent through m_parent.
  if (keepWorld) KeepWorldPlacement(newParent);
  Unlink();
  LinkUnder(newParent);
  Invalidate();
  return true;
}

// Only rewrites the local values; SetParent relinks and invalidates afterwards. With no rotation,
// an old parent at x = 10 with scale 2 puts local x = 1 at world 12. Under a new parent at x = 2
// with scale 5 the local x becomes (12 - 2) / 5 = 2, and a local scale of 1 becomes 2 / 5 = 0.4.
void CFrame::KeepWorldPlacement(CFrame* newParent) {
  m_parent->UpdateWorld();
  newParent->UpdateWorld();
  const CFrame& p = *m_parent;
  const CFrame& n = *newParent;
  const C3DVector world =
      p.m_worldPosition + RotateByQuaternion(p.m_worldRotation, m_localPosition * p.m_worldScale);
  m_localScale = NonZeroScale((p.m_worldScale * m_localScale) / n.m_worldScale);
  m_localPosition = RotateByInverseQuaternion(n.m_worldRotation, world - n.m_worldPosition) *
                    (1.0f / n.m_worldScale);
  m_localRotation = n.m_worldRotation.InverseTimes(p.m_worldRotation * m_localRotation);
}

// Each child is inserted at the head of the new list, so A, B, C arrive as C, B, A. A child that
// has newParent in its own subtree is refused and stays.
void CFrame::MoveChildrenTo(CFrame* newParent) {
  CFrame* child = m_firstChild;
  while (child) {
    CFrame* next = child->m_nextSibling;
    child->SetParent(newParent, true);
    child = next;
  }
}

void CFrame::MakeTopLevel(bool keepWorld) {
  if (IsRoot() || m_parent == s_root) return;
  // The children go to the old parent first, so the frame moves up alone. They keep their world
  // placement whatever keepWorld says.
  MoveChildrenTo(m_parent);
  SetParent(s_root, keepWorld);
}

void CFrame::UpdateWorld() {
  if (m_valid) return;
  if (m_parent->m_valid) {
    ComputeWorld();
    return;
  }
  // The stale frames above this one (the root is always valid) are brought up to date from the
  // top down, through a list rather than recursion so that any depth works.
  thread_local std::vector<CFrame*> chain;
  chain.clear();
  // Collects from this frame up to the nearest valid ancestor; the reverse pass then finds each
  // parent already computed.
  for (CFrame* f = this; !f->m_valid; f = f->m_parent) chain.push_back(f);
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) (*it)->ComputeWorld();
}

void CFrame::ComputeWorld() {
  // Directly under the root the local values are the world values, so nothing is multiplied.
  if (m_parent == s_root) {
    m_worldRotation = m_localRotation;
    m_worldPosition = m_localPosition;
    m_worldScale = m_localScale;
  } else {
    const CFrame& p = *m_parent;
    m_worldRotation = p.m_worldRotation * m_localRotation;
    m_worldPosition =
        p.m_worldPosition + RotateByQuaternion(p.m_worldRotation, m_localPosition * p.m_worldScale);
    m_worldScale = NonZeroScale(m_localScale * p.m_worldScale);
  }
  m_valid = true;
}

C3DVector CFrame::WorldOf(CFrame* f, const C3DVector& p) {
  f->UpdateWorld();
  return f->m_worldPosition + RotateByQuaternion(f->m_worldRotation, p * f->m_worldScale);
}

C3DVector CFrame::LocalOf(CFrame* f, const C3DVector& w) {
  f->UpdateWorld();
  return RotateByInverseQuaternion(f->m_worldRotation, w - f->m_worldPosition) *
         (1.0f / f->m_worldScale);
}

C3DVector CFrame::LocalToWorld(const C3DVector& p) { return WorldOf(this, p); }
C3DVector CFrame::WorldToLocal(const C3DVector& w) { return LocalOf(this, w); }

// --- position ---

C3DVector CFrame::GetPosition(CFrame* r) {
  if (IsRoot()) return r == s_root ? m_localPosition : LocalOf(r, m_localPosition);
  if (r == this) return C3DVector();
  if (r == m_parent) return m_localPosition;
  UpdateWorld();
  if (r == s_root) return m_worldPosition;
  return LocalOf(r, WorldOf(m_parent, m_localPosition));
}

// With r equal to this frame, v is read in its placement before the change, so a zero vector
// leaves it where it is.
void CFrame::SetPosition(CFrame* r, const C3DVector& v) {
  if (IsRoot()) return;
  if (r == m_parent)
    m_localPosition = v;
  else if (r == s_root)
    m_localPosition = LocalOf(m_parent, v);
  else
    m_localPosition = LocalOf(m_parent, WorldOf(r, v));
  Invalidate();
}

void CFrame::Move(CFrame* r, const C3DVector& d) {
  if (IsRoot()) return;
  if (r == m_parent) {
    m_localPosition += d;
    Invalidate();
    return;
  }
  if (r == this) {
    UpdateWorld();
    // Subtracting the origin leaves d scaled and turned by this frame alone: with scale 3 and no
    // rotation, a step of 1 moves it 3 world units. The second call cannot come back to this
    // branch, as the root was ruled out above.
    const C3DVector displacement = WorldOf(this, d) - m_worldPosition;
    Move(s_root, displacement);
    return;
  }
  const C3DVector p = LocalOf(r, WorldOf(m_parent, m_localPosition));
  m_localPosition = LocalOf(m_parent, WorldOf(r, p + d));
  Invalidate();
}

// --- orientation ---

CQuaternion CFrame::GetOrientation(CFrame* r) {
  if (IsRoot()) {
    if (r == s_root) return m_localRotation;
    r->UpdateWorld();
    return r->m_worldRotation.InverseTimes(m_localRotation);
  }
  if (r == this) return CQuaternion();
  if (r == m_parent) return m_localRotation;
  UpdateWorld();
  if (r == s_root) return m_worldRotation;
  r->UpdateWorld();
  return r->m_worldRotation.InverseTimes(m_parent->m_worldRotation * m_localRotation);
}

void CFrame::SetOrientation(CFrame* r, const CQuaternion& q) {
  if (IsRoot()) return;
  if (r == m_parent) {
    m_localRotation = q;
  } else if (r == s_root) {
    m_parent->UpdateWorld();
    m_localRotation = m_parent->m_worldRotation.InverseTimes(q);
  } else {
    m_parent->UpdateWorld();
    r->UpdateWorld();
    m_localRotation = m_parent->m_worldRotation.InverseTimes(r->m_worldRotation * q);
  }
  Invalidate();
}

// Changes the orientation only; the position stays put even when r is a distant frame. Parent axes
// multiply on the left, the frame's own axes on the right.
void CFrame::Rotate(CFrame* r, const CQuaternion& q) {
  if (IsRoot()) return;
  if (r == m_parent) {
    m_localRotation = q * m_localRotation;
  } else if (r == this) {
    m_localRotation = m_localRotation * q;
  } else {
    m_parent->UpdateWorld();
    r->UpdateWorld();
    const CQuaternion& pw = m_parent->m_worldRotation;
    const CQuaternion& rw = r->m_worldRotation;
    const CQuaternion world = pw * m_localRotation;
    // Expresses the world rotation in r's axes, applies q there and returns to world space.
    const CQuaternion turned = rw * (q * rw.InverseTimes(world));
    m_localRotation = pw.InverseTimes(turned);
  }
  Invalidate();
}

// --- scale ---

float CFrame::GetScale(CFrame* r) {
  if (IsRoot()) {
    if (r == s_root) return m_localScale;
    r->UpdateWorld();
    return NonZeroScale(m_localScale / r->m_worldScale);
  }
  if (r == this) return 1.0f;
  if (r == m_parent) return m_localScale;
  UpdateWorld();
  if (r == s_root) return m_worldScale;
  r->UpdateWorld();
  return NonZeroScale(NonZeroScale(m_parent->m_worldScale * m_localScale) / r->m_worldScale);
}

void CFrame::SetScale(CFrame* r, float s) {
  if (IsRoot()) return;
  if (r == m_parent) {
    m_localScale = s;
  } else if (r == s_root) {
    m_parent->UpdateWorld();
    m_localScale = NonZeroScale(s / m_parent->m_worldScale);
  } else {
    m_parent->UpdateWorld();
    r->UpdateWorld();
    m_localScale = NonZeroScale(NonZeroScale(r->m_worldScale * s) / m_parent->m_worldScale);
  }
  Invalidate();
}

void CFrame::Scale(CFrame* r, float s) {
  if (IsRoot()) return;
  // A frame measured against itself has scale 1 by definition, so there is nothing to change.
  if (r == this) return;
  if (r == m_parent) {
    m_localScale = NonZeroScale(m_localScale * s);
  } else {
    m_parent->UpdateWorld();
    r->UpdateWorld();
    const float pw = m_parent->m_worldScale, rw = r->m_worldScale;
    // Goes through r's units and back. With pw = 2, local scale 3 and rw = 4, current is 1.5; for
    // s = 2 world becomes 4 * 3 = 12 and the local scale 6. A step that yields 0 or not a number
    // continues with 1, which keeps the later divisions defined.
    const float current = NonZeroScale(NonZeroScale(pw * m_localScale) / rw);
    const float world = NonZeroScale(rw * NonZeroScale(s * current));
    m_localScale = NonZeroScale(world / pw);
  }
  Invalidate();
}

// --- transforms between frames ---

C3DTransform C3DTransform::FromFrames(CFrame& a, CFrame& b, int kind) {
  // The result takes points of b into a. An unknown kind returns the default transform, and
  // kRotationOnly leaves before translation and scale are set.
  C3DTransform t;
  if (kind != kRotationOnly && kind != kFull) return t;
  a.UpdateWorld();
  b.UpdateWorld();
  t.rotation.FromQuaternion(a.WorldRotation().InverseTimes(b.WorldRotation()));
  if (kind == kRotationOnly) return t;
  const float as = a.WorldScale(), bs = b.WorldScale();
  t.translation = RotateByInverseQuaternion(
      a.WorldRotation(), DivideVector3(as, b.WorldPosition() - a.WorldPosition()));
  // The scale ratio is folded into the matrix, so applying it turns and scales at once: as = 2 and
  // bs = 6 multiply the entries by 3.
  const float k = bs / as;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) t.rotation.At(i, j) *= k;
  t.scale = NonZeroScale(NonZeroScale(bs) / as);
  return t;
}

}  // namespace Vorngen
