// Test fake of the Direct3D device: the call log and the copies of drawn vertices.
#include "support/RecordingDevice.h"

#include <cstdarg>
#include <cstdio>

namespace testsupport {

namespace {

// Each device method except EnumTextureFormats appends one text line to calls, built with Format
// where it has numbers to show, and nothing is drawn. SetRenderState fills the map that
// GetRenderState reads back; SetTexture and DrawPrimitive keep what they got in textures and
// vertexBytes. Reset empties calls and vertexBytes but not renderStates or textures, so those
// carry over within one device.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* format, ...) {
  // vsnprintf cuts a longer line to 159 characters plus the terminator.
  char text[160];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  return text;
}

}  // namespace

HRESULT RecordingDevice::AddViewport(IDirect3DViewport3*) {
  calls.push_back("VIEWPORT");
  return DD_OK;
}
HRESULT RecordingDevice::SetCurrentViewport(IDirect3DViewport3*) {
  calls.push_back("CURRENT");
  return DD_OK;
}
// Succeeds without calling the callback or logging, so the caller sees an empty list of formats.
HRESULT RecordingDevice::EnumTextureFormats(TextureFormatCallback, void*) { return DD_OK; }
HRESULT RecordingDevice::ClearViewport(const D3DVIEWPORT2&, DWORD count, const D3DRECT*,
                                       DWORD flags, DWORD color, float, DWORD) {
  calls.push_back(Format("CLEAR %u %u 0x%x", count, flags, color));
  return DD_OK;
}
HRESULT RecordingDevice::BeginScene() {
  calls.push_back("BEGIN");
  return DD_OK;
}
HRESULT RecordingDevice::EndScene() {
  calls.push_back("END");
  return DD_OK;
}
HRESULT RecordingDevice::SetRenderState(D3DRENDERSTATETYPE state, DWORD value) {
  calls.push_back(Format("RS %u %u", DWORD(state), value));
  renderStates[DWORD(state)] = value;
  return DD_OK;
}
HRESULT RecordingDevice::GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) {
  calls.push_back(Format("GETRS %u", DWORD(state)));
  const auto it = renderStates.find(DWORD(state));
  // The query is in the log by now, even when it fails here.
  if (it == renderStates.end() || !value) return DDERR_UNSUPPORTED;
  *value = it->second;
  return DD_OK;
}
HRESULT RecordingDevice::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE state,
                                              DWORD value) {
  calls.push_back(Format("TSS %u %u %u", stage, DWORD(state), value));
  return DD_OK;
}
HRESULT RecordingDevice::SetTexture(DWORD stage, IDirect3DTexture2* texture) {
  calls.push_back(Format("TEX %u %s", stage, texture ? "set" : "null"));
  // A higher stage is logged but not kept. The pointer is stored without taking a reference.
  if (stage < 8) textures[stage] = texture;
  return DD_OK;
}
HRESULT RecordingDevice::SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX*) {
  calls.push_back(Format("XFORM %u", DWORD(state)));
  return DD_OK;
}
HRESULT RecordingDevice::DrawPrimitive(D3DPRIMITIVETYPE type, DWORD vertexFormat,
                                       const void* vertices, DWORD count, DWORD flags) {
  calls.push_back(Format("DRAW %u 0x%x %u %u", DWORD(type), vertexFormat, count, flags));
  const auto* bytes = static_cast<const unsigned char*>(vertices);
  // The stride is fixed, so vertices must hold count * 40 bytes: 6 vertices append 240. A null
  // pointer is logged and copies nothing.
  if (bytes) vertexBytes.insert(vertexBytes.end(), bytes, bytes + size_t(count) * 40);
  return DD_OK;
}

}  // namespace testsupport
