// The engine's exception types and the DirectX error raisers.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

using HRESULT = int32_t;

namespace Vorngen {

struct CException : std::runtime_error {
  explicit CException(const std::string& message) : std::runtime_error(message) {}
  explicit CException(const char* message) : std::runtime_error(message ? message : "") {}
  ~CException() override;
};

}  // namespace Vorngen
