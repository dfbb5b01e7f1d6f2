// Our DirectSound's 3D: buffer parameters and the listener with deferred commits, spatialised in
// software (inverse-distance rolloff, minimum and maximum distance, cones, head-relative and
// disabled modes, no Doppler); position notifications; property sets that support nothing.
#include <algorithm>
#include <cmath>

#include "sound/library/DSound.h"

// Turns listener and source parameters into a left and right gain for each 3D buffer. A setter
// checks its arguments, takes the mix lock, then changes either the current parameters or a
// deferred copy. An immediate buffer change leads to Update3D for that buffer, while an immediate
// listener change goes through Recompute3D to the device's buffers; Gains3D does the arithmetic
// for both. CommitDeferredSettings on the listener moves the waiting changes of listener and
// buffers over together. Velocities, the Doppler factor and the distance factor are stored and
// returned but play no part in the gains.
const GUID IID_IDirectSoundBuffer = {
    0x279AFA85, 0x4981, 0x11CE, {0xA5, 0x21, 0x00, 0x20, 0xAF, 0x0B, 0xE5, 0x60}};
const GUID IID_IDirectSound3DBuffer = {
    0x279AFA86, 0x4981, 0x11CE, {0xA5, 0x21, 0x00, 0x20, 0xAF, 0x0B, 0xE5, 0x60}};
const GUID IID_IDirectSound3DListener = {
    0x279AFA84, 0x4981, 0x11CE, {0xA5, 0x21, 0x00, 0x20, 0xAF, 0x0B, 0xE5, 0x60}};
const GUID IID_IDirectSoundNotify = {
    0xB0210783, 0x89CD, 0x11D0, {0xAF, 0x08, 0x00, 0xA0, 0xC9, 0x25, 0xCD, 0x16}};
const GUID IID_IKsPropertySet = {
    0x31EFAC30, 0x515C, 0x11D0, {0xA9, 0xAA, 0x00, 0xAA, 0x00, 0x61, 0xBE, 0x93}};
const GUID DSPROPSETID_EAX_ReverbProperties = {
    0x4A4E6FC1, 0xC341, 0x11D1, {0xB7, 0x3A, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
const GUID DSPROPSETID_EAXBUFFER_ReverbProperties = {
    0x4A4E6FC0, 0xC341, 0x11D1, {0xB7, 0x3A, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};

namespace {

struct Vec {
  double x, y, z;
};
Vec V(const D3DVECTOR& v) { return {v.x, v.y, v.z}; }
Vec Sub(Vec a, Vec b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
double Dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec Cross(Vec a, Vec b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double Length(Vec a) { return std::sqrt(Dot(a, a)); }
// A zero vector stays zero instead of dividing by zero, so an unset orientation gives zero
// components and not NaN.
Vec Unit(Vec a) {
  double n = Length(a);
  return n > 0 ? Vec{a.x / n, a.y / n, a.z / n} : Vec{0, 0, 0};
}

// Gains of a source for the listener: distance attenuation, cone and a pan from the side
// component in the listener's frame (DirectSound's axes: x right, y up, z front).
void Gains3D(const DS3DLISTENER& listener, const DS3DBUFFER& source, bool muteAtMax, float& left,
             float& right) {
  left = right = 1.0f;
  // Disabled 3D leaves with both gains at 1, so the buffer plays as if it had no position.
  if (source.dwMode == DS3DMODE_DISABLE) return;
  Vec rel, toListener;
  if (source.dwMode == DS3DMODE_HEADRELATIVE) {
    // The position is already in the listener's frame here, so the listener's place and
    // orientation are left out; its rolloff factor still counts.
    rel = V(source.vPosition);
    toListener = {-rel.x, -rel.y, -rel.z};
  } else {
    Vec d = Sub(V(source.vPosition), V(listener.vPosition));
    Vec front = Unit(V(listener.vOrientFront));
    Vec top = Unit(V(listener.vOrientTop));
    // The order of the operands fixes the sign of the side: top (0,1,0) cross front (0,0,1) gives
    // (1,0,0), which is right. Swapped, left and right would change places.
    Vec side = Unit(Cross(top, front));
    rel = {Dot(d, side), Dot(d, top), Dot(d, front)};
    // Kept in world axes, as the cone orientation is in this mode. In head-relative mode both are
    // in the listener's frame, so the angle below compares like with like.
    toListener = {-d.x, -d.y, -d.z};
  }
  double distance = Length(rel);
  // The small floor keeps the gain division defined for a minimum of 0, and raising the maximum to
  // at least the minimum keeps the range from turning inside out.
  const double minimum = std::max<double>(source.flMinDistance, 1e-6);
  const double maximum = std::max<double>(source.flMaxDistance, minimum);
  // A source exactly at the maximum is still heard. Beyond it the sound is muted if the buffer
  // asked for that, otherwise it stops fading and keeps the gain of the maximum distance.
  if (distance > maximum) {
    if (muteAtMax) {
      left = right = 0.0f;
      return;
    }
    distance = maximum;
  }
  const double rolloff = std::max<double>(listener.flRolloffFactor, 0.0);
  // Inside the minimum distance the gain is 1. With minimum 2, distance 10 and rolloff 1 it is 2 /
  // (2 + 8) = 0.2; rolloff 0.5 gives 2 / (2 + 4) = 0.33, and rolloff 0 removes the fading.
  double gain = minimum / (minimum + rolloff * (std::max(distance, minimum) - minimum));

  Vec cone = V(source.vConeOrientation);
  // The cone is skipped when it has no direction, when the source sits on the listener so that
  // there is no angle, or when the inside angle covers the full circle.
  if (Length(cone) > 0 && Length(toListener) > 0 && source.dwInsideConeAngle < 360) {
    // Rounding can push the dot product of two unit vectors just past 1, where acos returns NaN;
    // the clamp prevents that.
    double angle =
        std::acos(std::clamp(Dot(Unit(cone), Unit(toListener)), -1.0, 1.0)) * 180.0 / M_PI;
    // The cone angles are full widths while the measured angle is taken from the axis, hence the
    // halves.
    double inside = source.dwInsideConeAngle / 2.0;
    // An outside angle smaller than the inside one counts as equal to it. The interpolation below
    // is then reached only when outside is greater than inside, so its divisor is never 0.
    double outside = std::max<double>(source.dwOutsideConeAngle / 2.0, inside);
    double hundredths = 0;
    if (angle >= outside)
      hundredths = source.lConeOutsideVolume;
    else if (angle > inside)
      hundredths = source.lConeOutsideVolume * (angle - inside) / (outside - inside);
    // The volume is in hundredths of a decibel. With angles 60 and 120, outside volume -1000 and a
    // listener 45 degrees off the axis, it is -1000 * 15 / 30 = -500, a factor of about 0.56.
    gain *= std::pow(10.0, hundredths / 2000.0);
  }

  // Sine of the angle to the side, from -1 at full left to 1 at full right; a source on the
  // listener is centred.
  double x = Length(rel) > 0 ? std::clamp(rel.x / Length(rel), -1.0, 1.0) : 0.0;
  // Only the far side is turned down; the near one keeps the full gain. With x = 0.5 the left gets
  // half of the gain and the right all of it.
  left = float(gain * std::min(1.0, 1.0 - x));
  right = float(gain * std::min(1.0, 1.0 + x));
}

// A deferred change waits in the deferred copy for the commit; an immediate one applies at once
// and to the deferred copy too, so a later commit keeps it. True when it applied.
template <class Params, class Change>
bool Deferrable(DWORD apply, Params& current, Params& deferred, bool& hasDeferred, Change change) {
  if (apply == DS3D_DEFERRED) {
    // The first deferred change starts from the current values, since a commit copies the whole
    // structure and would otherwise overwrite the fields nobody changed. Later ones build on the
    // same copy.
    if (!hasDeferred) deferred = current;
    change(deferred);
    hasDeferred = true;
    return false;
  }
  change(current);
  // The change can run twice, once on each copy, so it must do no more than assign fixed values.
  if (hasDeferred) change(deferred);
  return true;
}

// Refuses NaN and infinity, which would otherwise spread through the distance and the gains.
bool ValidVector(float x, float y, float z) {
  return std::isfinite(x) && std::isfinite(y) && std::isfinite(z);
}

}  // namespace

// Expects the caller to hold the mix lock, as Change3D, ChangeListener and the commit do. Taking
// it here would deadlock, because std::mutex is not recursive. Without a 3D interface the stored
// gains stay as they are.
void IDirectSoundBuffer::Update3D() {
  if (!m_3d) return;
  DS3DLISTENER listener;
  if (m_device.m_primary && m_device.m_primary->m_listener)
    listener = m_device.m_primary->m_listener->m_current;
  Gains3D(listener, m_3d->m_current, (m_flags & DSBCAPS_MUTE3DATMAXDISTANCE) != 0, m_3dLeft,
          m_3dRight);
}

void IDirectSound::Recompute3D() {
  for (IDirectSoundBuffer* buffer : m_buffers) buffer->Update3D();
}

// 3D buffer.

template <class Change>
HRESULT IDirectSound3DBuffer::Change3D(DWORD apply, Change change) {
  // Checked before the lock and the change, so a bad apply value alters nothing.
  if (apply != DS3D_IMMEDIATE && apply != DS3D_DEFERRED) return DSERR_INVALIDPARAM;
  std::lock_guard<std::mutex> lock(m_buffer.MixLock());
  // A deferred change leaves the gains alone until the commit recomputes them.
  if (Deferrable(apply, m_current, m_deferred, m_hasDeferred, change)) m_buffer.Update3D();
  return DS_OK;
}

HRESULT IDirectSound3DBuffer::GetAllParameters(DS3DBUFFER* params) {
  // The caller must fill in dwSize before the call, even though the structure is only written to.
  if (!params || params->dwSize != kDS3DBufferSize) return DSERR_INVALIDPARAM;
  std::lock_guard<std::mutex> lock(m_buffer.MixLock());
  *params = m_current;
  return DS_OK;
}

// The getters read the current values, so a deferred change is not visible through them until it
// is committed.
#define DS3D_GETTER(Name, Type, expression)               \
  HRESULT IDirectSound3DBuffer::Name(Type* out) {         \
    if (!out) return DSERR_INVALIDPARAM;                  \
    std::lock_guard<std::mutex> lock(m_buffer.MixLock()); \
    *out = m_current.expression;                          \
    return DS_OK;                                         \
  }
DS3D_GETTER(GetConeOrientation, D3DVECTOR, vConeOrientation)
DS3D_GETTER(GetConeOutsideVolume, LONG, lConeOutsideVolume)
DS3D_GETTER(GetMaxDistance, float, flMaxDistance)
DS3D_GETTER(GetMinDistance, float, flMinDistance)
DS3D_GETTER(GetMode, DWORD, dwMode)
DS3D_GETTER(GetPosition, D3DVECTOR, vPosition)
DS3D_GETTER(GetVelocity, D3DVECTOR, vVelocity)
#undef DS3D_GETTER

HRESULT IDirectSound3DBuffer::GetConeAngles(DWORD* inside, DWORD* outside) {
  // Either pointer may be null when the caller wants just one angle, but not both.
  if (!inside && !outside) return DSERR_INVALIDPARAM;
  std::lock_guard<std::mutex> lock(m_buffer.MixLock());
  if (inside) *inside = m_current.dwInsideConeAngle;
  if (outside) *outside = m_current.dwOutsideConeAngle;
  return DS_OK;
}

HRESULT IDirectSound3DBuffer::SetAllParameters(const DS3DBUFFER* params, DWORD apply) {
  // The negated comparisons on the distances refuse NaN as well as zero and negative values, since
  // any comparison with NaN is false.
  if (!params || params->dwSize != kDS3DBufferSize || params->dwMode > DS3DMODE_DISABLE ||
      params->dwInsideConeAngle > 360 || params->dwOutsideConeAngle > 360 ||
      params->lConeOutsideVolume < DSBVOLUME_MIN || params->lConeOutsideVolume > DSBVOLUME_MAX ||
      !(params->flMinDistance > 0) || !(params->flMaxDistance > 0))
    return DSERR_INVALIDPARAM;
  const DS3DBUFFER copy = *params;
  return Change3D(apply, [&](DS3DBUFFER& p) { p = copy; });
}

// An outside angle below the inside one is accepted here; Gains3D evens it out.
HRESULT IDirectSound3DBuffer::SetConeAngles(DWORD inside, DWORD outside, DWORD apply) {
  if (inside > 360 || outside > 360) return DSERR_INVALIDPARAM;
  return Change3D(apply, [&](DS3DBUFFER& p) {
    p.dwInsideConeAngle = inside;
    p.dwOutsideConeAngle = outside;
  });
}

HRESULT IDirectSound3DBuffer::SetConeOrientation(float x, float y, float z, DWORD apply) {
  if (!ValidVector(x, y, z)) return DSERR_INVALIDPARAM;
  return Change3D(apply, [&](DS3DBUFFER& p) { p.vConeOrientation = {x, y, z}; });
}

HRESULT IDirectSound3DBuffer::SetConeOutsideVolume(LONG volume, DWORD apply) {
  if (volume < DSBVOLUME_MIN || volume > DSBVOLUME_MAX) return DSERR_INVALIDPARAM;
  return Change3D(apply, [&](DS3DBUFFER& p) { p.lConeOutsideVolume = volume; });
}

// The value is not compared with the minimum distance, so the two can be set in either order;
// Gains3D raises a maximum that is too small.
HRESULT IDirectSound3DBuffer::SetMaxDistance(float distance, DWORD apply) {
  if (!(distance > 0)) return DSERR_INVALIDPARAM;
  return Change3D(apply, [&](DS3DBUFFER& p) { p.flMaxDistance = distance; });
}

HRESULT IDirectSound3DBuffer::SetMinDistance(float distance, DWORD apply) {
  if (!(distance > 0)) return DSERR_INVALIDPARAM;
  return Change3D(apply, [&](DS3DBUFFER& p) { p.flMinDistance = distance; });
}

HRESULT IDirectSound3DBuffer::SetMode(DWORD mode, DWORD apply) {
  if (mode > DS3DMODE_DISABLE) return DSERR_INVALIDPARAM;
  return Change3D(apply, [&](DS3DBUFFER& p) { p.dwMode = mode; });
}

HRESULT IDirectSound3DBuffer::SetPosition(float x, float y, float z, DWORD apply) {
  if (!ValidVector(x, y, z)) return DSERR_INVALIDPARAM;
  return Change3D(apply, [&](DS3DBUFFER& p) { p.vPosition = {x, y, z}; });
}

HRESULT IDirectSound3DBuffer::SetVelocity(float x, float y, float z, DWORD apply) {
  if (!ValidVector(x, y, z)) return DSERR_INVALIDPARAM;
  return Change3D(apply, [&](DS3DBUFFER& p) { p.vVelocity = {x, y, z}; });
}

// Listener.

template <class Change>
HRESULT IDirectSound3DListener::ChangeListener(DWORD apply, Change change) {
  if (apply != DS3D_IMMEDIATE && apply != DS3D_DEFERRED) return DSERR_INVALIDPARAM;
  std::lock_guard<std::mutex> lock(m_buffer.MixLock());
  // Every buffer's gains depend on the listener, so an immediate change recomputes them all.
  if (Deferrable(apply, m_current, m_deferred, m_hasDeferred, change))
    m_buffer.m_device.Recompute3D();
  return DS_OK;
}

// Listener and buffers change over under one hold of the lock, so a scene moved with deferred
// calls takes effect as a whole. Each cleared flag makes the next deferred change start afresh
// from the current values.
HRESULT IDirectSound3DListener::CommitDeferredSettings() {
  std::lock_guard<std::mutex> lock(m_buffer.MixLock());
  if (m_hasDeferred) m_current = m_deferred;
  m_hasDeferred = false;
  for (IDirectSoundBuffer* buffer : m_buffer.m_device.m_buffers) {
    if (buffer->m_3d && buffer->m_3d->m_hasDeferred) {
      buffer->m_3d->m_current = buffer->m_3d->m_deferred;
      buffer->m_3d->m_hasDeferred = false;
    }
  }
  // Done once after all the copies, because each buffer's gains need both its own new values and
  // the listener's.
  m_buffer.m_device.Recompute3D();
  return DS_OK;
}

HRESULT IDirectSound3DListener::GetAllParameters(DS3DLISTENER* params) {
  if (!params || params->dwSize != kDS3DListenerSize) return DSERR_INVALIDPARAM;
  std::lock_guard<std::mutex> lock(m_buffer.MixLock());
  *params = m_current;
  return DS_OK;
}

#define DS3D_LISTENER_GETTER(Name, Type, expression)      \
  HRESULT IDirectSound3DListener::Name(Type* out) {       \
    if (!out) return DSERR_INVALIDPARAM;                  \
    std::lock_guard<std::mutex> lock(m_buffer.MixLock()); \
    *out = m_current.expression;                          \
    return DS_OK;                                         \
  }
DS3D_LISTENER_GETTER(GetDistanceFactor, float, flDistanceFactor)
DS3D_LISTENER_GETTER(GetDopplerFactor, float, flDopplerFactor)
DS3D_LISTENER_GETTER(GetPosition, D3DVECTOR, vPosition)
DS3D_LISTENER_GETTER(GetRolloffFactor, float, flRolloffFactor)
DS3D_LISTENER_GETTER(GetVelocity, D3DVECTOR, vVelocity)
#undef DS3D_LISTENER_GETTER

HRESULT IDirectSound3DListener::GetOrientation(D3DVECTOR* front, D3DVECTOR* top) {
  // Both pointers are required here, unlike in GetConeAngles.
  if (!front || !top) return DSERR_INVALIDPARAM;
  std::lock_guard<std::mutex> lock(m_buffer.MixLock());
  *front = m_current.vOrientFront;
  *top = m_current.vOrientTop;
  return DS_OK;
}

HRESULT IDirectSound3DListener::SetAllParameters(const DS3DLISTENER* params, DWORD apply) {
  if (!params || params->dwSize != kDS3DListenerSize || !(params->flDistanceFactor > 0) ||
      params->flRolloffFactor < 0 || params->flRolloffFactor > 10 || params->flDopplerFactor < 0 ||
      params->flDopplerFactor > 10)
    return DSERR_INVALIDPARAM;
  const DS3DLISTENER copy = *params;
  return ChangeListener(apply, [&](DS3DLISTENER& p) { p = copy; });
}

HRESULT IDirectSound3DListener::SetDistanceFactor(float factor, DWORD apply) {
  if (!(factor > 0)) return DSERR_INVALIDPARAM;
  return ChangeListener(apply, [&](DS3DLISTENER& p) { p.flDistanceFactor = factor; });
}

HRESULT IDirectSound3DListener::SetDopplerFactor(float factor, DWORD apply) {
  // Written as a negated range so that NaN is refused too; 0 and 10 themselves are allowed.
  if (!(factor >= 0 && factor <= 10)) return DSERR_INVALIDPARAM;
  return ChangeListener(apply, [&](DS3DLISTENER& p) { p.flDopplerFactor = factor; });
}

HRESULT IDirectSound3DListener::SetRolloffFactor(float factor, DWORD apply) {
  if (!(factor >= 0 && factor <= 10)) return DSERR_INVALIDPARAM;
  return ChangeListener(apply, [&](DS3DLISTENER& p) { p.flRolloffFactor = factor; });
}

HRESULT IDirectSound3DListener::SetOrientation(float fx, float fy, float fz, float tx, float ty,
                                               float tz, DWORD apply) {
  if (!ValidVector(fx, fy, fz) || !ValidVector(tx, ty, tz)) return DSERR_INVALIDPARAM;
  // Front and top go into one change, so no gain is computed from a new front with an old top.
  return ChangeListener(apply, [&](DS3DLISTENER& p) {
    p.vOrientFront = {fx, fy, fz};
    p.vOrientTop = {tx, ty, tz};
  });
}

HRESULT IDirectSound3DListener::SetPosition(float x, float y, float z, DWORD apply) {
  if (!ValidVector(x, y, z)) return DSERR_INVALIDPARAM;
  return ChangeListener(apply, [&](DS3DLISTENER& p) { p.vPosition = {x, y, z}; });
}

HRESULT IDirectSound3DListener::SetVelocity(float x, float y, float z, DWORD apply) {
  if (!ValidVector(x, y, z)) return DSERR_INVALIDPARAM;
  return ChangeListener(apply, [&](DS3DLISTENER& p) { p.vVelocity = {x, y, z}; });
}

// Notifications and property sets.

HRESULT IDirectSoundNotify::SetNotificationPositions(DWORD count,
                                                     const DSBPOSITIONNOTIFY* positions) {
  if (count > 0 && !positions) return DSERR_INVALIDPARAM;
  // All offsets are checked before anything is stored, so one bad entry leaves the earlier list
  // whole. An offset must lie inside the buffer or be the special stop value.
  for (DWORD i = 0; i < count; ++i)
    if (positions[i].dwOffset != DSBPN_OFFSETSTOP && positions[i].dwOffset >= m_buffer.m_bytes)
      return DSERR_INVALIDPARAM;
  std::lock_guard<std::mutex> lock(m_buffer.MixLock());
  // Tested under the lock, so that playback state and list are looked at together; positions can
  // be set only while the buffer is stopped.
  if (m_buffer.m_playing) return DSERR_INVALIDCALL;
  // Replaces the whole list; a count of 0 empties it, and the pointer may then be null.
  m_buffer.m_notify.assign(positions, positions + count);
  return DS_OK;
}

HRESULT IKsPropertySet::Get(const GUID&, DWORD, void*, DWORD, void*, DWORD, DWORD* returned) {
  if (returned) *returned = 0;
  return DSERR_UNSUPPORTED;
}

// Clears the support bits besides failing, so a caller that looks at either one, as
// CheckReverbSupport does with both, finds no support.
HRESULT IKsPropertySet::QuerySupport(const GUID&, DWORD, DWORD* support) {
  if (support) *support = 0;
  return DSERR_UNSUPPORTED;
}

HRESULT IKsPropertySet::Set(const GUID&, DWORD, void*, DWORD, void*, DWORD) {
  return DSERR_UNSUPPORTED;
}
