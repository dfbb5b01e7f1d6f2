/*
 * Checks that a callback holder owns its functor, clones it on copy and deletes it once, by
 * counting live functors and summing what they are invoked with.
 */
#include <gtest/gtest.h>

#include "platform/Callback.h"

namespace {

int g_live = 0;
int g_sum = 0;

class Counted : public CCallback<int> {
 public:
  explicit Counted(int bias) : m_bias(bias) { ++g_live; }
  // Counts as well, since Clone goes through here; otherwise the destructor would take g_live
  // below zero.
  Counted(const Counted& other) : CCallback<int>(), m_bias(other.m_bias) { ++g_live; }
  ~Counted() override { --g_live; }
  Counted* Clone() const override { return new Counted(*this); }
  void Invoke(int arg) override { g_sum += arg + m_bias; }

 private:
  int m_bias;
};

TEST(CallbackPtr, CopiesCloneAndEveryFunctorIsDeletedOnce) {
  g_live = 0;
  g_sum = 0;
  {
    CCallbackPtr<int> a(new Counted(100));
    CCallbackPtr<int> b(a);
    EXPECT_EQ(g_live, 2);
    EXPECT_NE(a.Get(), b.Get());
    CCallbackPtr<int> c;
    c = a;
    c = c;  // self-assignment keeps the functor
    EXPECT_EQ(g_live, 3);
    c.Invoke(1);
    // The argument 1 plus the cloned bias 100.
    EXPECT_EQ(g_sum, 101);
    c = CCallbackPtr<int>();  // assigning an empty holder deletes the functor
    EXPECT_EQ(g_live, 2);
    EXPECT_FALSE(c);
    c.Invoke(5);  // empty: nothing happens
    EXPECT_EQ(g_sum, 101);
  }
  EXPECT_EQ(g_live, 0);
}

void AddTwice(int v) { g_sum += 2 * v; }

TEST(CallbackPtr, WrapsAPlainFunction) {
  g_sum = 0;
  CCallbackPtr<int> p(&AddTwice);
  CCallbackPtr<int> q = p;
  q.Invoke(21);
  EXPECT_EQ(g_sum, 42);
  // The cast picks the function pointer constructor, and a null function must give an empty
  // holder.
  EXPECT_FALSE(CCallbackPtr<int>(static_cast<void (*)(int)>(nullptr)));
}

}  // namespace
