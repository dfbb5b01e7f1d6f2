// The installable factory of one factory type: items that a lower subsystem makes (the core's
// cursors and mask, the fixed view's picture) without linking the code that implements them.
#pragma once

namespace Vorngen {

template <typename Factory>
struct CFactorySlot {
  // Installs the factory (null: none); returns the one installed before.
  static Factory Set(Factory factory) {
    Factory previous = Slot();
    Slot() = factory;
    return previous;
  }
  static Factory Get() { return Slot(); }

 private:
  static Factory& Slot() {
    static Factory factory = nullptr;
    return factory;
  }
};

}  // namespace Vorngen
