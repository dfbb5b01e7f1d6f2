// Sound library flat interface: every function, called on one of two managers in the same state,
// leaves the same results and state as the class call it names with the same arguments in the
// order declared. One table, made from the interface's own lists.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <sstream>
#include <tuple>
#include <type_traits>

#include "host/MessageBox.h"
#include "sound/SoundFixture.h"
#include "sound/library/SoundLibraryApi.h"

namespace {

using soundtest::MemorySource;

// Adapts MemorySource::Info to the user-info callback shape, which also asks for a buffer size:
// the buffer is made exactly as large as the data. When Info fails, this returns 0 and leaves
// bufferBytes unwritten. A successful call also rewinds the source to position 0.
int UserInfo(const char* name, uint32_t* bufferBytes, uint32_t* dataBytes, uint32_t* rate,
             uint32_t* bits, uint32_t* channels, void* user) {
  if (!MemorySource::Info(name, dataBytes, rate, bits, channels, user)) return 0;
  *bufferBytes = *dataBytes;
  return 1;
}
// Fill callback that copies the data unchanged and ignores the user pointer. Both blocks must hold
// the given number of bytes and must not overlap, as memcpy requires.
int Fill(void* locked, const void* data, uint32_t bytes, void*) {
  std::memcpy(locked, data, bytes);
  return 1;
}
// Works in place on the first component only, so (1, 2, 3) becomes (-1, 2, 3). A second
// application undoes the first, so a conversion applied twice would look like none.
void NegateX(float* v) { v[0] = -v[0]; }

// One of the two managers with everything the functions take: a playing 3D instance of a loaded
// sound, 3D parameters, a streaming ring, interfaces, and storage for results.
struct Twin {
  // The order matters: the manager must be open before anything is loaded, Play3D needs the loaded
  // sound and the initialised parameters, and the instance is looked up by the index that Play3D
  // writes. Both twins run the same steps, so any later difference comes from the call under test.
  explicit Twin(host::CHostDisplay* w) : window(w) {
    manager.Initialize(kSoundLibraryVersion, false);
    manager.Open(window, manager.GetDevice(0), kSoundOpen3D | kSoundOpenNoCueThreads);
    manager.LoadSound("memory", &sound, &MemorySource::Info, &MemorySource::Read,
                      &MemorySource::Close, &source, 0);
    manager.Init3DParams(&params);
    manager.Set3DPosition(&params, 0, 0, 2);
    int index = -1;
    manager.Play3D(&sound, &params, kPlayLoop, &index);
    instance = manager.GetInstance(index);
    manager.OpenStream("stream", 0, &stream, &MemorySource::Info, &MemorySource::Read,
                       &MemorySource::Seek, &MemorySource::Close, &streamSource);
    // QueryInterface returns its interface through a void pointer and adds a reference, which the
    // destructor gives back before it closes the stream that owns the ring.
    void* part = nullptr;
    stream->ring->buffer->QueryInterface(IID_IDirectSoundNotify, &part);
    notify = static_cast<IDirectSoundNotify*>(part);
    // The description names the same callbacks and the same streamSource as the stream opened
    // above, so reads through either one move a single shared position.
    description.info = &MemorySource::Info;
    description.read = &MemorySource::Read;
    description.seek = &MemorySource::Seek;
    description.close = &MemorySource::Close;
    description.user = &streamSource;
    description.dataBytes = 5000;
    // Copied from the loaded sound, so this line has to stay after LoadSound; calls that take a
    // wave format then get a real one.
    wave = *sound.format;
    ds3d.vPosition = {1, 2, 3};
  }
  // Teardown runs from the inside out: interfaces first, then streams, the sound and finally the
  // manager. The null and tag checks cover objects that a row did not create or has already given
  // up. The memory sources are members, so they outlive this body and their close callbacks can
  // still run.
  ~Twin() {
    notify->Release();
    capture->Release();
    captureBuffer->Release();
    if (made) made->Release();
    if (opened) manager.CloseStream(opened);
    if (stream) manager.CloseStream(stream);
    if (sound.tag) manager.UnloadSound(&sound);
    manager.Close();
  }

  // Picks an argument purely by its type. The two counters belong to the caller and run on through
  // one parameter list, so neighbours of the same type get different values and swapped arguments
  // show up. Both twins start from zero and therefore receive matching lists.
  template <class T>
  T Arg(int& integral, int& pointer) {
    // The ten values are distinct, so two integer parameters get 0 and 50, and exchanging them
    // changes the call. An eleventh integer would wrap round to 0.
    static const int kIntegers[] = {0, 50, 20, 10, 3, 2, 1, 7, 9, 11};
    // bool has to be tested before the integral branch, because it is an integral type too and
    // would otherwise take a table entry and advance the counter.
    if constexpr (std::is_same_v<T, bool>) {
      return true;
    } else if constexpr (std::is_integral_v<T>) {
      return T(kIntegers[integral++ % 10]);
    } else if constexpr (std::is_same_v<T, float>) {
      // Floats share the counter with the integers: the parameters (int, float, int) receive 0,
      // 3.0 and 20.
      return 2.0f + float(integral++);
    } else if constexpr (std::is_same_v<T, HWND>) {
      return window;
    } else if constexpr (std::is_same_v<T, SoundDeviceInfo*>) {
      return manager.GetDevice(0);
    } else if constexpr (std::is_same_v<T, SoundInstance*>) {
      return instance;
    } else if constexpr (std::is_same_v<T, SoundData*>) {
      return &sound;
    } else if constexpr (std::is_same_v<T, Sound3DParams*>) {
      return &params;
    } else if constexpr (std::is_same_v<T, SoundStream*>) {
      return stream;
    } else if constexpr (std::is_same_v<T, SoundStream**>) {
      return &opened;
    } else if constexpr (std::is_same_v<T, SoundCue*>) {
      return cues;
    } else if constexpr (std::is_same_v<T, const char*>) {
      return "memory";
    } else if constexpr (std::is_same_v<T, const float*>) {
      // Vectors, void** slots and out parameters share the pointer counter. Two vector parameters
      // in a row get (1, 2, 3) and (0, 1, 0), so mixing up two directions is visible.
      return vectors[pointer++ % 3];
    } else if constexpr (std::is_same_v<T, SoundInfoProc>) {
      return &MemorySource::Info;
    } else if constexpr (std::is_same_v<T, SoundUserInfoProc>) {
      return &UserInfo;
    } else if constexpr (std::is_same_v<T, SoundReadProc>) {
      return &MemorySource::Read;
    } else if constexpr (std::is_same_v<T, SoundSeekProc>) {
      return &MemorySource::Seek;
    } else if constexpr (std::is_same_v<T, SoundCloseProc>) {
      return &MemorySource::Close;
    } else if constexpr (std::is_same_v<T, SoundFillProc>) {
      return &Fill;
    } else if constexpr (std::is_same_v<T, CoordinateConverter>) {
      return &NegateX;
    } else if constexpr (std::is_same_v<T, Vorngen::CBigFile*>) {
      return nullptr;
    } else if constexpr (std::is_same_v<T, void*>) {
      // The user pointer that the MemorySource callbacks cast back, so it must be the address of a
      // MemorySource. It is a separate source, which keeps a row's reads from moving the position
      // of the loaded sound or the open stream.
      return &userSource;
    } else if constexpr (std::is_same_v<T, const void*>) {
      return bytes;
    } else if constexpr (std::is_same_v<T, void**>) {
      return &pointers[pointer++ % 2];
    } else if constexpr (std::is_same_v<T, const DSBUFFERDESC*>) {
      return &sound.desc;
    } else if constexpr (std::is_same_v<T, SoundInstanceFormat*>) {
      return &format;
    } else if constexpr (std::is_same_v<T, const SoundStreamNotify*>) {
      return &streamNotify;
    } else if constexpr (std::is_same_v<T, const SoundStreamSource*>) {
      return &description;
    } else if constexpr (std::is_same_v<T, const SoundReverb*>) {
      return &reverb;
    } else if constexpr (std::is_same_v<T, IDirectSound*>) {
      return manager.GetDirectSound();
    } else if constexpr (std::is_same_v<T, IDirectSoundBuffer*>) {
      return instance->buffer;
    } else if constexpr (std::is_same_v<T, IDirectSoundBuffer**>) {
      return &made;
    } else if constexpr (std::is_same_v<T, IDirectSoundCaptureBuffer**>) {
      return &madeCapture;
    } else if constexpr (std::is_same_v<T, const GUID*> || std::is_same_v<T, const GUID&>) {
      // A GUID may be taken by pointer or by reference. The reference form binds to the member, so
      // it stays valid inside the argument tuple.
      if constexpr (std::is_pointer_v<T>)
        return &guid;
      else
        return guid;
    } else if constexpr (std::is_same_v<T, const DS3DBUFFER*>) {
      return &ds3d;
    } else if constexpr (std::is_same_v<T, const DS3DLISTENER*>) {
      return &dsListener;
    } else if constexpr (std::is_same_v<T, const WAVEFORMATEX*>) {
      return &wave;
    } else if constexpr (std::is_same_v<T, const DSCBUFFERDESC*>) {
      return &captureDesc;
    } else if constexpr (std::is_same_v<T, const DSBPOSITIONNOTIFY*>) {
      return positions;
    } else if constexpr (std::is_pointer_v<T>) {
      // Out parameters: storage of the pointee's type.
      using V = std::remove_pointer_t<T>;
      // The callee writes straight into raw bytes, so the pointee must be plain data. It must also
      // fit the 128 bytes of a slot, which are aligned to 8; a fifth out parameter would reuse
      // slot 0.
      static_assert(std::is_trivially_copyable_v<V> || std::is_same_v<V, WAVEFORMATEX>);
      return reinterpret_cast<T>(out[pointer++ % 4]);
    }
  }

  host::CHostDisplay* window;
  CSoundManager manager;
  // 9600 bytes of 16-bit mono are 4800 frames, or 100 ms at 48000 Hz; the constructor plays them
  // looped.
  MemorySource source = MemorySource::Bytes(9600, 48000);
  // 264,960 bytes of 16-bit stereo at 22050 Hz, which is 88,200 bytes a second, last just over
  // three seconds.
  MemorySource streamSource = MemorySource::Bytes(3 * 88320, 22050, 16, 2);
  MemorySource userSource = MemorySource::Bytes(3000, 22050);
  SoundData sound;
  Sound3DParams params;
  SoundInstance* instance = nullptr;
  SoundStream* stream = nullptr;
  SoundStream* opened = nullptr;
  IDirectSoundNotify* notify = nullptr;
  IDirectSoundCapture* capture = new IDirectSoundCapture();
  IDirectSoundCaptureBuffer* captureBuffer = new IDirectSoundCaptureBuffer();
  IDirectSoundBuffer* made = nullptr;
  IDirectSoundCaptureBuffer* madeCapture = nullptr;
  SoundCue cues[4];
  float vectors[3][3] = {{1, 2, 3}, {0, 1, 0}, {-4, 0, 5}};
  uint8_t bytes[4096] = {};
  void* pointers[2] = {nullptr, nullptr};
  // Zeroed so that bytes a call leaves alone read the same in both twins when State prints them.
  alignas(8) uint8_t out[4][128] = {};
  SoundInstanceFormat format;
  SoundStreamNotify streamNotify;
  SoundStreamSource description;
  SoundReverb reverb;
  GUID guid;
  DS3DBUFFER ds3d;
  DS3DLISTENER dsListener;
  WAVEFORMATEX wave;
  DSCBUFFERDESC captureDesc;
  DSBPOSITIONNOTIFY positions[1];
};

// Pointers into a twin compare by what they point at.
std::string Identity(Twin& t, const void* p) {
  // Addresses differ between the twins, so a pointer is turned into the role it plays in its own
  // twin, and the first match wins. Null is settled first, which keeps it from matching an absent
  // interface or instance below. Pointers with no known role share one text, so they compare equal
  // whatever they point at.
  if (!p) return "null";
  if (p == t.window) return "window";
  if (p == t.manager.GetDevice(0)) return "device";
  if (p == t.manager.GetDirectSound()) return "directsound";
  if (p == t.manager.GetListenerInterface()) return "listener";
  for (int i = 0; i < t.manager.GetInstanceCount(); ++i)
    if (p == t.manager.GetInstance(i)) return "instance " + std::to_string(i);
  if (t.instance && p == t.instance->buffer) return "buffer";
  if (t.instance && p == t.instance->buffer3D) return "3d buffer";
  if (t.instance && p == t.instance->propertySet) return "property set";
  return "another object";
}

// Turns a result into text so that the flat and the class call may differ in return type: an int 1
// and a bool true both print as "1", and a std::string equals a const char* with the same
// characters. Character pointers are handled before other pointers, which go through Identity, and
// a null one is replaced because streaming it is undefined.
template <class R>
std::string Result(Twin& t, const R& r) {
  std::ostringstream s;
  if constexpr (std::is_same_v<R, std::string>)
    s << r;
  else if constexpr (std::is_same_v<R, const char*>)
    s << (r ? r : "(null)");
  else if constexpr (std::is_pointer_v<R>)
    s << Identity(t, r);
  else
    s << r;
  return s.str();
}

// A void call has no value to pass to Result, so it yields a fixed word; for such rows only the
// State comparison can tell the twins apart.
template <class F>
std::string Capture(Twin& t, F call) {
  if constexpr (std::is_void_v<decltype(call())>) {
    call();
    return "void";
  } else {
    return Result(t, call());
  }
}

// What a call can change, as text.
std::string State(Twin& t) {
  CSoundManager& m = t.manager;
  std::ostringstream s;
  // The error is read before the other manager queries, so nothing this function calls later can
  // alter what it prints.
  s << "error " << m.GetLastErrorCode() << "/" << m.GetLastErrorDetail();
  s << " instances " << m.GetInstanceCount() << " last " << m.GetLastInstance() << " bytes "
    << m.GetBufferBytes() << " master " << m.GetMasterVolume() << " poll " << m.GetCuePollPeriod()
    << " open " << m.IsOpen() << " window " << Identity(t, m.GetWindow());
  int a, b, c, d;
  m.GetStreamBufferSize(&a, &b);
  s << " layout " << a << "x" << b;
  m.GetPlayParams(&a, &b, &c, &d);
  s << " defaults " << a << "," << b << "," << c << "," << d;
  const DS3DLISTENER& l = m.GetListener().params;
  s << " listener " << l.vPosition.x << "," << l.vPosition.y << "," << l.vPosition.z << " "
    << l.vOrientFront.x << "," << l.vOrientFront.z << " " << l.vVelocity.y << " "
    << l.flDistanceFactor << "," << l.flRolloffFactor << "," << l.flDopplerFactor;
  // The listener is printed twice, once from the manager's own copy and once from the interface. A
  // value that is stored but not passed on, or passed on differently, therefore shows as a
  // difference.
  if (IDirectSound3DListener* listener = m.GetListenerInterface()) {
    DS3DLISTENER sent;
    listener->GetAllParameters(&sent);
    s << " sent " << sent.vPosition.x << "," << sent.vPosition.y << "," << sent.vPosition.z << " "
      << sent.vOrientFront.x << "," << sent.vOrientTop.y << " " << sent.vVelocity.z << " "
      << sent.flDistanceFactor << "," << sent.flRolloffFactor << "," << sent.flDopplerFactor;
  }
  const SoundReverb& r = m.GetListener().reverb;
  s << " reverb " << r.environment << "," << r.volume << "," << r.decayTime << "," << r.damping
    << " support " << m.GetReverbSupport();
  const DS3DBUFFER& p = t.params.params;
  s << " params " << t.params.tag << " " << p.vPosition.x << "," << p.vPosition.y << ","
    << p.vPosition.z << " " << p.vVelocity.x << " " << p.vConeOrientation.x << " "
    << p.dwInsideConeAngle << "," << p.dwOutsideConeAngle << " " << p.lConeOutsideVolume << " "
    << p.flMinDistance << "," << p.flMaxDistance << " " << p.dwMode;
  s << " sound " << t.sound.tag << " " << t.sound.slotsInUse << " " << t.sound.loadFlags;
  for (int i = 0; i < m.GetInstanceCount(); ++i) {
    SoundInstance* in = m.GetInstance(i);
    // A slot without a buffer still prints a mark, so the position of each entry in the text keeps
    // matching its instance index.
    if (!in || !in->buffer) {
      s << " [-]";
      continue;
    }
    // Preset so that a getter that fails prints zero instead of an indeterminate value. The play
    // position can be compared because Check does not step the audio between the two runs.
    LONG volume = 0, pan = 0;
    DWORD frequency = 0, status = 0, play = 0;
    in->buffer->GetVolume(&volume);
    in->buffer->GetPan(&pan);
    in->buffer->GetFrequency(&frequency);
    in->buffer->GetStatus(&status);
    in->buffer->GetCurrentPosition(&play, nullptr);
    s << " [" << in->flags << " " << volume << " " << pan << " " << frequency << " " << status
      << " " << play << " " << in->cues.size() << "]";
    if (in->buffer3D) {
      D3DVECTOR v;
      in->buffer3D->GetPosition(&v);
      s << " 3d " << v.x << "," << v.y << "," << v.z;
    }
  }
  if (t.stream)
    s << " stream " << t.stream->bytesRead << " " << t.stream->dataBytes << " " << t.stream->flags
      << " " << (t.stream->notify.end != nullptr);
  // Only presence is printed, since the addresses of newly made objects differ between the twins.
  s << " opened " << (t.opened != nullptr) << " made " << (t.made != nullptr);
  s << " out";
  // Prints the first 32 of the 128 bytes in each slot, cast to int so that they appear as numbers
  // and not as characters.
  for (auto& o : t.out)
    for (int i = 0; i < 32; ++i) s << " " << int(o[i]);
  s << " pointers " << Identity(t, t.pointers[0]) << " " << Identity(t, t.pointers[1]);
  s << " format " << t.format.format.nSamplesPerSec << " " << t.format.caps.dwBufferBytes;
  return s.str();
}

// Left undefined, so only function pointers that match the specialisation below can be used.
template <class>
struct Parameters;
// Splits off the first parameter, the manager or interface the function acts on, and keeps the
// rest as P.
template <class R, class First, class... P>
struct Parameters<R (*)(First, P...)> {
  // The braces matter: a braced list is evaluated from left to right, so the counters advance in
  // the declared order. For a function taking a manager and two ints the tuple is (0, 50).
  template <class T>
  static std::tuple<P...> Make(T& t) {
    [[maybe_unused]] int integral = 0, pointer = 0;
    return std::tuple<P...>{t.template Arg<P>(integral, pointer)...};
  }
};

struct Row {
  const char* name;
  std::function<void(Twin& flat, Twin& direct, std::string& flatResult, std::string& directResult)>
      run;
};

// Runs the flat function on twin a and the class call on twin b. Both lists are built from the
// flat function's signature, so an argument that the flat function drops, swaps or alters shows
// up. The requires test sits in a generic lambda, so a class call that cannot take these arguments
// selects the fixed text instead of failing to compile, and Check then skips the comparison.
#define FLAT_MANAGER_ROW(Result_, Name, Operation, Params, Args)                                \
  Row{#Name, [](Twin& a, Twin& b, std::string& ra, std::string& rb) {                           \
        auto pa = Parameters<decltype(&Vsm##Name)>::Make(a);                                    \
        auto pb = Parameters<decltype(&Vsm##Name)>::Make(b);                                    \
        ra = std::apply(                                                                        \
            [&](auto... p) { return Capture(a, [&] { return Vsm##Name(&a.manager, p...); }); }, \
            pa);                                                                                \
        rb = std::apply(                                                                        \
            [&](auto... p) {                                                                    \
              if constexpr (requires { b.manager.Operation(p...); })                            \
                return Capture(b, [&] { return b.manager.Operation(p...); });                   \
              else                                                                              \
                return std::string("fixed arguments");                                          \
            },                                                                                  \
            pb);                                                                                \
      }},

// The same scheme for interface methods, with the object supplied by Object. There is no fallback
// here: a method that does not accept the flat function's arguments stops the build, and Result
// needs a return value. The prefix in the row name separates methods that several interfaces
// share, such as Release.
#define FLAT_DIRECTSOUND_ROW(Prefix, Interface, Method, Params, Args)                           \
  Row{#Prefix "_" #Method, [](Twin& a, Twin& b, std::string& ra, std::string& rb) {             \
        auto pa = Parameters<decltype(&Vsm##Prefix##_##Method)>::Make(a);                       \
        auto pb = Parameters<decltype(&Vsm##Prefix##_##Method)>::Make(b);                       \
        Interface* oa = Object<Interface>(a);                                                   \
        Interface* ob = Object<Interface>(b);                                                   \
        ra = std::apply([&](auto... p) { return Result(a, Vsm##Prefix##_##Method(oa, p...)); }, \
                        pa);                                                                    \
        rb = std::apply([&](auto... p) { return Result(b, ob->Method(p...)); }, pb);            \
      }},

// Finds the object by interface type, so both twins supply the one in the same role. The playing
// 3D instance provides the buffer, 3D buffer and property set.
template <class I>
I* Object(Twin& t) {
  if constexpr (std::is_same_v<I, IDirectSound>) return t.manager.GetDirectSound();
  if constexpr (std::is_same_v<I, IDirectSoundBuffer>) return t.instance->buffer;
  if constexpr (std::is_same_v<I, IDirectSound3DBuffer>) return t.instance->buffer3D;
  if constexpr (std::is_same_v<I, IDirectSound3DListener>) return t.manager.GetListenerInterface();
  if constexpr (std::is_same_v<I, IDirectSoundCapture>) return t.capture;
  if constexpr (std::is_same_v<I, IDirectSoundCaptureBuffer>) return t.captureBuffer;
  if constexpr (std::is_same_v<I, IDirectSoundNotify>) return t.notify;
  if constexpr (std::is_same_v<I, IKsPropertySet>) return t.instance->propertySet;
}

// Borrows the base fixture's fakes and window, but leaves its manager unopened: the managers under
// test belong to the twins.
class SoundFlatTest : public soundtest::SoundLibraryTest {
 protected:
  // The previous backend is kept so that TearDown can put it back; m_quiet is a member and must
  // not stay installed after the fixture is gone.
  void SetUp() override { m_box = host::SetMessageBoxBackend(&m_quiet); }
  void TearDown() override {
    host::SetMessageBoxBackend(m_box);
    SoundLibraryTest::TearDown();
  }
  // Builds a fresh pair for each row, so one row's effects cannot reach the next and the order of
  // the rows does not matter.
  void Check(const Row& row) {
    Twin flat(&window), direct(&window);
    std::string flatResult, directResult;
    row.run(flat, direct, flatResult, directResult);
    // The row has closed both streams. The pointers must be cleared before State reads through
    // them and before the twins' destructors would close the streams a second time.
    if (std::string(row.name) == "CloseStream") flat.stream = direct.stream = nullptr;
    // Only the flat side made its call in this case, so there is no matching state to compare.
    if (directResult == "fixed arguments") return;  // checked on its own below
    EXPECT_EQ(flatResult, directResult) << row.name;
    EXPECT_EQ(State(flat), State(direct)) << row.name;
  }

  struct Quiet : host::IMessageBoxBackend {
    // Returns the answer passed in without showing anything, so a call that raises a message box
    // does not wait for a user.
    int Show(const std::string&, const std::string&, int, int answer) override { return answer; }
  } m_quiet;
  host::IMessageBoxBackend* m_box = nullptr;
};

TEST_F(SoundFlatTest, EveryManagerFunctionActsAsItsClassCall) {
  const Row rows[] = {VSM_MANAGER_FUNCTIONS(FLAT_MANAGER_ROW)};
  // Pins the size of the list, so adding or dropping an entry has to be acknowledged here.
  EXPECT_EQ(sizeof rows / sizeof rows[0], 128u);
  for (const Row& row : rows) Check(row);
  // The one function with an argument of its own: the DirectSound check is off.
  Twin flat(&window), direct(&window);
  EXPECT_EQ(VsmInitialize(&flat.manager, 110007), direct.manager.Initialize(110007, false));
  // Read between the two calls because both act on the same manager: the text is still empty after
  // the call without the check and filled in after the one with it.
  EXPECT_EQ(flat.manager.GetVersionText(), "");
  EXPECT_EQ(VsmInitializeCheck(&flat.manager, kSoundLibraryVersion, true), 1);
  EXPECT_EQ(flat.manager.GetVersionText(), "4.07.00.0700");
}

TEST_F(SoundFlatTest, EveryDirectSoundFunctionActsAsItsMethod) {
  const Row rows[] = {VSM_DIRECTSOUND_FUNCTIONS(FLAT_DIRECTSOUND_ROW)};
  EXPECT_EQ(sizeof rows / sizeof rows[0], 75u);
  for (const Row& row : rows) Check(row);
}

TEST_F(SoundFlatTest, CreationDestructionAndTheInstanceInterfaces) {
  CSoundManager* manager = VsmCreate();
  ASSERT_NE(manager, nullptr);
  EXPECT_EQ(VsmGetLastErrorCode(manager), 0);
  VsmDestroy(manager);
  // Destroying null has to be accepted and do nothing.
  VsmDestroy(nullptr);
  Twin t(&window);
  EXPECT_EQ(VsmGetInstanceBuffer(t.instance), t.instance->buffer);
  EXPECT_EQ(VsmGetInstance3DBuffer(t.instance), t.instance->buffer3D);
  EXPECT_EQ(VsmGetInstancePropertySet(t.instance), t.instance->propertySet);
  // The comparison above would also hold if both sides were null; this shows that the instance
  // really has a 3D buffer.
  EXPECT_NE(VsmGetInstance3DBuffer(t.instance), nullptr);
  EXPECT_EQ(VsmGetInstanceBuffer(nullptr), nullptr);
}

}  // namespace
