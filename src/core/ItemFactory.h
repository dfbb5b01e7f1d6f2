// The installable factory (or link) of one type: what a lower subsystem makes or calls (the core's
// cursors and mask, the fixed view's picture, the core's world and sound links) without linking
// the code that implements it.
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
