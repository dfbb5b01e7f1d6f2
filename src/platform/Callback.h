// Clonable heap function objects and their owning pointer.
#pragma once

#include <utility>

// A function object on the heap taking one argument; copied through Clone.
template <typename Arg>
class CCallback {
 public:
  virtual ~CCallback() = default;
  virtual CCallback* Clone() const = 0;
  virtual void Invoke(Arg arg) = 0;
};

// The usual kind: one plain function pointer and nothing else.
template <typename Arg>
class CFunctionCallback : public CCallback<Arg> {
 public:
  using Function = void (*)(Arg);
  explicit CFunctionCallback(Function function) : m_function(function) {}
  CFunctionCallback* Clone() const override { return new CFunctionCallback(*this); }
  void Invoke(Arg arg) override {
    if (m_function) m_function(std::forward<Arg>(arg));
  }

 private:
  Function m_function;
};

// Owns one callback (or none); copies hold clones, destruction deletes.
template <typename Arg>
class CCallbackPtr {
 public:
  CCallbackPtr() = default;
  explicit CCallbackPtr(CCallback<Arg>* callback) : m_callback(callback) {}  // takes ownership
  explicit CCallbackPtr(void (*function)(Arg))
      : m_callback(function ? new CFunctionCallback<Arg>(function) : nullptr) {}
  CCallbackPtr(const CCallbackPtr& other)
      : m_callback(other.m_callback ? other.m_callback->Clone() : nullptr) {}
  CCallbackPtr& operator=(const CCallbackPtr& other) {
    if (this == &other) return *this;
    CCallback<Arg>* copy = other.m_callback ? other.m_callback->Clone() : nullptr;
    delete m_callback;
    m_callback = copy;
    return *this;
  }
  ~CCallbackPtr() { delete m_callback; }

  CCallback<Arg>* Get() const { return m_callback; }
  explicit operator bool() const { return m_callback != nullptr; }
  // Calls the callback when one is held.
  void Invoke(Arg arg) const {
    if (m_callback) m_callback->Invoke(std::forward<Arg>(arg));
  }

 private:
  CCallback<Arg>* m_callback = nullptr;
};
