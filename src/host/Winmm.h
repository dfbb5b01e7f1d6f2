// The Windows multimedia services the engine uses: periodic timers on a thread, mmio files with
// installable I/O procedures and RIFF chunks, and waveOut as a queue voice of the host mixer.
#pragma once

#include <cstdint>
#include <string>

namespace host {

using MMRESULT = uint32_t;
constexpr MMRESULT MMSYSERR_NOERROR = 0;
constexpr MMRESULT MMSYSERR_ERROR = 1;
constexpr MMRESULT MMSYSERR_BADDEVICEID = 2;
constexpr MMRESULT MMSYSERR_INVALHANDLE = 5;
constexpr MMRESULT MMSYSERR_NOMEM = 7;
constexpr MMRESULT MMSYSERR_INVALFLAG = 10;
constexpr MMRESULT MMSYSERR_INVALPARAM = 11;
constexpr MMRESULT WAVERR_BADFORMAT = 32;
constexpr MMRESULT WAVERR_STILLPLAYING = 33;
constexpr MMRESULT WAVERR_UNPREPARED = 34;
constexpr MMRESULT TIMERR_NOCANDO = 97;

// Multimedia timers. One thread runs every callback; its time is the host clock, so a test's
// fake clock drives it. Killing a timer waits for its running callback, except when the
// callback itself kills it.
using TimerCallback = void (*)(uint32_t id, void* user);
constexpr uint32_t TIME_ONESHOT = 0;
constexpr uint32_t TIME_PERIODIC = 1;
// 0 when the timer cannot be made (no callback or a delay of 0).
uint32_t timeSetEvent(uint32_t delayMs, uint32_t resolutionMs, TimerCallback callback, void* user,
                      uint32_t flags);
MMRESULT timeKillEvent(uint32_t id);
// Tests: wakes the timer thread and returns once it has run every callback due at the clock's
// present time.
void SyncTimers();

// mmio.
using FOURCC = uint32_t;
constexpr FOURCC mmioFOURCC(char a, char b, char c, char d) {
  return FOURCC(uint8_t(a)) | FOURCC(uint8_t(b)) << 8 | FOURCC(uint8_t(c)) << 16 |
         FOURCC(uint8_t(d)) << 24;
}
constexpr FOURCC FOURCC_RIFF = mmioFOURCC('R', 'I', 'F', 'F');
constexpr FOURCC FOURCC_LIST = mmioFOURCC('L', 'I', 'S', 'T');

struct CMmioFile;
using HMMIO = CMmioFile*;
struct MMIOINFO;
// An I/O procedure: open (name in data), read and write (data, count in value1), seek (offset
// in value1, origin in value2), close. Results as mmio's: bytes, position, 0 or an error.
using MmioProc = int32_t (*)(MMIOINFO* info, uint32_t message, void* data, int32_t value1,
                             int32_t value2);

struct MMIOINFO {
  uint32_t dwFlags = 0;
  FOURCC fccIOProc = 0;
  MmioProc pIOProc = nullptr;
  uint32_t wErrorRet = 0;
  int32_t lDiskOffset = 0;  // the procedure keeps its position here
  int32_t adwInfo[3] = {0, 0, 0};
  void* pInfoObject = nullptr;  // a procedure's object (a pointer never travels in adwInfo)
  HMMIO hmmio = nullptr;
};

struct MMCKINFO {
  FOURCC ckid = 0;
  uint32_t cksize = 0;
  FOURCC fccType = 0;
  uint32_t dwDataOffset = 0;
  uint32_t dwFlags = 0;
};

constexpr uint32_t MMIOM_READ = 0;
constexpr uint32_t MMIOM_WRITE = 1;
constexpr uint32_t MMIOM_SEEK = 2;
constexpr uint32_t MMIOM_OPEN = 3;
constexpr uint32_t MMIOM_CLOSE = 4;
constexpr uint32_t MMIOM_WRITEFLUSH = 5;

constexpr uint32_t MMIO_READ = 0;
constexpr uint32_t MMIO_ALLOCBUF = 0x10000;
constexpr uint32_t MMIO_INSTALLPROC = 0x10000;
constexpr uint32_t MMIO_REMOVEPROC = 0x20000;
constexpr uint32_t MMIO_FINDPROC = 0x40000;
constexpr uint32_t MMIO_FINDCHUNK = 0x10;
constexpr uint32_t MMIO_FINDRIFF = 0x20;
constexpr uint32_t MMIO_FINDLIST = 0x40;

constexpr int32_t MMIO_SEEK_SET = 0;
constexpr int32_t MMIO_SEEK_CUR = 1;
constexpr int32_t MMIO_SEEK_END = 2;

constexpr MMRESULT MMIOERR_FILENOTFOUND = 257;
constexpr MMRESULT MMIOERR_CANNOTOPEN = 259;
constexpr MMRESULT MMIOERR_CANNOTCLOSE = 260;
constexpr MMRESULT MMIOERR_CANNOTREAD = 261;
constexpr MMRESULT MMIOERR_CANNOTSEEK = 263;
constexpr MMRESULT MMIOERR_CHUNKNOTFOUND = 265;

// Installs (MMIO_INSTALLPROC), removes (MMIO_REMOVEPROC, the procedure installed last for the
// code) or finds (MMIO_FINDPROC) a procedure; the procedure, or null on failure.
MmioProc mmioInstallIOProc(FOURCC code, MmioProc proc, uint32_t flags);
// Opens for reading. The procedure is the info's, else the one installed for the four
// characters between the name's last '.' and the '+' after them (dir\name.CODE+ext), else plain
// files (the name as given, then as a data name below the working folder). Null on failure,
// with the error in info->wErrorRet.
HMMIO mmioOpen(const char* name, MMIOINFO* info, uint32_t flags);
// The name that selects the procedure of `code`: dir\name.ext gives dir\name.CODE+ext, and a
// name without an extension dir\name.CODE+.
std::string mmioProcName(const std::string& name, FOURCC code);
// Back from dir\name.CODE+ext to dir\name.ext (dir\name for dir\name.CODE+); a name whose
// extension holds no '+' comes back as it is.
std::string mmioRealName(const std::string& name);
int32_t mmioRead(HMMIO file, void* buffer, int32_t count);     // bytes read, -1 on error
int32_t mmioSeek(HMMIO file, int32_t offset, int32_t origin);  // new position, -1 on error
MMRESULT mmioClose(HMMIO file, uint32_t flags);
MMRESULT mmioGetInfo(HMMIO file, MMIOINFO* info, uint32_t flags);
// Finds a chunk from the present position, inside the parent when given: a "RIFF" or "LIST"
// of the form type (MMIO_FINDRIFF, MMIO_FINDLIST), a chunk of the id (MMIO_FINDCHUNK), or the
// next chunk. Leaves the file at the chunk's data.
MMRESULT mmioDescend(HMMIO file, MMCKINFO* chunk, const MMCKINFO* parent, uint32_t flags);
// Moves past the end of the chunk (and its pad byte).
MMRESULT mmioAscend(HMMIO file, MMCKINFO* chunk, uint32_t flags);

// Wave formats.
#pragma pack(push, 2)
struct WAVEFORMATEX {
  uint16_t wFormatTag = 0;
  uint16_t nChannels = 0;
  uint32_t nSamplesPerSec = 0;
  uint32_t nAvgBytesPerSec = 0;
  uint16_t nBlockAlign = 0;
  uint16_t wBitsPerSample = 0;
  uint16_t cbSize = 0;
};
#pragma pack(pop)
static_assert(sizeof(WAVEFORMATEX) == 18);
constexpr uint16_t WAVE_FORMAT_PCM = 1;

// waveOut: a queue of buffers played by one voice of the host mixer.
struct CWaveOut;
using HWAVEOUT = CWaveOut*;
struct WAVEHDR {
  char* lpData = nullptr;
  uint32_t dwBufferLength = 0;
  uint32_t dwBytesRecorded = 0;
  void* dwUser = nullptr;
  uint32_t dwFlags = 0;
  uint32_t dwLoops = 0;
  WAVEHDR* lpNext = nullptr;  // the device's link
  uint32_t reserved = 0;
};
constexpr uint32_t WHDR_DONE = 0x01;
constexpr uint32_t WHDR_PREPARED = 0x02;
constexpr uint32_t WHDR_INQUEUE = 0x10;

constexpr uint32_t WAVE_MAPPER = 0xFFFFFFFFu;
constexpr uint32_t WAVE_FORMAT_QUERY = 0x1;
constexpr uint32_t CALLBACK_NULL = 0x00000;
constexpr uint32_t CALLBACK_FUNCTION = 0x30000;
constexpr uint32_t WOM_OPEN = 0x3BB;
constexpr uint32_t WOM_CLOSE = 0x3BC;
constexpr uint32_t WOM_DONE = 0x3BD;

// Called for open, close and each finished buffer: on the mixer's thread for finished buffers
// (never under its lock), on the caller's for the rest and for buffers a reset returns.
using WaveOutProc = void (*)(HWAVEOUT device, uint32_t message, void* instance, WAVEHDR* header);

// The only device is WAVE_MAPPER (or 0); PCM of 8 or 16 bits, 1 or 2 channels, 100-100000 Hz.
MMRESULT waveOutOpen(HWAVEOUT* device, uint32_t deviceId, const WAVEFORMATEX* format,
                     WaveOutProc callback, void* instance, uint32_t flags);
MMRESULT waveOutClose(HWAVEOUT device);  // WAVERR_STILLPLAYING while buffers are queued
MMRESULT waveOutPrepareHeader(HWAVEOUT device, WAVEHDR* header, uint32_t size);
MMRESULT waveOutUnprepareHeader(HWAVEOUT device, WAVEHDR* header, uint32_t size);
MMRESULT waveOutWrite(HWAVEOUT device, WAVEHDR* header, uint32_t size);
MMRESULT waveOutPause(HWAVEOUT device);
MMRESULT waveOutRestart(HWAVEOUT device);
// Stops and returns every queued buffer, marked done, through the callback.
MMRESULT waveOutReset(HWAVEOUT device);
// Left volume in the low 16 bits, right in the high ones. A null device means the process's
// master volume (the mixer's wave-out volume, never the system mixer).
MMRESULT waveOutSetVolume(HWAVEOUT device, uint32_t volume);
MMRESULT waveOutGetVolume(HWAVEOUT device, uint32_t* volume);
// Playback rate as 16.16 fixed point (0x10000: the format's own rate).
MMRESULT waveOutSetPlaybackRate(HWAVEOUT device, uint32_t rate);
MMRESULT waveOutGetPlaybackRate(HWAVEOUT device, uint32_t* rate);

}  // namespace host
