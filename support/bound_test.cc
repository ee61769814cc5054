#include "support/bound.h"

#include <gtest/gtest.h>

namespace support {
namespace {

struct Counter {
  int value = 0;
};

// A state bound for a while is the current one; when its binding ends the
// one bound before comes back, and with none bound the module's own is used,
// untouched by what the bound ones saw.
TEST(Bound, TheLastBoundStateIsCurrentUntilItsBindingEnds) {
  Counter& unbound = Bound<Counter>::Current();
  const int before = unbound.value;
  Counter outer;
  {
    Bound<Counter> bind_outer(outer);
    Bound<Counter>::Current().value = 1;
    Counter inner;
    {
      Bound<Counter> bind_inner(inner);
      EXPECT_EQ(&Bound<Counter>::Current(), &inner);
      EXPECT_EQ(Bound<Counter>::Current().value, 0);  // a new state starts clean
      Bound<Counter>::Current().value = 2;
    }
    EXPECT_EQ(&Bound<Counter>::Current(), &outer);
    EXPECT_EQ(inner.value, 2);
  }
  EXPECT_EQ(outer.value, 1);
  EXPECT_EQ(&Bound<Counter>::Current(), &unbound);
  EXPECT_EQ(unbound.value, before);
}

}  // namespace
}  // namespace support
