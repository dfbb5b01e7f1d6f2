// The engine's exception types and the DirectX error raisers.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>

#include "host/DirectXResults.h"

namespace Vorngen {

struct CException : std::runtime_error {
  explicit CException(const std::string& message) : std::runtime_error(message) {}
  explicit CException(const char* message) : std::runtime_error(message ? message : "") {}
  ~CException() override;
};

// A failed DirectX call: the message and the result code.
struct CDirectXException : CException {
  CDirectXException(const char* message, HRESULT code) : CException(message), m_code(code) {}
  ~CDirectXException() override;
  HRESULT Code() const { return m_code; }
  HRESULT m_code;
};

struct CDirectDrawException : CDirectXException {
  CDirectDrawException(const char* message, HRESULT code) : CDirectXException(message, code) {}
  ~CDirectDrawException() override;
};

struct CDirectInputException : CDirectXException {
  CDirectInputException(const char* message, HRESULT code) : CDirectXException(message, code) {}
  ~CDirectInputException() override;
};

}  // namespace Vorngen

struct DirectXErrorName {
  HRESULT code;
  const char* name;
};

constexpr size_t kDirectDrawErrorNameCount = 190;
constexpr size_t kDirectInputErrorNameCount = 30;
extern const DirectXErrorName DirectDrawErrorNames[kDirectDrawErrorNameCount];
extern const DirectXErrorName DirectInputErrorNames[kDirectInputErrorNameCount];

// Raise a CDirectDrawException / CDirectInputException whose message names the code (the last
// matching name of the table; empty when the code is not in it) and where, the failed operation
// ("CDirectDrawSurface::Lock"). The message is cut at 1023 characters.
[[noreturn]] void ThrowDirectDrawError(const char* where, HRESULT code);
[[noreturn]] void ThrowDirectInputError(const char* where, HRESULT code);
