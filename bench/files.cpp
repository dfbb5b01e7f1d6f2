// Game-file paths: LZSS decoding through the compressed file against stored reads, character
// reads of an archive stream, opening an archive of 50,000 entries, archive entry lookups, and
// the file manager's Open. References: zlib's inflate of the same payload (deflated at the
// default level), in memory beside LzssDecompress and from a file in 64 KB reads beside the
// compressed file.
// bench-libs: core authoring z
#include <benchmark/benchmark.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "authoring/BigFileWriter.h"
#include "authoring/InstallListWriter.h"
#include "core/files/ArchiveStream.h"
#include "core/files/BigFile.h"
#include "core/files/CompressedFile.h"
#include "core/files/FileManager.h"
#include "core/files/Lzss.h"

using namespace Vorngen;

namespace {

// 4,194,304 bytes, exactly 64 of the 65,536-byte buffers used by the reading benchmarks.
constexpr size_t kPayloadBytes = 4 << 20;

char g_folder[4096];  // plain storage: still valid when the exit handler runs

void RemoveFolder() {
  // With an error code the removal reports a failure instead of throwing; an exception leaving an
  // exit handler would terminate the program.
  std::error_code ec;
  std::filesystem::remove_all(g_folder, ec);
}

std::string TempFolder() {
  // Static storage starts zeroed, so a zero first byte means that no folder was made yet; later
  // calls skip the block and return the same folder.
  if (!g_folder[0]) {
    std::string pattern = (std::filesystem::temp_directory_path() / "ombra-bench-XXXXXX").string();
    // mkdtemp replaces the X's in place, which gives each run a folder of its own. The size test
    // keeps one byte free: copy writes no terminator, and the array's remaining zeros supply it.
    if (pattern.size() >= sizeof g_folder || !mkdtemp(pattern.data())) std::abort();
    pattern.copy(g_folder, pattern.size());
    std::atexit(&RemoveFolder);
  }
  return g_folder;
}

// Text-like data: words from a small vocabulary, which compresses about as game scripts do.
std::string Payload() {
  // The draw below takes the generator's value modulo 16, so the table must keep 16 words: fewer
  // would read past its end, more would never be picked.
  static const char* const kWords[] = {
      "local ", "function ", "end\n",     "Scene", "Item", "= ",        "if ",     "then ",
      "(",      ")",         "\"Decor\"", "nil",   "12",   "SetCursor", "return ", "\t"};
  // The fixed seed makes every call return the same bytes, so the results of separate benchmarks
  // and runs can be compared.
  std::mt19937 rng(1);
  std::string out;
  while (out.size() < kPayloadBytes) out += kWords[rng() % 16];
  // The last word can overshoot by up to 8 bytes, as the longest has 9; cutting it gives the exact
  // length the 64 KB loops count on.
  out.resize(kPayloadBytes);
  return out;
}

// The name may hold subfolders, but they must exist already, since fopen creates none. An existing
// file of that name is replaced, which lets a benchmark function run several times.
std::string WriteFile(const std::string& name, const std::string& bytes) {
  std::string path = TempFolder() + "/" + name;
  FILE* f = std::fopen(path.c_str(), "wb");
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
  return path;
}

void BM_LzssDecodeThroughCompressedFile(benchmark::State& state) {
  std::string payload = Payload();
  CLzssStream codec;
  codec.Init(kLzssCheckValue);
  // Sized for the worst case first, then cut to the length the compressor returns, so that the
  // file holds no padding.
  std::string stream(LzssCompressBound(payload.size()), '\0');
  int n = LzssCompress(codec, payload.data(), stream.data(), static_cast<int>(payload.size()),
                       stream.size());
  stream.resize(static_cast<size_t>(n));
  std::string path = WriteFile("stream.lz", stream);
  std::vector<char> buffer(65536);
  for (auto _ : state) {
    // Opening and closing are inside the timed loop, as in BM_RefZlibInflateFromFile, so both
    // sides carry the same file overhead.
    FILE* f = std::fopen(path.c_str(), "rb");
    CCompressedFile file;
    file.OpenRead(f);
    // Counts the bytes asked for: 64 passes of 64 KB cover the 4 MB payload exactly.
    for (size_t done = 0; done < payload.size(); done += buffer.size()) {
      file.Read(buffer.data(), static_cast<int>(buffer.size()));
      benchmark::DoNotOptimize(buffer.data());
    }
    file.Close();
    std::fclose(f);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * payload.size()));
  // Compressed size over original size, so smaller is better: 0.25 means a quarter of the payload.
  state.counters["ratio"] = static_cast<double>(stream.size()) / payload.size();
}
BENCHMARK(BM_LzssDecodeThroughCompressedFile)->Unit(benchmark::kMillisecond);

// The payload LZSS-compressed and deflated.
struct Packed {
  std::string payload, lzss, deflated;
};
const Packed& PackedPayload() {
  // Compressed once, on the first call, and then shared by the LZSS and zlib benchmarks that use
  // it, which thus work on the same payload.
  static const Packed packed = [] {
    Packed p;
    p.payload = Payload();
    CLzssStream codec;
    codec.Init(kLzssCheckValue);
    p.lzss.resize(LzssCompressBound(p.payload.size()));
    // The inner call runs before the outer resize, so it still sees the full worst-case buffer;
    // its result then becomes the final length.
    p.lzss.resize(
        static_cast<size_t>(LzssCompress(codec, p.payload.data(), p.lzss.data(),
                                         static_cast<int>(p.payload.size()), p.lzss.size())));
    // Passed in as the buffer's capacity and overwritten by compress2 with the length produced,
    // hence the second resize.
    uLongf size = compressBound(p.payload.size());
    p.deflated.resize(size);
    compress2(reinterpret_cast<Bytef*>(p.deflated.data()), &size,
              reinterpret_cast<const Bytef*>(p.payload.data()), p.payload.size(),
              Z_DEFAULT_COMPRESSION);
    p.deflated.resize(size);
    return p;
  }();
  return packed;
}

void BM_LzssDecompressInMemory(benchmark::State& state) {
  const Packed& p = PackedPayload();
  std::string out(p.payload.size(), '\0');
  for (auto _ : state) {
    // A new codec for each pass, so nothing carries over from the previous stream; its set-up is
    // part of the time measured.
    CLzssStream codec;
    codec.Init(kLzssCheckValue);
    benchmark::DoNotOptimize(
        LzssDecompress(codec, p.lzss.data(), p.lzss.size(), out.data(), out.size()));
  }
  // Compared after the loop to stay out of the timing; it therefore checks the output of the last
  // pass.
  if (out != p.payload) state.SkipWithError("LZSS output differs");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * p.payload.size()));
  state.counters["ratio"] = static_cast<double>(p.lzss.size()) / p.payload.size();
}
BENCHMARK(BM_LzssDecompressInMemory)->Unit(benchmark::kMillisecond);

void BM_RefZlibInflateInMemory(benchmark::State& state) {
  const Packed& p = PackedPayload();
  std::string out(p.payload.size(), '\0');
  for (auto _ : state) {
    // Reset on each pass because uncompress takes the capacity here and replaces it with the
    // decoded length.
    uLongf size = out.size();
    uncompress(reinterpret_cast<Bytef*>(out.data()), &size,
               reinterpret_cast<const Bytef*>(p.deflated.data()), p.deflated.size());
    benchmark::DoNotOptimize(out.data());
  }
  if (out != p.payload) state.SkipWithError("zlib output differs");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * p.payload.size()));
  state.counters["ratio"] = static_cast<double>(p.deflated.size()) / p.payload.size();
}
BENCHMARK(BM_RefZlibInflateInMemory)->Unit(benchmark::kMillisecond);

// Reference for BM_LzssDecodeThroughCompressedFile: the deflated payload read from a file and
// inflated into the same 64 KB buffer.
void BM_RefZlibInflateFromFile(benchmark::State& state) {
  const Packed& p = PackedPayload();
  const std::string path = WriteFile("stream.z", p.deflated);
  std::vector<char> buffer(65536), input(65536);
  for (auto _ : state) {
    FILE* f = std::fopen(path.c_str(), "rb");
    // Zeroed fields select zlib's default allocator, and the zero input count makes the first
    // inner pass read from the file.
    z_stream z{};
    inflateInit(&z);
    int status = Z_OK;
    // Each outer pass fills the output buffer once, while the inner loop refills the input as
    // often as needed. Since the payload is a whole number of buffers, the stream's end may show
    // only on an extra pass that yields no bytes.
    while (status != Z_STREAM_END) {
      z.next_out = reinterpret_cast<Bytef*>(buffer.data());
      z.avail_out = static_cast<uInt>(buffer.size());
      while (z.avail_out > 0 && status != Z_STREAM_END) {
        if (z.avail_in == 0) {
          z.avail_in = static_cast<uInt>(std::fread(input.data(), 1, input.size(), f));
          z.next_in = reinterpret_cast<Bytef*>(input.data());
          // Nothing more to read before the stream has ended: status is still Z_OK here, so the
          // error test after the inner loop does not catch this case.
          if (z.avail_in == 0) break;
        }
        status = inflate(&z, Z_NO_FLUSH);
        if (status != Z_OK && status != Z_STREAM_END) break;
      }
      benchmark::DoNotOptimize(buffer.data());
      if (status != Z_OK && status != Z_STREAM_END) break;
      // Stops on that exhausted input, recognised by an output buffer left partly empty. Without
      // this test the outer loop would repeat forever on a truncated file.
      if (z.avail_out > 0 && status != Z_STREAM_END) break;
    }
    // Reached from every way out of the loops, so zlib's state is freed and the file closed even
    // after an error.
    inflateEnd(&z);
    std::fclose(f);
    if (status != Z_STREAM_END) state.SkipWithError("inflate failed");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * p.payload.size()));
}
BENCHMARK(BM_RefZlibInflateFromFile)->Unit(benchmark::kMillisecond);

// The same payload read as an archive entry: stored (arg 0) or LZSS-compressed (arg 1).
void BM_ArchiveEntryRead(benchmark::State& state) {
  const bool compressed = state.range(0) == 1;
  std::string payload = Payload();
  authoring::CBigFileWriter writer;
  writer.AddFile("payload.bin", payload,
                 compressed ? authoring::Compression::Always : authoring::Compression::Never);
  // One file name for each argument, so neither variant overwrites the other's archive.
  std::string path = WriteFile(compressed ? "packed.bf" : "stored.bf", writer.Build());
  CBigFile archive;
  archive.Init(kBigFileLibraryVersion);
  archive.OpenArchiveFile(path.c_str(), 0);
  std::vector<char> buffer(65536);
  for (auto _ : state) {
    int h = 0, n = 0;
    archive.Open("payload.bin", &h, kBigFileBinary);
    // Ends on a failed read or on a count of zero, so the loop needs no knowledge of the entry's
    // size.
    while (archive.Read(h, buffer.data(), static_cast<uint32_t>(buffer.size()), &n) && n > 0)
      benchmark::DoNotOptimize(buffer.data());
    archive.Close(h);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * payload.size()));
}
BENCHMARK(BM_ArchiveEntryRead)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// 256 KB of a compressed entry through its input stream: one read (arg 0, reference) or
// character by character (arg 1), each look-ahead kept rather than read again.
void BM_ArchiveStreamCharacters(benchmark::State& state) {
  std::string payload = Payload().substr(0, 256 << 10);
  authoring::CBigFileWriter writer;
  writer.AddFile("payload.bin", payload, authoring::Compression::Always);
  std::string path = WriteFile("chars.bf", writer.Build());
  // Shared ownership, because each stream buffer made in the loop takes the archive as a shared
  // pointer.
  auto archive = std::make_shared<CBigFile>();
  archive->Init(kBigFileLibraryVersion);
  archive->OpenArchiveFile(path.c_str(), 0);
  std::string out(payload.size(), '\0');
  for (auto _ : state) {
    // A buffer and stream are made anew on each pass so that reading starts at the entry's first
    // byte; both variants pay for this equally.
    auto buffer = std::make_unique<CArchiveStreamBuf>(archive);
    if (!buffer->open("payload.bin", std::ios::in | std::ios::binary))
      state.SkipWithError("open failed");
    CArchiveIStream in(std::move(buffer));
    if (state.range(0) == 0) {
      in.read(out.data(), static_cast<std::streamsize>(out.size()));
    } else {
      size_t n = 0;
      // The size test comes first, so no character is taken once the output is full. Keeping c as
      // an int tells the end of the file apart from a byte of value 255.
      for (int c; n < out.size() && (c = in.get()) != std::char_traits<char>::eof();)
        out[n++] = static_cast<char>(c);
    }
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * payload.size()));
}
BENCHMARK(BM_ArchiveStreamCharacters)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_LzssCompress(benchmark::State& state) {
  std::string payload = Payload().substr(0, 1 << 20);
  CLzssStream codec;
  // Set up once and reused by all passes, so unlike in BM_LzssDecompressInMemory the codec's
  // initialisation is not timed.
  codec.Init(kLzssCheckValue);
  std::string out(LzssCompressBound(payload.size()), '\0');
  for (auto _ : state)
    benchmark::DoNotOptimize(LzssCompress(codec, payload.data(), out.data(),
                                          static_cast<int>(payload.size()), out.size()));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * payload.size()));
}
BENCHMARK(BM_LzssCompress)->Unit(benchmark::kMillisecond);

// 50,000 entries: all in one folder (arg 1) or spread over 100 folders (arg 100).
std::string LargeArchive(int folders) {
  authoring::CBigFileWriter writer;
  // Seeded by the folder count: the two layouts draw different names, but each draws the same ones
  // on every run.
  std::mt19937 rng(static_cast<uint32_t>(folders));
  for (int i = 0; i < 50000; ++i) {
    // The random part scatters the names relative to the order of insertion; the index after it
    // keeps them unique when the same number is drawn twice.
    std::string name = "file" + std::to_string(rng() % 1000000) + "_" + std::to_string(i) + ".dat";
    // With 100 folders, entry 142 goes to dir42 and each folder receives 500 entries; with one
    // folder the prefix is empty and the entries lie at the root.
    std::string folder = folders > 1 ? "dir" + std::to_string(i % folders) + "\\" : "";
    writer.AddFile(folder + name, "x", authoring::Compression::Never);
  }
  return WriteFile("large" + std::to_string(folders) + ".bf", writer.Build());
}

void BM_OpenArchiveOf50000Entries(benchmark::State& state) {
  std::string path = LargeArchive(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    // Constructed and destroyed within the pass, so the time includes releasing the 50,000 entries
    // as well as loading them.
    CBigFile archive;
    archive.Init(kBigFileLibraryVersion);
    if (!archive.OpenArchiveFile(path.c_str(), 0)) state.SkipWithError("open failed");
  }
}
BENCHMARK(BM_OpenArchiveOf50000Entries)->Arg(1)->Arg(100)->Unit(benchmark::kMillisecond);

void BM_ArchiveEntryOpenClose(benchmark::State& state) {
  std::string path = LargeArchive(100);
  CBigFile archive;
  archive.Init(kBigFileLibraryVersion);
  archive.OpenArchiveFile(path.c_str(), 0);
  std::vector<std::string> names;
  BigFileFindData find;
  archive.ChangeDirectory("dir42");
  // Collects the folder's entry names before the timing starts. They are spelled with DIR42
  // although the archive was written with dir42, so the timed opens use a case other than the
  // stored one.
  for (int ok = archive.FindFirstEntry(&find); ok; ok = archive.FindNextEntry(&find))
    names.push_back("DIR42\\" + find.entry->name);
  // Back to the root, because the collected names carry their folder and are given from there.
  archive.ChangeDirectory("\\");
  size_t i = 0;
  for (auto _ : state) {
    int h = 0;
    // The index wraps, so the opens cycle through the whole folder instead of repeating a single
    // name.
    archive.Open(names[i++ % names.size()].c_str(), &h, kBigFileBinary);
    archive.Close(h);
  }
}
BENCHMARK(BM_ArchiveEntryOpenClose);

struct BenchOwner : IFileManagerOwner {
  bool IsDevelopmentMode() const override { return false; }
  void SetGameVersion(int, int, int) override {}
};

// Ignores its arguments and always answers false; the files this benchmark opens are all written
// to disk beforehand.
bool NoDisc(int, void*) { return false; }

// Open and Close of a game file: an entry of an installed archive (arg 0) or a loose file found
// at the last of the four candidate folders (arg 1), among 2,000 declared files.
void BM_FileManagerOpen(benchmark::State& state) {
  // Built on the first call and kept for both arguments, so the thousand loose files and the
  // archive are written just once per process.
  static const std::string root = [] {
    std::string r = TempFolder() + "/root";
    authoring::CBigFileWriter archive;
    authoring::CInstallListWriter list;
    list.AddBigFile("cmn_cmn.bf", 0, true);
    // Each turn declares two files, one put in the archive and one loose, which makes the 2,000
    // names of the install list.
    for (int i = 0; i < 1000; ++i) {
      std::string name = "Scp\\s" + std::to_string(i) + ".scp";
      archive.AddFile(name, std::string(100, 's'), authoring::Compression::Never);
      list.AddFile(name, 0, true);
      std::string loose = "Snd\\v" + std::to_string(i) + ".wav";
      list.AddFile(loose, 255, false);
    }
    // The folders must exist before the writes that follow, as WriteFile does not create them.
    std::filesystem::create_directories(r + "/cd1");
    std::filesystem::create_directories(r + "/CMN/CMN/INS");
    std::filesystem::create_directories(r + "/CMN/CMN/Snd");
    archive.Write(r + "/cd1/cmn_cmn.bf");
    list.Write(r + "/CMN/CMN/INS/Install.ins");
    for (int i = 0; i < 1000; ++i)
      WriteFile("root/CMN/CMN/Snd/v" + std::to_string(i) + ".wav", "v");
    return r;
  }();
  // Declared before the file manager, which is given its address, so it is destroyed after it.
  BenchOwner owner;
  CFileManager files;
  files.SetOwner(&owner);
  files.SetRoot(root.c_str());
  files.SetMediaCallback(&NoDisc, nullptr);
  // The root is set first because this path is relative: it leads to the list written above under
  // CMN/CMN/INS.
  if (!files.ReadInstallList("INS\\Install.ins")) state.SkipWithError("no install list");
  const bool loose = state.range(0) == 1;
  int i = 0;
  for (auto _ : state) {
    // Pass 1007 asks for "SCP\S7.SCP" or "SND\V7.WAV", in upper case although the files were
    // declared in mixed case. Building the name is timed too, at about the same cost for both
    // variants.
    std::string name =
        (loose ? "SND\\V" : "SCP\\S") + std::to_string(i++ % 1000) + (loose ? ".WAV" : ".SCP");
    FileHandle h = 0;
    if (!files.Open(h, name.c_str(), "rb")) state.SkipWithError("open failed");
    files.Close(h);
  }
}
BENCHMARK(BM_FileManagerOpen)->Arg(0)->Arg(1);

}  // namespace
