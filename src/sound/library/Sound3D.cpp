// Sound library 3D: the listener and its commit, coordinate conversion, 3D parameter records,
// software 3D (volume and pan computed here) and the EAX reverb where a driver offers it.
#include <algorithm>
#include <cmath>

#include "sound/library/SoundInternal.h"
#include "sound/library/SoundManager.h"

namespace {

// Keeps the listener, reverb and per-sound 3D settings of the sound manager and hands them to
// DirectSound or to a software path. Listener and reverb setters store values and raise a changed
// flag; CommitListener sends them on. Settings for a source are gathered in a Sound3DParams
// record, which needs Init3DParams first because the other calls check its tag, and take effect
// through one of the Apply3D methods. When the library is opened for software 3D, Software3D works
// out a volume and pan for each instance instead, on every apply and every commit. Vectors pass
// through the chosen coordinate conversion as they are stored.
void FlipY(float* v) { v[1] = -v[1]; }

}  // namespace

namespace soundlib {

// Gives a level from 0 to 100 and a pan from -100 (left) to 100 (right) for ordinary input. With
// the listener at the origin facing (0,0,1), a source at (3,0,4), minimum 1 and maximum 100, the
// distance is 5, the level 1 * 100 / 5 = 20 and the pan 60.
void Software3D(const DS3DLISTENER& listener, const DS3DBUFFER& source, double* level,
                double* pan) {
  const double dx = double(source.vPosition.x) - listener.vPosition.x;
  const double dy = double(source.vPosition.y) - listener.vPosition.y;
  const double dz = double(source.vPosition.z) - listener.vPosition.z;
  double distance = std::sqrt(dx * dx + dy * dy + dz * dz);
  const double fx = listener.vOrientFront.x, fz = listener.vOrientFront.z;
  // The pair (a, b) is the front vector turned a quarter in the horizontal plane; height plays no
  // part in left and right. A front pointing straight up or down has no such direction, so a fixed
  // one is used and length cannot be 0.
  double a = fx, b = -fz;
  if (a == 0 && b == 0) a = 1.0;
  const double length = std::sqrt(a * a + b * b);
  // Positive to the left, which is why the pan below is multiplied by -100. For the front (0,0,1)
  // it is simply -dx.
  const double side = (a * dz + b * dx) / length;
  // A source exactly on the listener would divide by zero below; the tiny distance gives it a
  // centred pan, as side is 0 there.
  if (distance == 0) distance = 0.00005;
  // Cosine of the horizontal direction with its sign turned: above 0 when the source is behind the
  // listener.
  const double behind = -(fx * dx + fz * dz) / (length * distance);
  const double minimum = source.flMinDistance, maximum = source.flMaxDistance;
  double v;
  // Full level inside the minimum, then inversely proportional to the distance, and constant from
  // the maximum on. A maximum of 0 gives silence there instead of a division by zero.
  if (distance < minimum)
    v = 100;
  else if (distance < maximum)
    v = minimum * 100 / distance;
  else
    v = maximum == 0 ? 0 : minimum * 100 / maximum;
  // Sources behind are made slightly quieter, since volume and pan alone cannot tell front from
  // back.
  if (behind > 0) v *= 0.95;
  *level = v;
  *pan = side / distance * -100;
}

}  // namespace soundlib

void CSoundManager::Convert(float* v) const {
  // With no converter set, the vector is left as it is.
  if (m_converter) m_converter(v);
}

int CSoundManager::SetCoordinateSystem(int kind, CoordinateConverter converter) {
  m_coordinateSystem = kind;
  // The caller's converter is used only for the user kind; a null one there means no conversion,
  // as does any other kind apart from the Y flip. Vectors stored earlier are not converted again.
  m_converter = kind == kCoordinatesFlipY ? &FlipY : kind == kCoordinatesUser ? converter : nullptr;
  return 1;
}

// Listener.

#define CHECK_LISTENER()                    \
  if (!CheckOpen() || !Check3D()) return 0; \
  if (!m_listener.listener) return Fail(SM_ERR_NO_LISTENER, 0)

int CSoundManager::InitListener() {
  DS3DLISTENER& p = m_listener.params;
  p = DS3DLISTENER();
  p.vOrientFront = {0, 0, 1};
  p.vOrientTop = {0, 1, 0};
  p.flDistanceFactor = p.flRolloffFactor = p.flDopplerFactor = 1.0f;
  m_listener.reverb = SoundReverb();
  // Both flags are raised so that the next commit sends the defaults even if nobody calls a
  // setter.
  m_listenerChanged = true;
  m_reverbChanged = true;
  return 1;
}

int CSoundManager::SetListenerPosition(float x, float y, float z) {
  float v[3] = {x, y, z};
  return SetListenerPosition(v);
}

int CSoundManager::SetListenerPosition(const float* v) {
  CHECK_LISTENER();
  if (!v) return Fail(SM_ERR_ARGUMENT, 1);
  // Converts a local copy, because the converter works in place and the caller's array must not
  // change.
  float c[3] = {v[0], v[1], v[2]};
  Convert(c);
  m_listener.params.vPosition = {c[0], c[1], c[2]};
  m_listenerChanged = true;
  return 1;
}

int CSoundManager::SetListenerVelocity(float x, float y, float z) {
  float v[3] = {x, y, z};
  return SetListenerVelocity(v);
}

int CSoundManager::SetListenerVelocity(const float* v) {
  CHECK_LISTENER();
  if (!v) return Fail(SM_ERR_ARGUMENT, 1);
  float c[3] = {v[0], v[1], v[2]};
  Convert(c);
  m_listener.params.vVelocity = {c[0], c[1], c[2]};
  m_listenerChanged = true;
  return 1;
}

int CSoundManager::SetListenerOrientation(float fx, float fy, float fz, float tx, float ty,
                                          float tz) {
  float front[3] = {fx, fy, fz}, top[3] = {tx, ty, tz};
  return SetListenerOrientation(front, top);
}

// Front and top are both converted, so they stay in the same coordinate system as the positions.
int CSoundManager::SetListenerOrientation(const float* front, const float* top) {
  CHECK_LISTENER();
  if (!front) return Fail(SM_ERR_ARGUMENT, 1);
  if (!top) return Fail(SM_ERR_ARGUMENT, 2);
  float f[3] = {front[0], front[1], front[2]}, t[3] = {top[0], top[1], top[2]};
  Convert(f);
  Convert(t);
  m_listener.params.vOrientFront = {f[0], f[1], f[2]};
  m_listener.params.vOrientTop = {t[0], t[1], t[2]};
  m_listenerChanged = true;
  return 1;
}

int CSoundManager::SetDistanceFactor(float factor) {
  CHECK_LISTENER();
  // Stored as given; nothing reaches the listener interface before CommitListener.
  m_listener.params.flDistanceFactor = factor;
  m_listenerChanged = true;
  return 1;
}

int CSoundManager::SetRolloffFactor(float factor) {
  CHECK_LISTENER();
  m_listener.params.flRolloffFactor = factor;
  m_listenerChanged = true;
  return 1;
}

int CSoundManager::SetDopplerFactor(float factor) {
  CHECK_LISTENER();
  m_listener.params.flDopplerFactor = factor;
  m_listenerChanged = true;
  return 1;
}

int CSoundManager::CommitListener() {
  CHECK_LISTENER();
  // The software path recomputes on each commit whether or not the listener changed, and neither
  // the listener interface nor the reverb is reached.
  if (m_openFlags & kSoundOpenSoftware3D) return Update3DSoftware();
  if (m_listenerChanged) {
    m_listener.listener->SetAllParameters(&m_listener.params, DS3D_IMMEDIATE);
    m_listenerChanged = false;
  }
  // Reverb is sent only once support has been checked (bit 1 clear) and found (bit 2 set). Until
  // then the changed flag stays up and the settings wait.
  if (!(m_reverbSupport & 1) && (m_reverbSupport & 2) && m_reverbChanged) {
    // The listener's reverb is set through the property set of a 3D buffer, and one buffer is
    // enough for it. With no such instance yet, a later commit tries again.
    SoundInstance* first = FindFirstInstance(kBuffer3D);
    if (first && first->propertySet) {
      HRESULT hr = first->propertySet->Set(DSPROPSETID_EAX_ReverbProperties, 0, nullptr, 0,
                                           &m_listener.reverb, sizeof(SoundReverb));
      // The flag is still set on failure, so the next commit repeats the attempt.
      if (hr != DS_OK) return Fail(SM_ERR_REVERB, hr);
      m_reverbChanged = false;
    }
  }
  return 1;
}

#undef CHECK_LISTENER

// Reverb.

int CSoundManager::SetReverb(const SoundReverb* reverb) {
  // The reverb setters need only an open library, not a listener, so settings can be prepared
  // ahead of the commit.
  if (!CheckOpen()) return 0;
  if (!reverb) return Fail(SM_ERR_ARGUMENT, 1);
  m_listener.reverb = *reverb;
  m_reverbChanged = true;
  return 1;
}

int CSoundManager::SetReverbEnvironment(uint32_t environment) {
  if (!CheckOpen()) return 0;
  m_listener.reverb.environment = environment;
  m_reverbChanged = true;
  return 1;
}

int CSoundManager::SetReverbVolume(float volume) {
  if (!CheckOpen()) return 0;
  m_listener.reverb.volume = volume;
  m_reverbChanged = true;
  return 1;
}

int CSoundManager::SetReverbDecayTime(float seconds) {
  if (!CheckOpen()) return 0;
  m_listener.reverb.decayTime = seconds;
  m_reverbChanged = true;
  return 1;
}

int CSoundManager::SetReverbDamping(float damping) {
  if (!CheckOpen()) return 0;
  m_listener.reverb.damping = damping;
  m_reverbChanged = true;
  return 1;
}

// Bit 1 means support is not yet known, bit 2 stands for the listener's reverb and bit 4 for the
// reverb mix of a buffer. This method only clears bits, so 2 and 4 must have been set beforehand
// to come out as supported.
int CSoundManager::CheckReverbSupport(SoundInstance* instance) {
  m_reverbSupport &= ~1;
  // Without a property set there is nothing to ask, so every bit goes and the answer is a known
  // no.
  if (!instance || !instance->propertySet) {
    m_reverbSupport = 0;
    return 1;
  }
  auto supported = [&](const GUID& set) {
    DWORD support = 0;
    HRESULT hr = instance->propertySet->QuerySupport(set, 0, &support);
    const DWORD both = KSPROPERTY_SUPPORT_GET | KSPROPERTY_SUPPORT_SET;
    // Being able to read or write alone is not enough; both bits must be there.
    return hr == DS_OK && (support & both) == both;
  };
  if (!supported(DSPROPSETID_EAX_ReverbProperties)) m_reverbSupport &= ~2;
  if (!supported(DSPROPSETID_EAXBUFFER_ReverbProperties)) m_reverbSupport &= ~4;
  return 1;
}

// Returns -1 while support is unknown, 0 for none, 1 for the listener's reverb alone and 2 when
// the mix per buffer works too. Bits 2 and 4 together give 2; bit 4 without bit 2 gives 0.
int CSoundManager::GetReverbSupport() const {
  if (m_reverbSupport & 1) return -1;
  if (!(m_reverbSupport & 2)) return 0;
  return (m_reverbSupport & 4) ? 2 : 1;
}

int CSoundManager::SetReverbMixInstance(SoundInstance* instance, uint32_t mix) {
  if (!CheckOpen()) return 0;
  if (!instance || instance->tag != kSoundInstanceTag) return Fail(SM_ERR_ARGUMENT, 1);
  // Missing support returns 0 without recording an error, unlike a bad instance or a failed call.
  if ((m_reverbSupport & 1) || !(m_reverbSupport & 4) || !instance->propertySet) return 0;
  HRESULT hr = instance->propertySet->Set(DSPROPSETID_EAXBUFFER_ReverbProperties, 1, nullptr, 0,
                                          &mix, sizeof mix);
  return hr == DS_OK ? 1 : Fail(SM_ERR_REVERB, hr);
}

int CSoundManager::SetReverbMixSound(SoundData* sound, uint32_t mix) {
  return ForEachInstance(sound, [&](SoundInstance* i) { return SetReverbMixInstance(i, mix); });
}

int CSoundManager::SetReverbMixIndex(int index, uint32_t mix) {
  SoundInstance* instance = IndexTarget(index);
  return instance ? SetReverbMixInstance(instance, mix) : 0;
}

// 3D parameters.

#define CHECK_PARAMS(params)                \
  if (!CheckOpen() || !Check3D()) return 0; \
  if (!(params) || (params)->tag != kSound3DParamsTag) return Fail(SM_ERR_ARGUMENT, 1)

int CSoundManager::Init3DParams(Sound3DParams* params) {
  if (!CheckOpen() || !Check3D()) return 0;
  if (!params) return Fail(SM_ERR_ARGUMENT, 1);
  params->tag = kSound3DParamsTag;
  DS3DBUFFER& p = params->params;
  p = DS3DBUFFER();
  // A full circle inside the cone means the source sounds alike in all directions, so the zero
  // orientation does no harm.
  p.dwInsideConeAngle = p.dwOutsideConeAngle = 360;
  p.vConeOrientation = {0, 0, 0};
  p.lConeOutsideVolume = 0;
  p.flMinDistance = 1.0f;
  // Large enough that the level in practice goes on falling with distance and does not stop at a
  // maximum.
  p.flMaxDistance = 1000000000.0f;
  p.dwMode = DS3DMODE_NORMAL;
  return 1;
}

int CSoundManager::Init3DParamsOriented(Sound3DParams* params) {
  if (!Init3DParams(params)) return 0;
  // With both angles 0 the outside volume applies in every direction until the angles are set. It
  // is 0 from Init3DParams, so nothing is turned down yet.
  params->params.dwInsideConeAngle = params->params.dwOutsideConeAngle = 0;
  params->params.vConeOrientation = {1, 0, 0};
  return 1;
}

// The overload with three floats packs them and calls the pointer one, which does the checks and
// the conversion. As in the listener setters, the conversion works on a copy.
#define PARAMS_VECTOR(Name, member)                                           \
  int CSoundManager::Name(Sound3DParams* params, float x, float y, float z) { \
    float v[3] = {x, y, z};                                                   \
    return Name(params, v);                                                   \
  }                                                                           \
  int CSoundManager::Name(Sound3DParams* params, const float* v) {            \
    CHECK_PARAMS(params);                                                     \
    if (!v) return Fail(SM_ERR_ARGUMENT, 2);                                  \
    float c[3] = {v[0], v[1], v[2]};                                          \
    Convert(c);                                                               \
    params->params.member = {c[0], c[1], c[2]};                               \
    return 1;                                                                 \
  }
PARAMS_VECTOR(Set3DPosition, vPosition)
PARAMS_VECTOR(Set3DVelocity, vVelocity)
PARAMS_VECTOR(Set3DConeOrientation, vConeOrientation)
#undef PARAMS_VECTOR

int CSoundManager::Set3DConeAngles(Sound3DParams* params, uint32_t inside, uint32_t outside) {
  CHECK_PARAMS(params);
  // Changes the record alone; a playing instance keeps its old settings until the record is
  // applied again.
  params->params.dwInsideConeAngle = inside;
  params->params.dwOutsideConeAngle = outside;
  return 1;
}

// Takes the volume in the unit DirectSound uses, hundredths of a decibel, whereas
// Set3DConeOutsideVolume takes a value that PercentToAttenuation converts.
int CSoundManager::Set3DConeOutsideAttenuation(Sound3DParams* params, int hundredths) {
  CHECK_PARAMS(params);
  params->params.lConeOutsideVolume = hundredths;
  return 1;
}

int CSoundManager::Set3DConeOutsideVolume(Sound3DParams* params, int volume) {
  CHECK_PARAMS(params);
  params->params.lConeOutsideVolume = PercentToAttenuation(volume, 0, 100);
  return 1;
}

int CSoundManager::Set3DMinDistance(Sound3DParams* params, float distance) {
  CHECK_PARAMS(params);
  params->params.flMinDistance = distance;
  return 1;
}

int CSoundManager::Set3DMaxDistance(Sound3DParams* params, float distance) {
  CHECK_PARAMS(params);
  params->params.flMaxDistance = distance;
  return 1;
}

int CSoundManager::Set3DMode(Sound3DParams* params, uint32_t mode) {
  CHECK_PARAMS(params);
  params->params.dwMode = mode;
  return 1;
}

#undef CHECK_PARAMS

int CSoundManager::Apply3DInstance(SoundInstance* instance, Sound3DParams* params) {
  if (!CheckOpen() || !Check3D()) return 0;
  if (!instance || instance->tag != kSoundInstanceTag) return Fail(SM_ERR_ARGUMENT, 1);
  if (!params || params->tag != kSound3DParamsTag) return Fail(SM_ERR_ARGUMENT, 2);
  if (m_openFlags & kSoundOpenSoftware3D) {
    // The instance keeps its own copy, because Update3DSoftware needs the source's settings again
    // at each commit, when the caller's record may be gone.
    instance->params3D = *params;
    return Compute3DSoftware(instance);
  }
  if (!instance->buffer3D) return 0;
  instance->buffer3D->SetAllParameters(&params->params, DS3D_IMMEDIATE);
  return 1;
}

// Instances that are not 3D are passed over with 0 and do not reach Apply3DInstance.
int CSoundManager::Apply3DSound(SoundData* sound, Sound3DParams* params) {
  return ForEachInstance(
      sound, [&](SoundInstance* i) { return IsInstance3D(i) ? Apply3DInstance(i, params) : 0; });
}

int CSoundManager::Apply3DIndex(int index, Sound3DParams* params) {
  if (!CheckOpen()) return 0;
  // The range check comes first because GetInstance is called with the index right after it.
  if (index < 0 || index >= GetInstanceCount()) return Fail(SM_ERR_ARGUMENT, 1);
  if (!IsInstance3D(GetInstance(index))) return 0;
  SoundInstance* instance = IndexTarget(index);
  return instance ? Apply3DInstance(instance, params) : 0;
}

int CSoundManager::Apply3DStream(SoundStream* stream, Sound3DParams* params) {
  if (!CheckOpen()) return 0;
  if (!stream || stream->tag != kSoundStreamTag) return Fail(SM_ERR_ARGUMENT, 1);
  // A stream with a ring instance takes the settings on that one; otherwise they go to the
  // instances of its short sound.
  return stream->ring ? Apply3DInstance(stream->ring, params)
                      : Apply3DSound(stream->shortSound.get(), params);
}

int CSoundManager::Compute3DSoftware(SoundInstance* instance) {
  double level = 0, pan = 0;
  soundlib::Software3D(m_listener.params, instance->params3D.params, &level, &pan);
  // Positions or distances that are not numbers give no level or pan: the instance keeps its
  // own. Infinite ones clamp like any other.
  if (std::isnan(level) || std::isnan(pan)) return Fail(SM_ERR_ARGUMENT, 2);
  // The clamp comes before the conversion to int, since converting an infinite or too large double
  // is undefined. The conversion cuts off the fraction: a level of 33.9 becomes 33.
  SetVolumeInstance(instance, int(std::clamp(level, 0.0, 100.0)));
  return SetPanInstance(instance, int(std::clamp(pan, -100.0, 100.0)));
}

int CSoundManager::Update3DSoftware() {
  // Slots can be empty or have no buffer, and instances without the software flag are left alone.
  // The result of each one is ignored, so an instance whose values are not numbers does not stop
  // the rest.
  for (auto& instance : m_instances)
    if (instance && instance->buffer && (instance->flags & kInstanceSoftware3D))
      Compute3DSoftware(instance.get());
  return 1;
}
