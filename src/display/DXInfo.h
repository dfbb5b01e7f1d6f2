// The in-house DirectX information library: which DirectX level is installed and which
// version a DirectX system file has. Each call leaves a result code with a French text.
#pragma once

#include <string>

namespace Vorngen {

constexpr const char* kDXInfoBanner = "Vorn DXInfo v1.0.0.1";

// Result codes.
constexpr int kDXInfoUnset = -6000;
constexpr int kDXInfoSucceeded = -6001;
constexpr int kDXInfoNotOpen = -6002;
constexpr int kDXInfoNoSystemFolder = -6003;
constexpr int kDXInfoFileMissing = -6004;
constexpr int kDXInfoNoVersion = -6005;
constexpr int kDXInfoBadArgument = -6006;

// Identifiers of the DirectX system files (100 "DDRAW.DLL" to 127 "DX7VB.DLL").
constexpr int kDXInfoFirstDll = 100;
constexpr int kDXInfoLastDll = 127;

class DXInfo {
 public:
  DXInfo() = default;
  ~DXInfo();
  DXInfo(const DXInfo&) = delete;
  DXInfo& operator=(const DXInfo&) = delete;

  // Opens the object when the text is the banner; otherwise shows a warning box.
  bool Init(const char* headerVersion);
  bool Close();
  // The DirectX level, 0 to 7; 0 with -6002 when not open.
  int GetDXVersion();
  bool GetDllVersion(const char* fileName, int* major, int* minor, int* build);
  bool GetDllVersionText(int id, std::string* text);
  bool GetFileVersionText(const char* fileName, std::string* text);
  int GetStatus() const { return m_code; }
  int GetError(bool* set) const;
  void GetErrorText(std::string* text) const;
  void SetCodes(int code) { m_code = code; }
  void ResetCodes() { m_code = m_secondCode = kDXInfoUnset; }

 private:
  bool m_open = false;
  int m_code = kDXInfoUnset;
  int m_secondCode = kDXInfoUnset;
};

}  // namespace Vorngen
