// Engine exception types and the DirectX error raisers.
#include "platform/Exception.h"

#include <cstdio>

namespace Vorngen {
CException::~CException() = default;
CDirectXException::~CDirectXException() = default;
CDirectDrawException::~CDirectDrawException() = default;
CDirectInputException::~CDirectInputException() = default;
}  // namespace Vorngen

namespace {

constexpr size_t kMessageBytes = 1024;

// Formats the message for code into buffer: empty when the code is not in the table; the last
// name wins where several share the code.
void FormatError(char (&buffer)[kMessageBytes], const DirectXErrorName* table, size_t count,
                 const char* format, const char* where, HRESULT code) {
  buffer[0] = '\0';
  for (size_t i = 0; i < count; ++i)
    if (table[i].code == code)
      std::snprintf(buffer, sizeof buffer, format, table[i].name, where ? where : "");
}

}  // namespace

void ThrowDirectDrawError(const char* where, HRESULT code) {
  char buffer[kMessageBytes];
  FormatError(buffer, DirectDrawErrorNames, kDirectDrawErrorNameCount, "Direct Draw (%s) : %s\n",
              where, code);
  throw Vorngen::CDirectDrawException(buffer, code);
}

void ThrowDirectInputError(const char* where, HRESULT code) {
  char buffer[kMessageBytes];
  FormatError(buffer, DirectInputErrorNames, kDirectInputErrorNameCount, "Direct Input (%s) : %s\n",
              where, code);
  throw Vorngen::CDirectInputException(buffer, code);
}
