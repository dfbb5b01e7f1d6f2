// Engine exception types.
#include "platform/Exception.h"

namespace Vorngen {
CException::~CException() = default;
}
